// SPDX-License-Identifier: MIT
// The small pictures on the tool bar's speed buttons, drawn for this program.
#pragma once

#include <QIcon>

#include "platform/Bitmap.h"

enum class Glyph { Menu, RotateLeft, RotateRight, Frame, FrameBottom, FrameTop, Undo };

QIcon MakeGlyph(Glyph glyph);

// The built-in watermark: grey embossed lettering on white (white being
// its transparent colour), 536 x 80 pixels.
TBitmap DefaultWatermark();
