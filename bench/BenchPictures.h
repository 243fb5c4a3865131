// SPDX-License-Identifier: MIT
// The photograph-like picture the writer and JPEG benchmarks share: 6000 x
// 4000 pixels of smooth gradients with a little noise on top.
#pragma once

#include "platform/Bitmap.h"

const TBitmap& BenchPhoto();
