// SPDX-License-Identifier: MIT
#include "platform/Canvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QFontMetrics>
#include <QPainter>

#include "platform/Bitmap.h"
#include "platform/Palette.h"

namespace {

// Drawing operations work out the picture rectangle they can touch and hand it, with a painter
// callback, to one shared routine that runs the callback and then notifies the owning bitmap.
// True-colour bitmaps are painted through an image laid over their own pixels. Palette bitmaps are
// painted on a 32-bit copy of that rectangle, and changed pixels are written back as nearest
// palette indices, so a rectangle that is too small loses drawing there. Plain 24-bit copies
// bypass the painter and move rows directly. The nearest-colour map is the state kept between
// drawings, and it is rebuilt when the palette's contents change.
bool paintsDirectly(TPixelFormat f)
{
    return f == TPixelFormat::pf15bit || f == TPixelFormat::pf16bit || f == TPixelFormat::pf24bit ||
           f == TPixelFormat::pf32bit;
}

} // namespace

// The canvas keeps a reference, so the bitmap must outlive it.
TCanvas::TCanvas(TBitmap& owner) : owner_(owner) {}

// Defined here rather than in the header because destroying map_ needs the complete
// NearestColourMap type.
TCanvas::~TCanvas() = default;

// True-colour bitmaps are painted in place.
template <typename Fn> void TCanvas::paint(const QRect& bounds, Fn&& fn)
{
    if (owner_.Empty())
        return;
    if (!paintsDirectly(owner_.PixelFormat())) {
        paintIndexed(bounds, std::forward<Fn>(fn));
        return;
    }
    // The private copy has to come before the view: the view points straight at the pixels, and
    // painting through it would otherwise show in every bitmap sharing them.
    owner_.detach();
    QImage view = owner_.ImageView();
    {
        // The inner scope ends the painter before the notification, so a listener finds the
        // drawing finished and no painter open on the pixels.
        QPainter p(&view);
        fn(p);
    }
    owner_.NotifyChanged();
}

NearestColourMap& TCanvas::colourMap(const std::vector<QRgb>& palette)
{
    // Palettes are compared by content, so repeated drawings with equal colours reuse the map. The
    // returned reference holds until a call with a different palette replaces it.
    if (!map_ || mapPalette_ != palette) {
        map_ = std::make_unique<NearestColourMap>(palette);
        mapPalette_ = palette;
    }
    return *map_;
}

