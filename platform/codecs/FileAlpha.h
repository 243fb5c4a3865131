// SPDX-License-Identifier: MIT
// What the readers of 32-bit pictures do with the alpha a file carries.
//
// Many writers fill the fourth byte of every pixel with zero when they mean
// no transparency at all; shown as it stands, such a picture would vanish.
// Readers of formats that cannot say whether their alpha is meant call
// OpaqueIfAlphaUnused; real alpha is kept and laid on white when shown.
#pragma once

#include "platform/Bitmap.h"

// A pf32bit bitmap whose alpha bytes are all zero is made opaque. Returns
// true when it was.
bool OpaqueIfAlphaUnused(TBitmap& bitmap);

// Sets the alpha of every pixel of a pf32bit bitmap to 255.
void MakeOpaque(TBitmap& bitmap);

// Turns premultiplied colours of a pf32bit bitmap into straight ones.
void Unpremultiply(TBitmap& bitmap);
