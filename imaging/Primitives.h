// SPDX-License-Identifier: MIT
// Small building blocks over graphics and bitmaps: bounds, new white 24-bit
// bitmaps, filling, outlining, and turning any graphic into a bitmap.
#pragma once

#include <memory>

#include "platform/Bitmap.h"

// Sets rect to (0, 0, width, height) of the graphic; without one it is left alone.
void GraphicBounds(const TGraphic* graphic, TRect& rect);

// A new 24-bit bitmap, white all over.
std::unique_ptr<TBitmap> NewBitmap24(int width, int height);
// Uses only Right and Bottom, as the width and the height.
std::unique_ptr<TBitmap> NewBitmap24Rect(const TRect& rect);

void FillBitmap(TBitmap* bitmap, TColor color);
// A 1-pixel line in lineColor on the outermost pixels; the inside filled
// with fillColor, or left as it is when fillColor is 0.
void OutlineBitmap(TBitmap* bitmap, TColor fillColor, TColor lineColor);

// A bitmap with the graphic's content: icons and metafiles are drawn on
// white, every other graphic gives its own conversion (a bitmap: an exact
// copy).
std::unique_ptr<TBitmap> GraphicToBitmap(const TGraphic* graphic);
