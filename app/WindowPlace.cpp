// SPDX-License-Identifier: MIT
#include "WindowPlace.h"

#include <algorithm>

namespace {
// Enough of the top edge to grab the window by.
constexpr int kGrabWidth = 48;
constexpr int kGrabHeight = 8;
constexpr int kTitleBand = 24;
} // namespace

QRect PlaceOnScreens(const QRect& place, const QList<QRect>& screens)
{
    if (place.isEmpty())
        return QRect();
    for (const QRect& screen : screens) {
        // A window at y -20 shows 4 of its band's 24 rows on a screen starting at 0, fewer than 8,
        // so that screen is passed over.
        const QRect grab = QRect(place.x(), place.y(), place.width(), kTitleBand).intersected(screen);
        if (grab.width() < kGrabWidth || grab.height() < kGrabHeight)
            continue;
        // The corner stays; only the size is cut to the screen's.
        return QRect(place.topLeft(),
                     QSize(std::min(place.width(), screen.width()), std::min(place.height(), screen.height())));
    }
    return QRect();
}