// A palette bitmap: the part the drawing can touch is painted on a 32-bit
// copy, and only the pixels that the drawing changed take their nearest
// entry, so untouched indices stay exactly as they were.
template <typename Fn> void TCanvas::paintIndexed(const QRect& bounds, Fn&& fn)
{
    // Clipping to the bitmap keeps the row and column numbers below in range; a drawing wholly
    // outside still notifies, as it does on the direct path.
    const QRect area = bounds.normalized().intersected(QRect(0, 0, owner_.Width(), owner_.Height()));
    if (area.isEmpty()) {
        owner_.NotifyChanged();
        return;
    }
    const int bits = BitsPerPixel(owner_.PixelFormat());
    const std::vector<QRgb>& own = owner_.Palette();
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 5 is the low half of byte 2; at
    // 1 bit, x = 10 is byte 1 shifted right by 5.
    auto indexAt = [bits](const uint8_t* row, int x) -> int {
        if (bits == 8)
            return row[x];
        if (bits == 4)
            return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    };
    QImage before(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        const uint8_t* src = owner_.ConstScanLine(area.y() + y);
        auto* line = reinterpret_cast<QRgb*>(before.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const int i = indexAt(src, area.x() + x);
            // An index beyond the palette reads as black. The alpha byte is set to FF because
            // whole 32-bit values are compared later.
            line[x] = 0xFF000000u | (i < int(own.size()) ? own[std::size_t(i)] : 0u);
        }
    }
    QImage after = before.copy();
    {
        QPainter p(&after);
        // The callback draws in bitmap coordinates; with the area starting at (10, 20), bitmap
        // pixel (12, 25) lands on (2, 5) of the copy.
        p.translate(-area.x(), -area.y());
        fn(p);
    }
    // The table indices refer to; a bitmap without a fitting one of its own
    // maps to the table its format gets by default.
    const std::size_t colours = std::size_t(1) << bits;
    const std::vector<QRgb>* target = &own;
    TBitmap fallback;
    // A table with more entries than the format can index is refused too, since a 4-bit pixel
    // could not store entry 16. The 1 by 1 bitmap is allocated just to obtain the default table.
    if (own.empty() || own.size() > colours) {
        fallback.Allocate(1, 1, owner_.PixelFormat());
        target = &fallback.Palette();
    }
    NearestColourMap& map = colourMap(*target);
    for (int y = 0; y < area.height(); ++y) {
        const auto* b = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        uint8_t* dst = nullptr;
        for (int x = 0; x < area.width(); ++x) {
            // Comparing colours rather than indices means a pixel painted in its present colour
            // keeps its index, even where the palette holds that colour twice.
            if (a[x] == b[x])
                continue;
            // The row is requested at its first changed pixel. ScanLine separates shared storage,
            // so a drawing that changes nothing leaves the sharing intact.
            if (!dst)
                dst = owner_.ScanLine(area.y() + y);
            const int i = map.Index(qRed(a[x]), qGreen(a[x]), qBlue(a[x]));
            const int at = area.x() + x;
            if (bits == 8) {
                dst[at] = uint8_t(i);
            } else if (bits == 4) {
                // The neighbour in the same byte must survive: writing index 9 at column 5 turns
                // 0x34 into 0x39, and at column 4 into 0x94.
                const uint8_t mask = (at & 1) ? 0x0F : 0xF0;
                dst[at >> 1] = uint8_t((dst[at >> 1] & ~mask) | (((at & 1) ? i : i << 4) & mask));
            } else {
                const uint8_t mask = uint8_t(0x80 >> (at & 7));
                dst[at >> 3] = uint8_t((dst[at >> 3] & ~mask) | (i ? mask : 0));
            }
        }
    }
    owner_.NotifyChanged();
}

