// SPDX-License-Identifier: MIT
#include "Glyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/Canvas.h"

namespace {

// Draws the tool bar's glyphs as vectors and the built-in watermark as a bitmap. Each glyph has a
// small design size; the icon engine fits that size into the rectangle asked for, sets the
// painter's transform and lets drawGlyph work in design units. Icons and direct painting both go
// through the engine's paint, so they look the same.
void arrowHead(QPainter& p, QPointF tip, double angleDeg)
{
    QPainterPath path;
    // The tip is the origin and the body reaches 5 units back, so angle 0 points right. The
    // painter's angles turn clockwise on screen: -45 points up and to the right.
    path.moveTo(0, 0);
    path.lineTo(-5, -3.5);
    path.lineTo(-5, 3.5);
    path.closeSubpath();
    p.save();
    p.translate(tip);
    p.rotate(angleDeg);
    p.fillPath(path, p.pen().color());
    p.restore();
}

} // namespace

namespace {

// The size a glyph is designed at, in control pixels.
QSize designSize(Glyph glyph)
{
    return glyph == Glyph::Frame                                        ? QSize(16, 13)
           : (glyph == Glyph::FrameBottom || glyph == Glyph::FrameTop) ? QSize(17, 16)
                                                                        : QSize(16, 16);
}

// Draws a glyph in its design units; the painter's transform sets the size.
void drawGlyph(QPainter& p, Glyph glyph)
{
    const QSize size = designSize(glyph);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(40, 40, 40);
    const QColor accent(30, 110, 200);
    p.setPen(QPen(ink, 1.5));
    switch (glyph) {
    case Glyph::Menu:
        // The lines lie at y 4.5, 8 and 11.5, so the middle one is level with the arrow's tip at
        // (15, 8).
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(2, 4.5 + 3.5 * i), QPointF(10, 4.5 + 3.5 * i));
        p.setPen(QPen(accent, 1.5));
        arrowHead(p, QPointF(15, 8), 0);
        break;
    case Glyph::RotateLeft:
    case Glyph::RotateRight: {
        const bool left = glyph == Glyph::RotateLeft;
        p.setPen(QPen(accent, 2));
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. Left
        // runs from 30 over the top to 270 degrees; right starts at 150 and runs as far the other
        // way, its mirror image.
        p.drawArc(QRectF(2.5, 3.5, 11, 11), left ? 30 * 16 : 150 * 16, left ? 240 * 16 : -240 * 16);
        p.setPen(QPen(accent, 1.5));
        arrowHead(p, left ? QPointF(3, 4) : QPointF(13, 4), left ? 200 : -20);
        break;
    }
    case Glyph::Frame:
    case Glyph::FrameBottom:
    case Glyph::FrameTop: {
        const QRectF outer(0.5, 0.5, size.width() - 1, size.height() - 1);
        // Without smoothing the one-pixel edges stay crisp.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(outer.adjusted(0, 0, -0.5, -0.5));
        QRectF inner = outer.adjusted(3, 3, -3.5, -3.5);
        // The picture area gives up 4 units for the band. At 17 x 16 it spans y 3.5 to 12; with a
        // bottom band it ends at 8, leaving room for the lettering line at 12.5. A top band moves
        // its start to 7.5, with the line at 2.5.
        if (glyph == Glyph::FrameBottom)
            inner.setBottom(inner.bottom() - 4);
        if (glyph == Glyph::FrameTop)
            inner.setTop(inner.top() + 4);
        p.fillRect(inner, QColor(110, 160, 220));
        if (glyph != Glyph::Frame) {
            const double y = glyph == Glyph::FrameBottom ? size.height() - 3.5 : 2.5;
            p.setPen(QPen(ink, 1));
            p.drawLine(QPointF(5, y), QPointF(size.width() - 6, y));
        }
        break;
    }
    case Glyph::Size:
        // A picture's outline with a corner-to-corner arrow: any size.
        p.setPen(QPen(ink, 1));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(accent, 1.5));
        p.drawLine(QPointF(5, 11), QPointF(11, 5));
        arrowHead(p, QPointF(12, 4), -45);
        arrowHead(p, QPointF(4, 12), 135);
        break;
    case Glyph::Undo:
        p.setPen(QPen(accent, 2));
        // From the top clockwise through 200 degrees, down the right side and just past the
        // bottom.
        p.drawArc(QRectF(3, 4, 10, 9), 90 * 16, -200 * 16);
        p.setPen(QPen(accent, 1.5));
        arrowHead(p, QPointF(3, 5), 180);
        break;
    }
}


