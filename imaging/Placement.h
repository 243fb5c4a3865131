// SPDX-License-Identifier: MIT
// Where a title or watermark goes on a picture: along each axis a number
// of pixels from the top-left, from an edge, or from the middle. Written
// as "X,Y", each "N", "left+N", "right-N", "top", "bottom-N", "center+N"
// ("centre" too): mervane-convert's --at and the window's watermark place.
#pragma once

#include <QString>

#include "platform/Types.h"

struct AxisPosition {
    enum Anchor { Start, Center, End } anchor = Start;
    int offset = 0;

    // The place of an object of objectSize on a picture of pictureSize.
    int resolve(int pictureSize, int objectSize) const;
};

struct Position {
    AxisPosition x, y;
    TPoint resolve(int w, int h, int objectW, int objectH) const
    {
        return TPoint{x.resolve(w, objectW), y.resolve(h, objectH)};
    }
};

// Reads "X,Y"; throws an Exception naming --at for text it cannot read.
Position ParsePosition(const QString& text);
// The text ParsePosition reads back as the same position.
QString PositionText(const Position& position);

// One of the nine anchors (column and row 0..2: left/top, centre,
// right/bottom) with a margin from the edges it touches.
Position AnchoredPosition(int column, int row, int margin);
