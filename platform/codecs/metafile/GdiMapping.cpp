// SPDX-License-Identifier: MIT
// The drawing context: mapping modes, window and viewport, world
// transform, saved states and the clip region.
#include "platform/codecs/metafile/GdiInternal.h"

namespace gdi {

using namespace internal;

// ---------------------------------------------------------------- mapping

void Context::SetMapMode(int mode)
{
    // A mode outside MM_TEXT to MM_ANISOTROPIC is ignored, leaving the old mode, extents and
    // cached matrix in force.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    dc.mapMode = mode;
    // The cached matrix goes even when the extents stay, because Transform() treats MM_ISOTROPIC
    // differently from the other modes.
    transformValid_ = false;
    if (mapping_ == Mapping::WindowToDest)
        return; // the window always fills the destination
    // Millimetres per logical unit of the fixed modes.
    double mm = 0;
    switch (mode) {
    // One logical unit is one device pixel, with y growing downwards.
    case MM_TEXT: dc.windowExt = dc.viewportExt = QPointF(1, 1); return;
    case MM_LOMETRIC: mm = 0.1; break;
    case MM_HIMETRIC: mm = 0.01; break;
    case MM_LOENGLISH: mm = 0.254; break;
    case MM_HIENGLISH: mm = 0.0254; break;
    case MM_TWIPS: mm = 25.4 / 1440; break;
    case MM_ISOTROPIC: mm = 0.1; break;
    default: return; // anisotropic keeps the extents it had
    }
    // Only the ratio of the two extents counts. With MM_LOMETRIC at 96 dots per inch, 1000 units
    // are 100 mm or about 378 pixels, so one unit is 0.378 pixel. The y extent is negative because
    // y grows upwards in these modes.
    dc.windowExt = QPointF(1000, 1000);
    dc.viewportExt = QPointF(1000 * mm * pxPerMmX_, -1000 * mm * pxPerMmY_);
}

void Context::SetWindowOrg(QPointF p)
{
    dc.windowOrg = p;
    transformValid_ = false;
}

void Context::SetWindowExt(QPointF e)
{
    // Transform() divides by the window extent, so a zero on either axis is refused and the old
    // extent kept.
    if (e.x() == 0 || e.y() == 0)
        return;
    // On a device the fixed modes own their extents; when the window fills the destination, the
    // extent counts in any mode.
    if (mapping_ == Mapping::Device && dc.mapMode != MM_ISOTROPIC && dc.mapMode != MM_ANISOTROPIC)
        return;
    dc.windowExt = e;
    transformValid_ = false;
}

void Context::SetViewportOrg(QPointF p)
{
    // The viewport has no part in the matrix when the window is fitted to the destination.
    if (mapping_ == Mapping::WindowToDest)
        return;
    dc.viewportOrg = p;
    transformValid_ = false;
}

void Context::SetViewportExt(QPointF e)
{
    if (mapping_ == Mapping::WindowToDest || e.x() == 0 || e.y() == 0)
        return;
    if (dc.mapMode != MM_ISOTROPIC && dc.mapMode != MM_ANISOTROPIC)
        return;
    dc.viewportExt = e;
    transformValid_ = false;
}

void Context::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return;
    // The product is taken in double, so large factors cannot overflow an int. Going through
    // SetWindowExt keeps its rules: a zero numerator gives a zero extent, which is dropped.
    SetWindowExt(QPointF(dc.windowExt.x() * xNum / xDenom, dc.windowExt.y() * yNum / yDenom));
}

void Context::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return;
    SetViewportExt(QPointF(dc.viewportExt.x() * xNum / xDenom, dc.viewportExt.y() * yNum / yDenom));
}

void Context::SetWorldTransform(const QTransform& t)
{
    // A matrix that cannot be inverted would break Arc, which maps pixels back to logical units;
    // the previous one stays instead.
    if (!usableTransform(t))
        return;
    dc.world = t;
    transformValid_ = false;
}

void Context::ModifyWorldTransform(const QTransform& t, int mode)
{
    QTransform next = dc.world;
    switch (mode) {
    case 1: next = QTransform(); break;
    // Qt applies the left factor first. With a world that scales by 2 and t a shift by 10, mode 2
    // sends 0 to 20, while mode 3 sends it to 10.
    case 2: next = t * dc.world; break;
    case 3: next = dc.world * t; break;
    case 4: next = t; break;
    default: return;
    }
    // A product that has become unusable is dropped there, and the world transform stays as it
    // was.
    SetWorldTransform(next);
}

