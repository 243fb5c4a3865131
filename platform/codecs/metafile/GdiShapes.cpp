// SPDX-License-Identifier: MIT
// The drawing context: pens and brushes as the painter draws them, and
// the shapes: lines, curves, polygons, rectangles, ellipses, arcs, regions.
#include "platform/codecs/metafile/GdiInternal.h"

namespace gdi {

using namespace internal;

// ---------------------------------------------------------------- pens and brushes

bool Context::axisAligned() const
{
    const QTransform t = Transform();
    // Scaling and mirroring pass. A quarter turn does not, although it keeps boxes upright,
    // because its terms lie off the diagonal.
    return std::abs(t.m12()) < 1e-9 && std::abs(t.m21()) < 1e-9;
}

QPointF Context::toPixels(QPointF p) const
{
    const QPointF q = Transform().map(p);
    // Limited before rounding, so that a point which maps to infinity becomes 0 and does not reach
    // the painter.
    return QPointF(std::round(clampCoord(q.x())), std::round(clampCoord(q.y())));
}

QPainterPath Context::mapped(const QPainterPath& logical) const
{
    // Curves keep their control points and are mapped as curves. Unlike toPixels, this limits the
    // coordinates without rounding them.
    QPainterPath p = Transform().map(logical);
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        p.setElementPositionAt(i, clampCoord(e.x), clampCoord(e.y));
    }
    return p;
}

QRectF Context::pixelBox(const QRectF& box) const
{
    const QPointF a = toPixels(box.topLeft());
    const QPointF b = toPixels(box.bottomRight());
    // A mirrored mapping swaps the corners, so they are put in order before the edges are moved
    // in. A box from 10 to 20 becomes 10 to 19, and an empty one stays at zero width instead of
    // turning negative.
    const double x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
    const double y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
    // The right and bottom edges lie just outside, as with every box.
    return QRectF(QPointF(x0, y0), QPointF(std::max(x0, x1 - 1), std::max(y0, y1 - 1)));
}

double Context::penPixels() const
{
    // Cosmetic pens and pens of width 0 are one pixel wide at every scale.
    if (dc.pen.cosmetic || dc.pen.width <= 0)
        return 1;
    // The root of the determinant is the mean scale of both axes: with 2 across and 8 down it is
    // 4, so a pen of width 3 becomes 12 pixels.
    const double scale = std::sqrt(std::abs(Transform().determinant()));
    // The cap lets a pen cover the whole destination while keeping the stroker's work bounded.
    const double cap = std::max(dest_.width(), dest_.height()) * 4 + 16;
    const double w = std::round(dc.pen.width * scale);
    if (!std::isfinite(w))
        return 1;
    return std::clamp(w, 1.0, cap);
}

QPen Context::qpen() const
{
    const Pen& pen = dc.pen;
    const int style = pen.style & PS_STYLE_MASK;
    if (style == PS_NULL)
        return QPen(Qt::NoPen);
    QColor color = pen.color;
    // rop2Mode() has no case for black or white and falls back to plain painting, so these two
    // operations are done by replacing the colour. qbrush() does the same.
    if (dc.rop2 == R2_BLACK)
        color = Qt::black;
    else if (dc.rop2 == R2_WHITE)
        color = Qt::white;
    const double w = penPixels();
    QPen q(color);
    // The width is already in pixels, and a cosmetic pen is not scaled again by the painter's
    // transform.
    q.setCosmetic(true);
    q.setWidthF(w);
    q.setMiterLimit(10);
    if (w <= 1) {
        // One-pixel lines leave out their last pixel.
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
    } else {
        // Styles other than square and flat, including those that name no cap, end round; joins
        // follow the same pattern.
        switch (pen.style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: q.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: q.setCapStyle(Qt::FlatCap); break;
        default: q.setCapStyle(Qt::RoundCap); break;
        }
        switch (pen.style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: q.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: q.setJoinStyle(Qt::MiterJoin); break;
        default: q.setJoinStyle(Qt::RoundJoin); break;
        }
    }
    // Styled lines: wide pens are solid unless they were made geometric.
    const bool styled = w <= 1 || (pen.style & PS_GEOMETRIC);
    if (styled && style != PS_SOLID && style != PS_INSIDEFRAME) {
        QList<qreal> dashes;
        const bool thin = w <= 1;
        switch (style) {
        // Qt counts dashes in pen widths. A thin pen is one pixel wide, so 18 and 6 are pixels;
        // for a wide pen of 5 pixels, 3 and 1 mean 15 on and 5 off.
        case PS_DASH: dashes = thin ? QList<qreal>{18, 6} : QList<qreal>{3, 1}; break;
        case PS_DOT: dashes = thin ? QList<qreal>{3, 3} : QList<qreal>{1, 1}; break;
        case PS_DASHDOT: dashes = thin ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1}; break;
        case PS_DASHDOTDOT: dashes = thin ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1}; break;
        case PS_ALTERNATE: dashes = {1, 1}; break;
        case PS_USERSTYLE: {
            // Geometric pens give their dashes in logical units, which are scaled like the width;
            // for other pens they are taken as pixels. Dividing by w turns them into pen widths: a
            // dash of 10 at scale 2 with w = 4 becomes 5.
            const double scale = (pen.style & PS_GEOMETRIC) ? std::sqrt(std::abs(Transform().determinant())) : 1.0;
            double sum = 0;
            for (double d : pen.dashes) {
                const double v = std::clamp(d * scale / w, 0.0, 1e4);
                dashes << v;
                sum += v;
            }
            // A pattern must alternate dash and gap, so an odd list is repeated: 3, 1, 2 becomes
            // 3, 1, 2, 3, 1, 2.
            if (dashes.size() % 2)
                dashes << dashes;
            // Dashes adding up to almost nothing would cost endless tiny segments; with the list
            // emptied, the line stays solid.
            if (sum < 0.5)
                dashes.clear();
            break;
        }
        default: break;
        }
        if (!dashes.isEmpty())
            q.setDashPattern(dashes);
    }
    return q;
}

