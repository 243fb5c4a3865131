// SPDX-License-Identifier: MIT
// Truevision TGA pictures (tga, win, vst, vda, icb): colour-mapped, true-colour
// and grey, plain or run-length coded, in any of the four corner origins.
#pragma once

#include "platform/codecs/Codec.h"

// A bitmap in the file's own depth: pf8bit with the colour map or a grey
// table, pf15bit for 15/16-bit pixels, pf24bit, or pf32bit when the file
// carries alpha. The alpha is what the extension area of a TGA 2.0 file says
// it is: not transparency (shown opaque), straight, or premultiplied (made
// straight). A file that does not say, and whose alpha is zero throughout,
// is shown opaque.
std::unique_ptr<TGraphic> LoadTga(ByteView data, const QString& fileName);
