// SPDX-License-Identifier: MIT
// The drawing context: raster operations: images, blits with their
// raster operations, transparent blits and gradients.
#include "platform/codecs/metafile/GdiInternal.h"

namespace gdi {

using namespace internal;

// ---------------------------------------------------------------- raster operations

void Context::drawImage(const QImage& image, const QRectF& src, QPointF destPos, QSizeF destSize, bool smooth)
{
    const QTransform t = Transform();
    // Three mapped corners describe the target: the origin, the end of the width and the end of
    // the height. Together they show scaling, mirroring, rotation and shear.
    const QPointF p0 = t.map(destPos);
    const QPointF p1 = t.map(destPos + QPointF(destSize.width(), 0));
    const QPointF p2 = t.map(destPos + QPointF(0, destSize.height()));
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    if (std::abs(p1.y() - p0.y()) < 1e-6 && std::abs(p2.x() - p0.x()) < 1e-6) {
        // Both edges are rounded, rather than one edge and the size, so that images placed side by
        // side meet without a gap or an overlap.
        const long x0 = std::lround(clampCoord(p0.x())), x1 = std::lround(clampCoord(p1.x()));
        const long y0 = std::lround(clampCoord(p0.y())), y1 = std::lround(clampCoord(p2.y()));
        // A target narrower than a pixel can vanish: 10.2 and 10.4 both round to 10 and nothing is
        // drawn.
        if (x0 == x1 || y0 == y1)
            return;
        const QRect target(QPoint(int(std::min(x0, x1)), int(std::min(y0, y1))),
                           QSize(int(std::abs(x1 - x0)), int(std::abs(y1 - y0))));
        if (!spendArea(target))
            return;
        // The target rectangle has been put in order with a positive size, so a mirrored mapping
        // is carried out on the source pixels instead.
        if (x1 < x0 || y1 < y0) {
            const QImage part = image.copy(src.toAlignedRect()).mirrored(x1 < x0, y1 < y0);
            painter_.drawImage(target, part);
        } else {
            painter_.drawImage(QRectF(target), image, src);
        }
        return;
    }
    const double sw = src.width(), sh = src.height();
    if (sw <= 0 || sh <= 0)
        return;
    // The matrix takes one source pixel to its share of each side: a source 10 wide whose top edge
    // maps to (20, 0) gets m11 = 2.
    const QTransform m((p1.x() - p0.x()) / sw, (p1.y() - p0.y()) / sw, (p2.x() - p0.x()) / sh,
                       (p2.y() - p0.y()) / sh, p0.x(), p0.y());
    if (!usableTransform(m) || !spendArea(m.mapRect(QRectF(0, 0, sw, sh))))
        return;
    // The source corner is moved to 0 first, since m counts from there; base_ comes last, as for
    // other pixel drawing.
    painter_.setTransform(QTransform::fromTranslate(-src.x(), -src.y()) * m * base_);
    painter_.drawImage(src.topLeft(), image, src);
    // Later drawing works in pixel coordinates and relies on base_ being in place.
    painter_.setTransform(base_);
}

namespace {
// The part of src inside the image; the destination shrinks with it.
bool clipSource(const QImage& image, QRectF& src, QPointF& destPos, QSizeF& destSize)
{
    if (src.width() <= 0 || src.height() <= 0)
        return false;
    const QRectF inside = src.intersected(QRectF(image.rect()));
    if (inside.isEmpty())
        return false;
    if (inside != src) {
        // The scale is kept. For a source from -10 to 90 drawn 200 wide, kx is 2: the destination
        // moves by 20 and shrinks to 180.
        const double kx = destSize.width() / src.width(), ky = destSize.height() / src.height();
        destPos += QPointF((inside.left() - src.left()) * kx, (inside.top() - src.top()) * ky);
        destSize = QSizeF(inside.width() * kx, inside.height() * ky);
        src = inside;
    }
    return true;
}
} // namespace

void Context::patBlt(QPointF destPos, QSizeF destSize, uint8_t r)
{
    const QTransform t = Transform();
    QPainterPath area;
    if (axisAligned()) {
        // Rounded like the image targets, so that a fill and a blit over the same box cover the
        // same pixels.
        area.addRect(QRectF(roundedRect(t.map(destPos), t.map(destPos + QPointF(destSize.width(), destSize.height())))));
    } else {
        QPainterPath p;
        p.addRect(QRectF(destPos, destSize).normalized());
        area = mapped(p);
    }
    if (area.isEmpty() || !spendArea(area.boundingRect()))
        return;
    resetPainter();
    switch (r) {
    case 0x00: painter_.fillPath(area, Qt::black); return;
    case 0xFF: painter_.fillPath(area, Qt::white); return;
    // The result is the destination itself, so there is nothing to paint.
    case 0xAA: return;
    case 0x55:
        // The mode inverts what is there, and the colour passed to the fill has no effect.
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillPath(area, Qt::black);
        return;
    default: break;
    }
    if (auto mode = patternRop(r)) {
        if (dc.brush.style == BS_NULL)
            return;
        painter_.setCompositionMode(*mode);
        painter_.fillPath(area, qbrush(dc.brush));
        return;
    }
    // Any other operation, with the brush taken as its colour.
    const uint32_t p = dc.brush.color.rgb();
    // a is the result over a black destination and b over a white one. The source can be 0,
    // because Blit sends only operations here that do not depend on it.
    const uint32_t a = rop3(r, p, 0, 0) | 0xFF000000u;
    const uint32_t b = rop3(r, p, 0, 0xFFFFFFFFu) | 0xFF000000u;
    // Masking with a xor b and then applying xor a gives a where the destination bit is 0 and b
    // where it is 1. The order of the two fills matters.
    painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter_.fillPath(area, QColor::fromRgb((a ^ b) | 0xFF000000u));
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_.fillPath(area, QColor::fromRgb(a));
}

void Context::Blit(const BlitSource* source, const QRectF& srcIn, QPointF destPos, QSizeF destSize, uint32_t rop)
{
    if (inPath_ || !Alive())
        return;
    Spend(1);
    // The third byte holds the ternary operation: 0x00CC0020 gives 0xCC, a plain copy.
    const uint8_t r = uint8_t((rop >> 16) & 0xFF);
    // The result bits for a set source bit are compared with those for a clear one. For 0xCC they
    // are 0x33 and 0, so the source counts; for 0xF0 both are 0x30, so it does not.
    const bool usesSource = ((r >> 2) & 0x33) != (r & 0x33);
    if (!usesSource) {
        patBlt(destPos, destSize, r);
        return;
    }
    if (!source || source->image.isNull())
        return;
    QRectF src = srcIn;
    if (!clipSource(source->image, src, destPos, destSize))
        return;
    QImage image = source->image;
    if (source->monochromeDdb) {
        // Index 0 takes the text colour and index 1 the background colour, as they stand at the
        // time of the blit.
        image.setColorTable({dc.textColor.rgb(), dc.bkColor.rgb()});
    }
    resetPainter();
    const bool smooth = dc.stretchMode == HALFTONE;
    if (auto mode = sourceRop(r)) {
        // The bitwise modes must see plain colours; an alpha channel would take part in the
        // arithmetic.
        if (*mode != QPainter::CompositionMode_SourceOver && image.hasAlphaChannel())
            image = image.convertToFormat(QImage::Format_RGB32);
        painter_.setCompositionMode(*mode);
        // Smoothing mixes neighbouring colours, which would spoil masks combined bit by bit, so
        // only a plain copy gets it.
        drawImage(image, src, destPos, destSize, smooth && *mode == QPainter::CompositionMode_SourceOver);
        return;
    }
    // Any other operation: result = A xor ((A xor B) and D), where A is the
    // result over a black destination and B over a white one.
    const QRect s = src.toAlignedRect().intersected(image.rect());
    if (s.isEmpty())
        return;
    QImage part = image.copy(s).convertToFormat(QImage::Format_RGB32);
    QImage a(part.size(), QImage::Format_RGB32);
    QImage c(part.size(), QImage::Format_RGB32);
    if (a.isNull() || c.isNull())
        return;
    // Sixteen pixels cost one unit, charged on the part of the source that is used.
    Spend(int64_t(part.width()) * part.height() / 16);
    const uint32_t p = dc.brush.color.rgb();
    bool needsDestination = false;
    for (int y = 0; y < part.height(); ++y) {
        const auto* sp = reinterpret_cast<const uint32_t*>(part.constScanLine(y));
        auto* ap = reinterpret_cast<uint32_t*>(a.scanLine(y));
        auto* cp = reinterpret_cast<uint32_t*>(c.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const uint32_t va = rop3(r, p, sp[x], 0);
            const uint32_t vb = rop3(r, p, sp[x], 0xFFFFFFFFu);
            ap[x] = va | 0xFF000000u;
            // c holds the bits in which the destination still matters, the mask for the first of
            // the two passes.
            cp[x] = (va ^ vb) | 0xFF000000u;
            // If black and white destinations give the same colour at every pixel, the destination
            // has no influence and one copy is enough.
            needsDestination |= ((va ^ vb) & 0x00FFFFFFu) != 0;
        }
    }
    // part was cut out of the image, so the source rectangle now starts at 0.
    const QRectF local(0, 0, part.width(), part.height());
    if (needsDestination) {
        painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // Both passes use the same target without smoothing, so that the mask and the colours fall
        // on the same pixels.
        drawImage(c, local, destPos, destSize, false);
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    } else {
        painter_.setCompositionMode(QPainter::CompositionMode_Source);
    }
    drawImage(a, local, destPos, destSize, false);
}

void Context::AlphaBlit(const QImage& premultiplied, const QRectF& srcIn, QPointF destPos, QSizeF destSize,
                        int constAlpha)
{
    if (inPath_ || !Alive() || premultiplied.isNull())
        return;
    Spend(1);
    QRectF src = srcIn;
    if (!clipSource(premultiplied, src, destPos, destSize))
        return;
    resetPainter();
    // 255 is fully opaque and 128 about half; the next resetPainter() puts the opacity back to 1.
    painter_.setOpacity(std::clamp(constAlpha, 0, 255) / 255.0);
    drawImage(premultiplied, src, destPos, destSize, true);
}

void Context::TransparentBlit(const QImage& image, const QRectF& srcIn, QPointF destPos, QSizeF destSize, QRgb key)
{
    if (inPath_ || !Alive() || image.isNull())
        return;
    Spend(1);
    QRectF src = srcIn;
    if (!clipSource(image, src, destPos, destSize))
        return;
    const QRect s = src.toAlignedRect().intersected(image.rect());
    // A format with alpha is needed, since matching pixels are made fully transparent.
    QImage part = image.copy(s).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        // The top byte is masked off, so only red, green and blue decide a match.
        for (int x = 0; x < part.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu))
                line[x] = 0;
    }
    resetPainter();
    // Smoothing would blend the cleared pixels into their neighbours and leave a fringe around the
    // picture.
    drawImage(part, QRectF(0, 0, part.width(), part.height()), destPos, destSize, false);
}