QBrush Context::qbrush(const Brush& b) const
{
    QColor color = b.color;
    // This comes before the style test, so even BS_NULL yields a solid brush here. Callers rule
    // out BS_NULL beforehand.
    if (dc.rop2 == R2_BLACK)
        return QBrush(Qt::black);
    if (dc.rop2 == R2_WHITE)
        return QBrush(Qt::white);
    switch (b.style) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    case BS_HATCHED: {
        static const Qt::BrushStyle hatches[6] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // An unknown hatch takes the nearest known one: 7 becomes 5, the diagonal cross.
        return QBrush(color, hatches[std::clamp(b.hatch, 0, 5)]);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN8X8:
    case BS_MONOPATTERN:
        if (b.pattern.isNull())
            return QBrush(color);
        if (b.monoPattern) {
            // The colours are set on a copy, because the text and background colours may differ
            // the next time the brush is used.
            QImage mono = b.pattern;
            mono.setColorTable({dc.textColor.rgb(), dc.bkColor.rgb()});
            return QBrush(mono);
        }
        return QBrush(b.pattern);
    default: return QBrush(color);
    }
}

bool Context::applyRop2()
{
    // The operation leaves the picture as it is, so callers must paint nothing when this returns
    // false.
    if (dc.rop2 == R2_NOP)
        return false;
    // Must follow resetPainter(), which goes back to plain painting.
    painter_.setCompositionMode(rop2Mode(dc.rop2));
    return true;
}

// ---------------------------------------------------------------- shapes

