// SPDX-License-Identifier: MIT
// Blending a watermark into a picture by a percentage, and bringing a
// watermark to the size it is blended at.
#pragma once

#include <memory>

#include "platform/Bitmap.h"

// Blends W into D with its top-left pixel on D's pixel (x, y).
//
// A 32-bit watermark blends by its alpha: every channel becomes
// ((25500 - percent * a) * d + percent * a * w) div 25500, so a fully
// transparent pixel leaves the picture as it was and an opaque one gives
// the 24-bit rule; `transparent` is not used. Any other watermark is
// switched to 24 bits and every channel becomes ((100 - percent) * d +
// percent * w) div 100, except for watermark pixels of exactly the colour
// `transparent` (only its red, green and blue bytes count; -1 means no
// transparent colour). A percent outside 1..100 counts as 100. D is
// switched to 24 bits first.
//
// Returns false, changing no pixel, when the watermark reaches below the
// picture. A top above the picture (y < 0) raises the row-range error
// before any pixel is written. Columns left or right of the picture are
// clipped: no pixel outside it is read or written.
bool BlendWatermark(TBitmap* d, TBitmap* w, TColor transparent, int x, int y, int percent);

// The watermark resampled to width x height (Lanczos3). A 32-bit one keeps
// its alpha, resampled alike, its colours weighted by it; others come back
// as 24 bits.
std::unique_ptr<TBitmap> ScaleWatermark(const TBitmap& mark, int width, int height);

// A 32-bit copy of a watermark whose pixels of the colour `transparent`
// (red, green and blue) are clear and all others opaque: what blending
// with that colour skipped, made ready for resampling.
std::unique_ptr<TBitmap> KeyedToAlpha(const TBitmap& mark, TColor transparent);

// The size a watermark of markWidth x markHeight is blended at on a
// picture pictureWidth wide: percent of that width, the height following
// the aspect (at least 1 x 1); percent 0 keeps the watermark's own size.
QSize WatermarkSize(int markWidth, int markHeight, int pictureWidth, int percent);