void Context::GradientRect(const Vertex& a, const Vertex& b, bool vertical)
{
    if (inPath_ || !Alive())
        return;
    Spend(1);
    const QPointF pa = toPixels(a.p), pb = toPixels(b.p);
    const QRectF area = QRectF(roundedRect(pa, pb));
    if (area.isEmpty() || !spendArea(area))
        return;
    resetPainter();
    // The axis runs from the first vertex to the second, not from left to right, so each colour
    // stays at its own vertex even when the box is mirrored.
    QLinearGradient g(pa, vertical ? QPointF(pa.x(), pb.y()) : QPointF(pb.x(), pa.y()));
    g.setColorAt(0, a.c);
    g.setColorAt(1, b.c);
    painter_.fillRect(area, g);
}

void Context::GradientTriangle(const Vertex& a, const Vertex& b, const Vertex& c)
{
    if (inPath_ || !Alive())
        return;
    Spend(3);
    // Shaded in the mean colour of its corners.
    const QColor mean((a.c.red() + b.c.red() + c.c.red()) / 3, (a.c.green() + b.c.green() + c.c.green()) / 3,
                      (a.c.blue() + b.c.blue() + c.c.blue()) / 3);
    QPainterPath p;
    // The triangle may be turned either way; its corners are rounded to pixels like those of other
    // shapes.
    p.moveTo(toPixels(a.p));
    p.lineTo(toPixels(b.p));
    p.lineTo(toPixels(c.p));
    p.closeSubpath();
    if (!spendArea(p.boundingRect()))
        return;
    resetPainter();
    painter_.fillPath(p, mean);
}

} // namespace gdi