void Context::drawShape(const QPainterPath& pixels, bool fill, bool stroke)
{
    if (inPath_) {
        // Between BeginPath and the end of the path, the shape is only collected, already in
        // pixels, and costs nothing until it is used.
        path_.addPath(pixels);
        figureOpen_ = false;
        return;
    }
    Spend(pixels.elementCount());
    if (!Alive() || pixels.isEmpty())
        return;
    const bool hasPen = stroke && (dc.pen.style & PS_STYLE_MASK) != PS_NULL;
    const bool hasBrush = fill && dc.brush.style != BS_NULL;
    if (!hasPen && !hasBrush)
        return;
    // The stroke reaches beyond the outline. Growing by the pen width also gives a level line,
    // whose own bounds have no height, an area to be charged for.
    const double grow = hasPen ? penPixels() : 0;
    if (!spendArea(pixels.boundingRect().adjusted(-grow, -grow, grow, grow)))
        return;
    resetPainter();
    if (!applyRop2())
        return;
    QPainterPath p = pixels;
    // The rule is read when painting, so a path follows the fill mode in force when it is filled,
    // not when it was built.
    p.setFillRule(dc.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // The fill goes first, so that the outline lies on top of it.
    if (hasBrush)
        painter_.fillPath(p, qbrush(dc.brush));
    if (hasPen)
        painter_.strokePath(p, qpen());
}

void Context::MoveTo(QPointF p)
{
    // The position is kept in logical units, so a later change of mapping moves where the next
    // line starts.
    dc.position = p;
    figureOpen_ = false;
}

void Context::LineTo(QPointF p)
{
    PolylineTo(QPolygonF{p});
}

QPainterPath Context::pixelPath(const QPolygonF& points) const
{
    QPainterPath path;
    // The list must hold at least one point; both callers check for two.
    path.moveTo(toPixels(points[0]));
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(toPixels(points[i]));
    return path;
}

void Context::Polyline(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    const QPainterPath path = pixelPath(points);
    if (inPath_) {
        // The lines form a figure of their own and neither use nor move the current position.
        path_.addPath(path);
        figureOpen_ = false;
        return;
    }
    drawShape(path, false, true);
}

void Context::PolylineTo(const QPolygonF& points)
{
    if (points.isEmpty())
        return;
    if (inPath_) {
        // The start is added only for a new figure, so successive LineTo calls form one connected
        // outline that joins at its corners and can be closed.
        if (!figureOpen_)
            path_.moveTo(toPixels(dc.position));
        for (const QPointF& p : points)
            path_.lineTo(toPixels(p));
        figureOpen_ = true;
        dc.position = points.back();
        return;
    }
    QPainterPath path;
    path.moveTo(toPixels(dc.position));
    for (const QPointF& p : points)
        path.lineTo(toPixels(p));
    // Set before drawing, so the position advances even if nothing is painted, for instance with a
    // null pen.
    dc.position = points.back();
    drawShape(path, false, true);
}

void Context::PolyBezier(const QPolygonF& points, bool fromCurrent)
{
    qsizetype i = 0;
    QPointF start = dc.position;
    if (!fromCurrent) {
        if (points.isEmpty())
            return;
        // The first point is the start here, not a control point, so the triples begin at index 1.
        start = points[0];
        i = 1;
    }
    QPainterPath path;
    // Only a curve from the current position may carry on an open figure; otherwise a new one
    // starts.
    const bool continueFigure = inPath_ && fromCurrent && figureOpen_;
    QPainterPath& target = inPath_ ? path_ : path;
    if (!continueFigure)
        target.moveTo(toPixels(start));
    // Only complete triples are drawn. Of 8 points from the current position, two curves use 6,
    // and the position becomes points[5].
    for (; i + 2 < points.size(); i += 3)
        target.cubicTo(toPixels(points[i]), toPixels(points[i + 1]), toPixels(points[i + 2]));
    if (fromCurrent && points.size() >= 3)
        dc.position = points[(points.size() / 3) * 3 - 1];
    if (inPath_) {
        // After a curve with its own start, the next LineTo must begin again at the current
        // position, which this call has not moved.
        figureOpen_ = fromCurrent;
        return;
    }
    drawShape(path, false, true);
}

void Context::PolyDraw(const QPolygonF& points, const std::vector<uint8_t>& types)
{
    QPainterPath path;
    QPainterPath& target = inPath_ ? path_ : path;
    if (!(inPath_ && figureOpen_))
        target.moveTo(toPixels(dc.position));
    QPointF last = dc.position;
    QPointF figureStart = dc.position;
    // Points without a type, or types without a point, are left out.
    const qsizetype n = std::min<qsizetype>(points.size(), qsizetype(types.size()));
    for (qsizetype i = 0; i < n; ++i) {
        // Bit 0 is the flag that closes the figure, so it is masked off here and tested after the
        // point is drawn.
        const int type = types[i] & 6;
        if (type == 6) {
            target.moveTo(toPixels(points[i]));
            figureStart = points[i];
        } else if (type == 2) {
            target.lineTo(toPixels(points[i]));
        } else if (type == 4 && i + 2 < n) {
            target.cubicTo(toPixels(points[i]), toPixels(points[i + 1]), toPixels(points[i + 2]));
            // i moves on to the curve's last point, whose type carries the close flag and whose
            // place becomes the current position.
            i += 2;
        } else {
            // An unknown type or a curve cut short ends the drawing; what came before is kept.
            break;
        }
        last = points[i];
        if (types[i] & 1) {
            target.closeSubpath();
            // Closing draws back to the start of the figure, so the position returns there as
            // well.
            last = figureStart;
        }
    }
    dc.position = last;
    if (inPath_) {
        figureOpen_ = true;
        return;
    }
    drawShape(path, false, true);
}

void Context::Polygon(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    QPainterPath path = pixelPath(points);
    path.closeSubpath();
    drawShape(path, true, true);
}

void Context::PolyPolygon(const std::vector<QPolygonF>& polygons)
{
    // All polygons share one path, so the fill rule sees them together: under the alternate rule,
    // one polygon inside another leaves a hole.
    QPainterPath path;
    for (const QPolygonF& poly : polygons) {
        if (poly.size() < 2)
            continue;
        path.moveTo(toPixels(poly[0]));
        for (qsizetype i = 1; i < poly.size(); ++i)
            path.lineTo(toPixels(poly[i]));
        path.closeSubpath();
    }
    drawShape(path, true, true);
}

void Context::PolyPolyline(const std::vector<QPolygonF>& lines)
{
    // Each line is drawn by itself, so where lines cross, the raster operation is applied twice.
    for (const QPolygonF& line : lines)
        Polyline(line);
}

void Context::Rectangle(const QRectF& box)
{
    QPainterPath path;
    // An upright box is rounded to whole pixels; a turned or sheared one is mapped corner by
    // corner as an outline.
    if (axisAligned())
        path.addRect(pixelBox(box));
    else
        path = mapped([&] {
            QPainterPath p;
            p.addRect(box.normalized());
            return p;
        }());
    drawShape(path, true, true);
}

void Context::RoundRect(const QRectF& box, QSizeF corner)
{
    QPainterPath path;
    if (axisAligned()) {
        const QRectF r = pixelBox(box);
        const QTransform t = Transform();
        // The corner is given as the full size of its ellipse, hence the halving. A corner of 20
        // at scale 1 gives a radius of 10, but in a box 12 pixels wide only 6.
        const double rx = std::min(std::abs(corner.width() * t.m11()) / 2, r.width() / 2);
        const double ry = std::min(std::abs(corner.height() * t.m22()) / 2, r.height() / 2);
        path.addRoundedRect(r, rx, ry);
    } else {
        QPainterPath p;
        p.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
        path = mapped(p);
    }
    drawShape(path, true, true);
}

void Context::Ellipse(const QRectF& box)
{
    QPainterPath path;
    if (axisAligned()) {
        path.addEllipse(pixelBox(box));
    } else {
        QPainterPath p;
        p.addEllipse(box.normalized());
        path = mapped(p);
    }
    drawShape(path, true, true);
}

void Context::Arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end)
{
    const bool aligned = axisAligned();
    QRectF r;
    QPointF s, e;
    if (aligned) {
        // Aligned arcs are built in pixels. Others are built in logical units, where the ellipse
        // is still upright, and mapped at the end.
        r = pixelBox(box);
        s = toPixels(start);
        e = toPixels(end);
    } else {
        r = box.normalized();
        s = start;
        e = end;
    }
    const QPointF c = r.center();
    const double rx = r.width() / 2, ry = r.height() / 2;
    // A flat box has no angles to measure and would divide by zero below.
    if (rx <= 0 || ry <= 0)
        return;
    // Dividing by the radii turns the point's direction into the angle on the ellipse that arcTo
    // expects. The minus sign is there because y grows downwards: a point straight above the
    // centre gives 90.
    auto angle = [&](QPointF p) { return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / M_PI; };
    const double a0 = angle(s);
    const double a1 = angle(e);
    bool ccw = dc.arcDirection != AD_CLOCKWISE;
    // A mirroring transform would reverse the direction when the arc is mapped, so it is reversed
    // beforehand.
    if (!aligned && Transform().determinant() < 0)
        ccw = !ccw;
    double sweep = a1 - a0;
    if (!std::isfinite(sweep))
        return;
    // The sweep is given the sign of the direction. From 90 to 0, counterclockwise is 270 and
    // clockwise -90; equal angles give the full ellipse.
    if (ccw) {
        if (sweep <= 0)
            sweep += 360;
    } else if (sweep >= 0) {
        sweep -= 360;
    }
    QPainterPath p;
    switch (kind) {
    case ArcKind::Arc:
        p.arcMoveTo(r, a0);
        p.arcTo(r, a0, sweep);
        break;
    case ArcKind::ArcTo:
        // Starting at the current position makes arcTo add the line from there to the beginning of
        // the arc.
        p.moveTo(aligned ? toPixels(dc.position) : dc.position);
        p.arcTo(r, a0, sweep);
        break;
    case ArcKind::Chord:
        p.arcMoveTo(r, a0);
        p.arcTo(r, a0, sweep);
        p.closeSubpath();
        break;
    case ArcKind::Pie:
        p.moveTo(c);
        p.arcTo(r, a0, sweep);
        p.closeSubpath();
        break;
    }
    // Read before the path is mapped, so it is in the units the arc was built in.
    const QPointF endPoint = p.currentPosition();
    if (!aligned)
        p = mapped(p);
    if (kind == ArcKind::ArcTo) {
        // The position must be logical, so the end of an aligned arc, which is in pixels, is
        // mapped back.
        dc.position = aligned ? Transform().inverted().map(endPoint) : endPoint;
        if (inPath_) {
            // An open figure is continued, so the arc and the lines before it can be closed and
            // filled as one.
            if (figureOpen_)
                path_.connectPath(p);
            else
                path_.addPath(p);
            figureOpen_ = true;
            return;
        }
    }
    // Only chords and pies enclose an area; the other two are stroked alone.
    const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
    drawShape(p, closed, true);
}

