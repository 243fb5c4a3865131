// SPDX-License-Identifier: MIT
// The photograph-like pictures the benchmarks share, 6000 x 4000 pixels
// each: a smooth one (gradients with a little noise on top) and a detailed
// one (a plain sky above texture at every scale, growing towards the
// bottom, as in a landscape).
#pragma once

#include "platform/Bitmap.h"

const TBitmap& BenchPhoto();
const TBitmap& BenchDetailedPhoto();
