// SPDX-License-Identifier: MIT
#include "ToolTipPlace.h"

namespace {
// Moves a tip vertically only when it overlaps the rectangle to avoid, keeping its x.
constexpr int kGap = 2;
}

QPoint ToolTipClearOf(const QRect& tip, const QRect& avoid, const QRect& screen)
{
    if (!tip.intersects(avoid))
        return tip.topLeft();
    // QRect's bottom() is the last row inside, so 1 is added.
    const int below = avoid.bottom() + 1 + kGap;
    if (below + tip.height() <= screen.bottom() + 1)
        return QPoint(tip.x(), below);
    return QPoint(tip.x(), avoid.top() - kGap - tip.height());
}
