// SPDX-License-Identifier: MIT
// The small pictures on the tool bar's speed buttons, drawn for this program.
#pragma once

#include <QIcon>

class QPainter;

#include "platform/Bitmap.h"

enum class Glyph { Menu, RotateLeft, RotateRight, Frame, FrameBottom, FrameTop, Undo, Size };

// The glyph as an icon drawn as vectors at the size and device pixel ratio
// it is shown at (never a small bitmap enlarged).
QIcon MakeGlyph(Glyph glyph);
// Draws the glyph into a rectangle, its aspect kept, as the icon does.
void PaintGlyph(QPainter& painter, Glyph glyph, const QRect& rect);

// The built-in watermark: grey embossed lettering on white (white being
// its transparent colour), 536 x 80 pixels.
TBitmap DefaultWatermark();
