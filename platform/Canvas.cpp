#include "platform/Canvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QFontMetrics>
#include <QPainter>

#include "platform/Bitmap.h"

namespace {

bool paintsDirectly(TPixelFormat f)
{
    return f == TPixelFormat::pf15bit || f == TPixelFormat::pf16bit || f == TPixelFormat::pf24bit ||
           f == TPixelFormat::pf32bit;
}

} // namespace

// Runs one drawing operation. True-colour bitmaps are painted in place; a
// palette bitmap is painted on a 32-bit copy, and only the pixels that the
// drawing changed are mapped back to their nearest palette entry.
template <typename Fn> void TCanvas::paint(Fn&& fn)
{
    if (owner_.Empty())
        return;
    if (paintsDirectly(owner_.PixelFormat())) {
        owner_.detach();
        QImage view = owner_.ImageView();
        {
            QPainter p(&view);
            fn(p);
        }
        owner_.NotifyChanged();
        return;
    }
    const QImage before = owner_.ToImage();
    QImage after = before.copy();
    {
        QPainter p(&after);
        fn(p);
    }
    TBitmap changed;
    changed.Allocate(owner_.Width(), owner_.Height(), TPixelFormat::pf32bit);
    for (int y = 0; y < after.height(); ++y)
        std::memcpy(changed.ScanLine(y), after.constScanLine(y), std::size_t(after.width()) * 4);
    changed.SetPalette(owner_.Palette());
    changed.SetPixelFormat(owner_.PixelFormat());
    // Copy back only pixels that changed, so untouched indices stay exactly as they were.
    const int bits = BitsPerPixel(owner_.PixelFormat());
    for (int y = 0; y < after.height(); ++y) {
        const auto* b = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        uint8_t* dst = nullptr;
        const uint8_t* src = changed.ConstScanLine(y);
        for (int x = 0; x < after.width(); ++x) {
            if (a[x] == b[x])
                continue;
            if (!dst)
                dst = owner_.ScanLine(y);
            if (bits == 8) {
                dst[x] = src[x];
            } else if (bits == 4) {
                const uint8_t mask = (x & 1) ? 0x0F : 0xF0;
                dst[x >> 1] = uint8_t((dst[x >> 1] & ~mask) | (src[x >> 1] & mask));
            } else {
                const uint8_t mask = uint8_t(0x80 >> (x & 7));
                dst[x >> 3] = uint8_t((dst[x >> 3] & ~mask) | (src[x >> 3] & mask));
            }
        }
    }
    owner_.NotifyChanged();
}

