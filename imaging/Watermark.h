// SPDX-License-Identifier: MIT
// Blending a watermark into a picture by a percentage.
#pragma once

#include "platform/Bitmap.h"

// Blends W into D with its top-left pixel on D's pixel (x, y): every
// channel becomes ((100 - percent) * d + percent * w) div 100, except for
// watermark pixels of exactly the colour `transparent` (only its red, green
// and blue bytes count; -1 means no transparent colour). A percent outside
// 1..100 counts as 100. Both bitmaps are switched to 24 bits first.
//
// Returns false, changing no pixel, when the watermark reaches below the
// picture. A top above the picture (y < 0) raises the row-range error
// before any pixel is written. Columns left or right of the picture are
// clipped: no pixel outside it is read or written.
bool BlendWatermark(TBitmap* d, TBitmap* w, TColor transparent, int x, int y, int percent);