void TCanvas::applyPen(QPainter& p) const
{
    // Miter joins and square caps keep corners pointed, where Qt's defaults would bevel them.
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
    paint(QRect(x, y, 1, 1), [&](QPainter& p) {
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
    // The bitmap itself is excluded because source and destination rows could overlap, which
    // memcpy does not allow.
    if (bitmap && bitmap != &owner_ && !bitmap->Transparent() && bitmap->PixelFormat() == TPixelFormat::pf24bit &&
        owner_.PixelFormat() == TPixelFormat::pf24bit) {
        const int left = std::max(x, 0);
        const int top = std::max(y, 0);
        // The sums are made in 64 bits, since a large x plus the width can overflow int. With x =
        // -5, a width of 20 and a target 10 wide, columns 0 to 9 are filled from source column 5
        // onwards.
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
    const QRect dest(x, y, graphic.Width(), graphic.Height());
    paint(dest, [&](QPainter& p) { graphic.Draw(p, dest); });
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic)
{
    if (graphic.Empty())
        return;
    const QRect dest(r.Left, r.Top, r.Width(), r.Height());
    // A rectangle with negative extents is normalized for the bounds alone; the graphic receives
    // it as given. The extra pixel on each side covers rounding at scaled edges.
    paint(dest.normalized().adjusted(-1, -1, 1, 1), [&](QPainter& p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        graphic.Draw(p, dest);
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
    // The scale comes from the full rectangles, not the clipped part, so clipping does not stretch
    // the picture. Copying columns -10 to 10 onto 0 to 40 gives a scale of 2, and source column 0
    // lands at 20.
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
        // Whatever was cut off the destination's left or top is skipped in the source as well: a
        // target at -4 clipped to 0 moves a source start of 3 to 7. At scale 1 the target has
        // whole coordinates, so int() drops nothing.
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
    // ImageView gives a null image for 4-bit bitmaps, hence the detour through ToImage.
    // QImage::copy makes a deep copy, so painting cannot alter what is still to be read.
    QImage piece = view.isNull() ? src.ToImage().copy(part) : view.copy(part);
    TBitmap opaque;
    if (piece.hasAlphaChannel() && owner_.PixelFormat() != TPixelFormat::pf32bit) {
        // Translucent pixels are laid on white, exactly as loading lays them.
        opaque = TBitmap::FromImage(piece);
        opaque.SetPixelFormat(TPixelFormat::pf24bit);
        // From here piece borrows the pixels of opaque, which is why that bitmap is declared
        // outside this block and lives until the painting is done.
        piece = opaque.ImageView();
    }
    paint(target.toAlignedRect().adjusted(-1, -1, 1, 1), [&](QPainter& p) {
        // Source mode replaces destination pixels, alpha included, instead of blending over them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, piece);
    });
}

// Brush.Style is not consulted: the area is filled even with bsClear, unlike in Rectangle.
void TCanvas::FillRect(const TRect& r)
{
    if (IsRectEmpty(r))
        return;
    const QColor c = ColorToQColor(Brush.Color);
    const QRect area(r.Left, r.Top, r.Width(), r.Height());
    paint(area, [&](QPainter& p) { p.fillRect(area, c); });
}

void TCanvas::Rectangle(const TRect& r)
{
    if (IsRectEmpty(r))
        return;
    // Qt draws a pen of width 0 as a one-pixel line, so it counts as 1 here; the further pixel
    // allows for rounding.
    const int pad = std::max(Pen.Width, 1) + 1;
    paint(QRect(r.Left, r.Top, r.Width(), r.Height()).normalized().adjusted(-pad, -pad, pad, pad), [&](QPainter& p) {
        if (Brush.Style != TBrushStyle::bsClear)
            p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ColorToQColor(Brush.Color));
        applyPen(p);
        p.setBrush(Qt::NoBrush);
        // The outline's outer edge lies on the rectangle's outermost pixels.
        const double inset = Pen.Width / 2.0;
        // With a pen of 2 and a rectangle 10 wide from 0, the path runs from 1 to 9 and its stroke
        // covers 0 to 10.
        p.drawRect(QRectF(r.Left + inset, r.Top + inset, r.Width() - Pen.Width, r.Height() - Pen.Width));
    });
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h)
{
    const int pad = std::max(Pen.Width, 1) + 1;
    paint(QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized().adjusted(-pad, -pad, pad, pad), [&](QPainter& p) {
        applyPen(p);
        if (Brush.Style == TBrushStyle::bsClear)
            p.setBrush(Qt::NoBrush);
        else
            p.setBrush(ColorToQColor(Brush.Color));
        const double inset = Pen.Width / 2.0;
        // w and h are the full width and height of the corner ellipse, while Qt takes radii: 12
        // becomes 6.
        p.drawRoundedRect(QRectF(x1 + inset, y1 + inset, x2 - x1 - Pen.Width, y2 - y1 - Pen.Width), w / 2.0, h / 2.0);
    });
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    const QFont font = Font.ToQFont();
    // Where the text can reach: its cell and its ink, with a margin for
    // overhanging glyphs. Measured on an image, as it is drawn.
    const QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(font, &probe);
    const int margin = metrics.height();
    // boundingRect is relative to the baseline, so it is moved down by the ascent before joining
    // the cell, whose top is at y.
    const QRect reach = QRect(x, y, metrics.horizontalAdvance(text), metrics.height())
                            .united(metrics.boundingRect(text).translated(x, y + metrics.ascent()))
                            .adjusted(-margin, -margin, margin, margin);
    paint(reach, [&](QPainter& p) {
        p.setFont(font);
        const QFontMetrics fm(font, p.device());
        if (Brush.Style != TBrushStyle::bsClear)
            p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ColorToQColor(Brush.Color));
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(ColorToQColor(Font.Color()));
        // Qt places text by its baseline: y = 10 with an ascent of 12 draws at 22.
        p.drawText(QPointF(x, y + fm.ascent()), text);
    });
}

int TCanvas::TextWidth(const QString& text) const { return QFontMetrics(Font.ToQFont()).horizontalAdvance(text); }

// The text is ignored: the result is the height of one line, even for an empty string.
int TCanvas::TextHeight(const QString&) const { return QFontMetrics(Font.ToQFont()).height(); }
