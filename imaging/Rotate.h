// SPDX-License-Identifier: MIT
// Quarter turns: lossless, every pixel moved and never recomputed.
#pragma once

#include <memory>

#include "platform/Bitmap.h"

// The bitmap turned clockwise; a W x H bitmap gives H x W. The source is
// switched to 24 bits first; the result is 24-bit and keeps the source's
// Transparent setting. No bitmap: none.
std::unique_ptr<TBitmap> RotateRight90(TBitmap* bitmap);
// The bitmap turned counter-clockwise; the result is never transparent.
std::unique_ptr<TBitmap> RotateLeft90(TBitmap* bitmap);
