// SPDX-License-Identifier: MIT
// The eight EXIF orientations: how the stored rows are turned and mirrored
// to show the picture as it was taken.
#pragma once

#include "platform/Bitmap.h"

// The stored pixel (x, y) of a W x H picture shown at (X, Y):
//   1 x = X,          y = Y           (as stored)
//   2 x = W - 1 - X,  y = Y           (mirrored left to right)
//   3 x = W - 1 - X,  y = H - 1 - Y   (half turn)
//   4 x = X,          y = H - 1 - Y   (mirrored top to bottom)
//   5 x = Y,          y = X           (transposed)
//   6 x = Y,          y = H - 1 - X   (turned a quarter clockwise)
//   7 x = W - 1 - Y,  y = H - 1 - X   (transversed)
//   8 x = W - 1 - Y,  y = X           (turned a quarter counter-clockwise)
// Any other value leaves the picture as stored. Pictures under 8 bits a
// pixel are widened to 8 bits (same palette) before they are turned.
TBitmap Oriented(const TBitmap& stored, int orientation);
