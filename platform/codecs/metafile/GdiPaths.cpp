// SPDX-License-Identifier: MIT
// The drawing context: paths, filled, stroked, widened or made the clip.
#include "platform/codecs/metafile/GdiInternal.h"

namespace gdi {

using namespace internal;

// ---------------------------------------------------------------- paths

void Context::BeginPath()
{
    // While inPath_ is set, the shape methods append to path_ in pixel coordinates instead of
    // painting.
    path_ = QPainterPath();
    inPath_ = true;
    figureOpen_ = false;
}

void Context::AbortPath()
{
    path_ = QPainterPath();
    inPath_ = false;
    figureOpen_ = false;
}

void Context::CloseFigure()
{
    if (inPath_ && !path_.isEmpty()) {
        path_.closeSubpath();
        figureOpen_ = false;
    }
}

void Context::FillPath()
{
    inPath_ = false;
    // The copy is taken before AbortPath empties path_. The path must also be closed by then, or
    // drawShape would append the shape to path_ again.
    const QPainterPath p = path_;
    AbortPath();
    drawShape(p, true, false);
}

void Context::StrokePath()
{
    inPath_ = false;
    const QPainterPath p = path_;
    AbortPath();
    drawShape(p, false, true);
}

void Context::StrokeAndFillPath()
{
    inPath_ = false;
    const QPainterPath p = path_;
    AbortPath();
    drawShape(p, true, true);
}

void Context::SelectClipPath(int mode)
{
    QPainterPath p = path_;
    AbortPath();
    p.setFillRule(dc.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // The cost is charged before the costly cutting and flattening.
    Spend(p.elementCount());
    QPainterPath area;
    // Cut for the same reason as in polygonRegion, but as a path, before its curves are flattened.
    area.addRect(QRectF(baseClip_.boundingRect()).adjusted(-2, -2, 2, 2));
    if (!area.contains(p.boundingRect()))
        p = p.intersected(area);
    CombineClip(polygonRegion(p.toFillPolygon(), p.fillRule()), mode);
}

void Context::WidenPath()
{
    if (path_.isEmpty())
        return;
    QPainterPathStroker stroker(qpen());
    // path_ holds pixels, so the width must be in pixels too.
    stroker.setWidth(penPixels());
    path_ = stroker.createStroke(path_);
}

} // namespace gdi