QPolygonF Context::arcPolygon(QPointF centre, double radius, double startDeg, double sweepDeg) const
{
    QPainterPath p;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.arcMoveTo(box, startDeg);
    p.arcTo(box, startDeg, sweepDeg);
    // The arc is flattened to points, and an arc without any gives an empty polygon.
    return p.toSubpathPolygons().value(0);
}

void Context::AngleArc(QPointF centre, double radius, double startDeg, double sweepDeg)
{
    if (!std::isfinite(startDeg) || !std::isfinite(sweepDeg) || radius <= 0)
        return;
    // More than four turns would only repeat the same circle at a growing cost.
    sweepDeg = std::clamp(sweepDeg, -360.0 * 4, 360.0 * 4);
    const QPolygonF arc = arcPolygon(centre, radius, startDeg, sweepDeg);
    if (arc.isEmpty())
        return;
    // Drawing from the current position adds the line to the start of the arc and moves the
    // position to its end. The points are logical, so rotation and path collection work as for
    // other lines.
    PolylineTo(arc);
}

void Context::SetPixel(QPointF p, const QColor& color)
{
    if (inPath_)
        return;
    Spend(1);
    resetPainter();
    // The colour is set directly, without the drawing mode or the brush.
    painter_.fillRect(QRectF(toPixels(p), QSizeF(1, 1)), color);
}