// Paints the glyph as vectors at whatever size and device pixel ratio it is
// asked for, so it is as sharp on a scaled screen as at 1.
class GlyphEngine : public QIconEngine {
public:
    explicit GlyphEngine(Glyph glyph) : glyph_(glyph) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The glyph is centred in what the aspect leaves over: 16 x 13 in a 32 x 32 square becomes
        // 32 x 26 and moves down by 3.
        const QSize fitted = fit(rect.size());
        // Saved and restored so that the transform, the opacity and the pens set for the glyph do
        // not stay in the caller's painter.
        painter->save();
        painter->translate(rect.x() + (rect.width() - fitted.width()) / 2.0,
                           rect.y() + (rect.height() - fitted.height()) / 2.0);
        const QSize design = designSize(glyph_);
        painter->scale(double(fitted.width()) / design.width(), double(fitted.height()) / design.height());
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        drawGlyph(*painter, glyph_);
        painter->restore();
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return fit(size); }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // size is in device pixels already.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        // The pixmap takes the fitted size, which can be smaller than the size asked for in one
        // direction.
        QPixmap pm(fit(size));
        // A new pixmap's content is undefined until it is filled.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), pm.size()), mode, state);
        return pm;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {designSize(glyph_)}; }
    // The caller owns the copy.
    QIconEngine* clone() const override { return new GlyphEngine(glyph_); }
    QString key() const override { return QStringLiteral("MervaneGlyph"); }

private:
    // The design size scaled to fit, its aspect kept.
    QSize fit(QSize size) const { return designSize(glyph_).scaled(size, Qt::KeepAspectRatio); }

    Glyph glyph_;
};

} // namespace

// The icon takes ownership of the engine.
QIcon MakeGlyph(Glyph glyph) { return QIcon(new GlyphEngine(glyph)); }

void PaintGlyph(QPainter& painter, Glyph glyph, const QRect& rect)
{
    // Outside any icon, a temporary engine gives the same fit and centring in the normal state.
    GlyphEngine(glyph).paint(&painter, rect, QIcon::Normal, QIcon::Off);
}

TBitmap DefaultWatermark()
{
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(536, 80);
    TCanvas& c = b.Canvas();
    TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetHeight(-58);
    font.SetStyle(fsBold);
    c.Font = font;
    c.Brush.Style = TBrushStyle::bsClear;
    const QString text = QStringLiteral("Mervane");
    // The canvas must have its font before the text is measured. A text 300 wide would start at
    // (536 - 300) / 2 = 118.
    const int x = (536 - c.TextWidth(text)) / 2;
    const int y = (80 - c.TextHeight(text)) / 2;
    c.Font.SetColor(RGBColor(96, 96, 96));
    // The embossing is three passes: a dark copy 2 pixels down and right, a light one 1 pixel up
    // and left, and the middle grey last, which covers all but their edges.
    c.TextOut(x + 2, y + 2, text);
    c.Font.SetColor(RGBColor(230, 230, 230));
    c.TextOut(x - 1, y - 1, text);
    c.Font.SetColor(RGBColor(160, 160, 160));
    c.TextOut(x, y, text);
    b.SetTransparentColor(clWhite);
    b.SetTransparent(true);
    return b;
}
