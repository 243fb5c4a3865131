// SPDX-License-Identifier: MIT
// Sharpening and contrast: integer filters over 24-bit pixels that treat
// blue, green and red alike and independently.
#pragma once

#include <cstdint>

#include "platform/Bitmap.h"

// 0 below 0, 255 above 255, the value itself otherwise.
inline uint8_t ClampByte(int value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

// Replaces the bitmap by its sharpened copy (a five-point cross whose
// weights sum to one); the outermost rows and columns are kept. Throws
// before changing anything when the bitmap is smaller than 3 x 3 or alpha
// is not strictly between 1 and 6. The result is 24-bit and not transparent.
void SharpenBitmap(TBitmap* bitmap, float alpha);

// Moves every byte away from 127 (amount over 0) or toward it (below 0),
// amount being a percentage. Changes the pixels in place; the bitmap is
// switched to 24 bits first.
void ContrastBitmap(TBitmap* bitmap, int amount);