void TCanvas::applyPen(QPainter& p) const
{
    QPen pen(ColorToQColor(Pen.Color));
    pen.setWidth(Pen.Width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
}

TRect TCanvas::ClipRect() const { return Rect(0, 0, owner_.Width(), owner_.Height()); }

TColor TCanvas::Pixel(int x, int y) const { return owner_.PixelColor(x, y); }

void TCanvas::SetPixel(int x, int y, TColor color)
{
    paint([&](QPainter& p) {
        p.setPen(ColorToQColor(color));
        p.drawPoint(x, y);
    });
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    if (graphic.Empty())
        return;
    // An opaque 24-bit bitmap on a 24-bit bitmap is a plain copy of rows;
    // going through a 32-bit image would cost two conversions of the picture.
    const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic);
    if (bitmap && bitmap != &owner_ && !bitmap->Transparent() && bitmap->PixelFormat() == TPixelFormat::pf24bit &&
        owner_.PixelFormat() == TPixelFormat::pf24bit) {
        const int left = std::max(x, 0);
        const int top = std::max(y, 0);
        const int right = int(std::min<int64_t>(int64_t(x) + bitmap->Width(), owner_.Width()));
        const int bottom = int(std::min<int64_t>(int64_t(y) + bitmap->Height(), owner_.Height()));
        if (left >= right || top >= bottom)
            return;
        uint8_t* dst = owner_.ScanLine(top) + 3 * std::ptrdiff_t(left);
        const uint8_t* src = bitmap->ConstScanLine(top - y) + 3 * std::ptrdiff_t(left - x);
        const std::size_t bytes = std::size_t(right - left) * 3;
        for (int row = top; row < bottom; ++row, dst += owner_.RowStride(), src += bitmap->RowStride())
            std::memcpy(dst, src, bytes);
        owner_.NotifyChanged();
        return;
    }
    paint([&](QPainter& p) { graphic.Draw(p, QRect(x, y, graphic.Width(), graphic.Height())); });
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic)
{
    if (graphic.Empty())
        return;
    paint([&](QPainter& p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        graphic.Draw(p, QRect(r.Left, r.Top, r.Width(), r.Height()));
    });
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& srcRect)
{
    const TBitmap& src = source.owner_;
    if (IsRectEmpty(dest) || IsRectEmpty(srcRect) || src.Empty())
        return;
    // Only the part of the source rectangle that lies on the source is
    // copied; the rest of the destination keeps its pixels.
    const QRect wanted(srcRect.Left, srcRect.Top, srcRect.Width(), srcRect.Height());
    const QRect part = wanted.intersected(QRect(0, 0, src.Width(), src.Height()));
    if (part.isEmpty())
        return;
    const double sx = double(dest.Width()) / srcRect.Width();
    const double sy = double(dest.Height()) / srcRect.Height();
    const QRectF target(dest.Left + (double(part.x()) - srcRect.Left) * sx, dest.Top + (double(part.y()) - srcRect.Top) * sy,
                        part.width() * sx, part.height() * sy);
    const bool oneToOne = dest.Width() == srcRect.Width() && dest.Height() == srcRect.Height();
    if (oneToOne && &src != &owner_ && src.PixelFormat() == TPixelFormat::pf24bit &&
        owner_.PixelFormat() == TPixelFormat::pf24bit) {
        // Plain row copies, clipped to the destination.
        const QRect to = target.toRect().intersected(QRect(0, 0, owner_.Width(), owner_.Height()));
        if (to.isEmpty())
            return;
        const int fromX = part.x() + (to.x() - int(target.x()));
        const int fromY = part.y() + (to.y() - int(target.y()));
        for (int row = 0; row < to.height(); ++row)
            std::memcpy(owner_.ScanLine(to.y() + row) + 3 * to.x(), src.ConstScanLine(fromY + row) + 3 * fromX,
                        std::size_t(to.width()) * 3);
        owner_.NotifyChanged();
        return;
    }
    // Snapshot the source part first: it may be this very canvas.
    const QImage view = src.ImageView();
    QImage piece = view.isNull() ? src.ToImage().copy(part) : view.copy(part);
    TBitmap opaque;
    if (piece.hasAlphaChannel() && owner_.PixelFormat() != TPixelFormat::pf32bit) {
        // Translucent pixels are laid on white, exactly as loading lays them.
        opaque = TBitmap::FromImage(piece);
        opaque.SetPixelFormat(TPixelFormat::pf24bit);
        piece = opaque.ImageView();
    }
    paint([&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, piece);
    });
}

void TCanvas::FillRect(const TRect& r)
{
    if (IsRectEmpty(r))
        return;
    const QColor c = ColorToQColor(Brush.Color);
    paint([&](QPainter& p) { p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), c); });
}

void TCanvas::Rectangle(const TRect& r)
{
    if (IsRectEmpty(r))
        return;
    paint([&](QPainter& p) {
        if (Brush.Style != TBrushStyle::bsClear)
            p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ColorToQColor(Brush.Color));
        applyPen(p);
        p.setBrush(Qt::NoBrush);
        // The outline's outer edge lies on the rectangle's outermost pixels.
        const double inset = Pen.Width / 2.0;
        p.drawRect(QRectF(r.Left + inset, r.Top + inset, r.Width() - Pen.Width, r.Height() - Pen.Width));
    });
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h)
{
    paint([&](QPainter& p) {
        applyPen(p);
        if (Brush.Style == TBrushStyle::bsClear)
            p.setBrush(Qt::NoBrush);
        else
            p.setBrush(ColorToQColor(Brush.Color));
        const double inset = Pen.Width / 2.0;
        p.drawRoundedRect(QRectF(x1 + inset, y1 + inset, x2 - x1 - Pen.Width, y2 - y1 - Pen.Width), w / 2.0, h / 2.0);
    });
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    const QFont font = Font.ToQFont();
    paint([&](QPainter& p) {
        p.setFont(font);
        const QFontMetrics fm(font, p.device());
        if (Brush.Style != TBrushStyle::bsClear)
            p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ColorToQColor(Brush.Color));
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(ColorToQColor(Font.Color()));
        p.drawText(QPointF(x, y + fm.ascent()), text);
    });
}

int TCanvas::TextWidth(const QString& text) const { return QFontMetrics(Font.ToQFont()).horizontalAdvance(text); }

int TCanvas::TextHeight(const QString&) const { return QFontMetrics(Font.ToQFont()).height(); }
