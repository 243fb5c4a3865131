// SPDX-License-Identifier: MIT
// Where a window kept from an earlier run may be put back: a place whose
// title bar would be off every screen (a screen since removed, a smaller
// desktop) is of no use, since the user could not grab the window.
#pragma once

#include <QList>
#include <QRect>

// The place (frame position, client size) as it may be restored on the
// screens' available areas: the size made to fit the screen it is on, or
// a null rectangle when too little of its top edge is on any screen.
QRect PlaceOnScreens(const QRect& place, const QList<QRect>& screens);