void Context::FillRegion(const QRegion& pixels, const Brush& brush)
{
    if (inPath_ || brush.style == BS_NULL)
        return;
    // Regions are charged by their rectangles, and by the area of their bounds even if they have
    // gaps.
    Spend(pixels.rectCount());
    if (!spendArea(pixels.boundingRect()))
        return;
    resetPainter();
    if (!applyRop2())
        return;
    QPainterPath p;
    p.addRegion(pixels);
    painter_.fillPath(p, qbrush(brush));
}

void Context::FrameRegion(const QRegion& pixels, const Brush& brush, QSizeF logicalSize)
{
    const QTransform t = Transform();
    // A frame is at least one pixel thick, however small the scale.
    const int w = int(std::clamp(std::round(std::abs(logicalSize.width() * t.m11())), 1.0, 4096.0));
    const int h = int(std::clamp(std::round(std::abs(logicalSize.height() * t.m22())), 1.0, 4096.0));
    // A pixel is inside if the region also holds the pixels w to its left and right and h above
    // and below. For a region from 0 to 9 with w = 2, the inside is 2 to 7, leaving strips two
    // pixels wide.
    const QRegion inner = pixels.intersected(pixels.translated(w, 0))
                              .intersected(pixels.translated(-w, 0))
                              .intersected(pixels.translated(0, h))
                              .intersected(pixels.translated(0, -h));
    FillRegion(pixels.subtracted(inner), brush);
}

void Context::InvertRegion(const QRegion& pixels)
{
    if (inPath_)
        return;
    Spend(pixels.rectCount());
    if (!spendArea(pixels.boundingRect()))
        return;
    resetPainter();
    // Inversion replaces the drawing mode, and the colour given to the fill does not matter.
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    QPainterPath p;
    p.addRegion(pixels);
    painter_.fillPath(p, Qt::black);
}

} // namespace gdi
