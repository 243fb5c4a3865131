// SPDX-License-Identifier: MIT
#include "ViewZoom.h"

#include <algorithm>
#include <cmath>

#include "MainWindow.h"

namespace {
// Works out the scale the picture is shown at, changes it by steps or freely, and turns drags and
// wheel notches into scroll bar positions. Keys and wheel steps pass through NextZoomStep into
// zoomTo, which leaves the fitted view and scrolls so that the anchor keeps its point. A pan runs
// as press, move, release: press records the pointer and both scroll positions, and the later
// calls do nothing until it has accepted.
const int kSteps[] = {25, 33, 50, 67, 100, 150, 200, 300, 400, 600, 800};
// A wheel notch scrolls this many view pixels.
constexpr int kNotchPixels = 96;
} // namespace

std::span<const int> ZoomSteps() { return kSteps; }

double NextZoomStep(double scale, int direction)
{
    // The fitted scale can lie between steps: 0.42 is 42 percent, so stepping up gives 0.5 and
    // stepping down 0.33.
    const double percent = scale * 100.0;
    // A scale within half a percent of a step counts as that step.
    if (direction > 0) {
        for (int s : kSteps)
            if (s > percent + 0.5)
                return s / 100.0;
        return kSteps[std::size(kSteps) - 1] / 100.0;
    }
    for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
        if (*it < percent - 0.5)
            return *it / 100.0;
    return kSteps[0] / 100.0;
}

double ViewZoom::shownScale() const
{
    const TPictureView& view = *w_.pictureView;
    const int width = view.Picture().Width();
    // Avoids dividing by zero; step and zoomTo both take the 0 as nothing to zoom.
    if (width <= 0)
        return 0;
    return view.Proportional() ? double(view.ViewWidth()) / width : view.Scale();
}

int ViewZoom::shownPercent() const { return int(std::lround(shownScale() * 100.0)); }

void ViewZoom::zoomTo(double scale, QPoint anchor)
{
    // Read before the fit is switched off and the scale set below, since shownScale depends on
    // both.
    const double old = shownScale();
    if (old <= 0)
        return;
    w_.ensureFullPicture();
    scale = std::clamp(scale, kSteps[0] / 100.0, kSteps[std::size(kSteps) - 1] / 100.0);
    // The picture's point under the anchor, in picture pixels (the scale
    // is picture pixels to device pixels, the anchor and scrolling are in
    // control coordinates).
    const double ratio = w_.pictureView->PixelRatio();
    const QPoint scrolled(w_.HorzScrollBar().Position(), w_.VertScrollBar().Position());
    // With anchor 100, scroll 300, ratio 2 and old scale 1, the point is picture pixel 800. At
    // scale 2 it lies at 800 * 2 / 2 = 800 in control coordinates, so the bar goes to 800 - 100 =
    // 700.
    const QPointF point = QPointF(anchor + scrolled) * ratio / old;
    w_.fitViewBox->setChecked(false);
    w_.pictureView->SetProportional(false);
    w_.pictureView->SetScale(scale);
    w_.pictureChanged(&w_);
    w_.HorzScrollBar().SetPosition(int(std::lround(point.x() * scale / ratio)) - anchor.x());
    w_.VertScrollBar().SetPosition(int(std::lround(point.y() * scale / ratio)) - anchor.y());
    w_.updateView();
}

void ViewZoom::step(int direction, QPoint anchor)
{
    const double scale = shownScale();
    if (scale > 0)
        zoomTo(NextZoomStep(scale, direction), anchor);
}

void ViewZoom::step(int direction)
{
    step(direction, QPoint(w_.ClientWidth() / 2, w_.ClientHeight() / 2));
}

void ViewZoom::fit()
{
    w_.ensureFullPicture();
    w_.fitViewBox->setChecked(true);
    w_.pictureView->SetScale(1.0);
    w_.pictureView->SetProportional(true);
    w_.pictureChanged(&w_);
}

bool ViewZoom::scrollable() const
{
    return w_.HorzScrollBar().Range() > w_.ClientWidth() || w_.VertScrollBar().Range() > w_.ClientHeight();
}

void ViewZoom::scroll(int notches, bool horizontal)
{
    TControlScrollBar& bar = horizontal ? w_.HorzScrollBar() : w_.VertScrollBar();
    // Positive notches lower the position: 2 notches scroll back by 192 pixels.
    bar.SetPosition(bar.Position() - notches * kNotchPixels);
}

bool ViewZoom::press(Qt::MouseButton button, QPoint at)
{
    if (!(button == Qt::MiddleButton || (button == Qt::LeftButton && spaceHeld_)) || !scrollable())
        return false;
    panning_ = true;
    panFrom_ = at;
    scrollFrom_ = QPoint(w_.HorzScrollBar().Position(), w_.VertScrollBar().Position());
    w_.pictureView->setCursor(Qt::ClosedHandCursor);
    return true;
}

bool ViewZoom::move(QPoint at)
{
    if (!panning_)
        return false;
    // Measured from the press, not from the last move, so rounding or a stop at a bar's end does
    // not add up over the drag.
    const QPoint moved = at - panFrom_;
    w_.HorzScrollBar().SetPosition(scrollFrom_.x() - moved.x());
    w_.VertScrollBar().SetPosition(scrollFrom_.y() - moved.y());
    return true;
}

bool ViewZoom::release(Qt::MouseButton button)
{
    // Space is not asked about here, so a pan begun with it still ends normally if Space was let
    // go first.
    if (!panning_ || !(button == Qt::MiddleButton || button == Qt::LeftButton))
        return false;
    panning_ = false;
    w_.pictureView->unsetCursor();
    return true;
}