QTransform Context::Transform() const
{
    // The drawing code asks for the matrix once per point, so it is rebuilt only after a change to
    // one of its inputs has cleared transformValid_.
    if (transformValid_)
        return transform_;
    QTransform page;
    if (mapping_ == Mapping::WindowToDest) {
        double sx = dest_.width() / dc.windowExt.x();
        double sy = dest_.height() / dc.windowExt.y();
        if (dc.mapMode == MM_ISOTROPIC) {
            // Both axes take the smaller scale while keeping their own direction: 2 and -3 become
            // 2 and -2.
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        // The shift puts the window origin on the corner of the destination. With a scale of 0.5,
        // an origin of 20 and a left edge of 0 it is -10, so logical 20 lands on 0.
        page = QTransform(sx, 0, 0, sy, dest_.left() - dc.windowOrg.x() * sx, dest_.top() - dc.windowOrg.y() * sy);
        transform_ = dc.world * page;
    } else {
        double sx = dc.viewportExt.x() / dc.windowExt.x();
        double sy = dc.viewportExt.y() / dc.windowExt.y();
        if (dc.mapMode == MM_ISOTROPIC) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        page = QTransform(sx, 0, 0, sy, dc.viewportOrg.x() - dc.windowOrg.x() * sx,
                          dc.viewportOrg.y() - dc.windowOrg.y() * sy);
        // Points pass through the world transform, then window to viewport, then device to
        // destination; the factors do not commute.
        transform_ = dc.world * page * deviceToDest_;
    }
    transformValid_ = true;
    return transform_;
}

void Context::SaveDC()
{
    if (saved_.size() >= kMaxSaveDepth) {
        // Beyond the limit the level is counted but its state is not kept, so that later restores
        // still pair up with their saves.
        ++savedOverflow_;
        return;
    }
    saved_.push_back(dc);
}

void Context::RestoreDC(int which)
{
    const int64_t depth = int64_t(saved_.size()) + savedOverflow_;
    // A negative number counts back from the newest save, a positive one names a level from the
    // bottom. At depth 5, -1 undoes one level, and 3 undoes three and leaves two.
    int64_t levels = which < 0 ? -int64_t(which) : depth - which + 1;
    if (which == 0 || levels <= 0 || levels > depth)
        return;
    // The levels that were only counted are the newest, so they come off first; if they cover the
    // request, the current state stays in force.
    const int fromOverflow = int(std::min<int64_t>(levels, savedOverflow_));
    savedOverflow_ -= fromOverflow;
    levels -= fromOverflow;
    if (levels == 0)
        return;
    // The states above the wanted one are discarded. With 5 saved and 3 levels to undo, 3 remain,
    // the last is taken and 2 are left.
    saved_.resize(saved_.size() - std::size_t(levels - 1));
    dc = std::move(saved_.back());
    saved_.pop_back();
    transformValid_ = false;
    // The clip belongs to the restored state, so the painter's own clip no longer matches it.
    clipDirty_ = true;
}

// ---------------------------------------------------------------- clipping

QRegion Context::LogicalRegion(const Region& region) const
{
    // A region object can be used again and again: each use is paid for.
    Spend(int64_t(region.rects.size()) * 64);
    if (!Alive())
        return QRegion();
    const QTransform t = Transform();
    std::vector<QRegion> parts;
    parts.reserve(region.rects.size());
    for (const QRect& r : region.rects) {
        // QRect's right and bottom name the last pixel inside, hence the added 1 to reach the
        // outer edge.
        const QRectF lr(QPointF(r.left(), r.top()), QPointF(r.right() + 1.0, r.bottom() + 1.0));
        if (axisAligned())
            parts.emplace_back(roundedRect(t.map(lr.topLeft()), t.map(lr.bottomRight())));
        else
            parts.push_back(polygonRegion(t.map(QPolygonF(lr)), Qt::OddEvenFill));
    }
    return uniteAll(std::move(parts));
}

QRegion Context::DeviceRegion(const Region& region) const
{
    Spend(int64_t(region.rects.size()) * 64);
    std::vector<QRegion> parts;
    parts.reserve(region.rects.size());
    for (const QRect& r : region.rects) {
        // The rectangles are already in device units, so the world and page mappings are left out.
        const QPointF a = deviceToDest_.map(QPointF(r.left(), r.top()));
        const QPointF b = deviceToDest_.map(QPointF(r.right() + 1.0, r.bottom() + 1.0));
        parts.emplace_back(roundedRect(a, b));
    }
    return uniteAll(std::move(parts));
}

void Context::CombineClip(const QRegion& pixels, int mode)
{
    // Without a clip the whole area stands in for it, so that RGN_DIFF, for one, cuts a hole in
    // the full picture.
    const QRegion current = dc.clipped ? dc.clip : fullRegion();
    switch (mode) {
    case RGN_AND: dc.clip = current.intersected(pixels); break;
    case RGN_OR: dc.clip = current.united(pixels); break;
    case RGN_XOR: dc.clip = current.xored(pixels); break;
    case RGN_DIFF: dc.clip = current.subtracted(pixels); break;
    case RGN_COPY: dc.clip = pixels; break;
    default: return;
    }
    dc.clipped = true;
    clipDirty_ = true;
}

void Context::ResetClip()
{
    dc.clipped = false;
    dc.clip = QRegion();
    clipDirty_ = true;
}


// Polygons far outside the picture are cut to it first: the region code
// cannot take coordinates in the millions.
QRegion Context::polygonRegion(const QPolygonF& pixels, Qt::FillRule rule) const
{
    // The margin keeps the edges made by cutting outside the visible picture.
    const QRectF area = QRectF(baseClip_.boundingRect()).adjusted(-2, -2, 2, 2);
    if (area.contains(pixels.boundingRect()))
        return QRegion(clampedPolygon(pixels), rule);
    return QRegion(clampedPolygon(pixels.intersected(QPolygonF(area))), rule);
}

QRegion Context::boxRegion(const QRectF& logical) const
{
    const QTransform t = Transform();
    if (axisAligned())
        return QRegion(roundedRect(t.map(logical.topLeft()), t.map(logical.bottomRight())));
    return polygonRegion(t.map(QPolygonF(logical.normalized())), Qt::OddEvenFill);
}

void Context::IntersectClipRect(const QRectF& logical)
{
    CombineClip(boxRegion(logical), RGN_AND);
}

void Context::ExcludeClipRect(const QRectF& logical)
{
    CombineClip(boxRegion(logical), RGN_DIFF);
}

void Context::OffsetClip(QPointF logical)
{
    if (!dc.clipped)
        return;
    const QTransform t = Transform();
    // Subtracting the mapped origin removes the translation, leaving only the scaled and turned
    // offset.
    const QPointF d = t.map(logical) - t.map(QPointF(0, 0));
    dc.clip.translate(int(std::lround(clampCoord(d.x()))), int(std::lround(clampCoord(d.y()))));
    clipDirty_ = true;
}

void Context::applyClip()
{
    if (!clipDirty_)
        return;
    // The painter reads the region through its current transform, so base_ must be set before the
    // clip.
    painter_.setTransform(base_);
    // RGN_OR and RGN_COPY can reach beyond the picture; the base clip still bounds what is
    // painted.
    painter_.setClipRegion(dc.clipped ? dc.clip.intersected(baseClip_) : baseClip_);
    clipDirty_ = false;
}

void Context::resetPainter()
{
    // Drawing methods leave their composition mode, opacity and smoothing behind. They call this
    // first and set their own mode afterwards, since it would be overwritten here.
    applyClip();
    painter_.setTransform(base_);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setOpacity(1.0);
    painter_.setBackgroundMode(dc.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(dc.bkColor);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

bool Context::spendArea(const QRectF& pixels)
{
    const QRectF visible = pixels.intersected(QRectF(baseClip_.boundingRect()));
    // Only the visible part is charged, so a huge shape mostly outside the picture costs little.
    areaBudget_ -= std::max(0.0, visible.width()) * std::max(0.0, visible.height());
    // Running out of area empties the general budget as well, which ends later drawing too.
    if (areaBudget_ < 0)
        budget_ = 0;
    return Alive();
}

} // namespace gdi
