// SPDX-License-Identifier: MIT
// Photoshop images (psd, pdd, and the large-document variant): the merged
// composite picture that Photoshop stores after the layers.
#pragma once

#include "platform/codecs/Codec.h"

// Returns a TBitmap: pf1bit for bitmap mode, pf8bit for grey, duotone and
// indexed pictures, pf24bit for RGB, CMYK, Lab and multichannel inks,
// pf32bit when the picture carries its transparency (with straight colours).
// 16- and 32-bit samples are brought to 8 bits.
std::unique_ptr<TGraphic> LoadPhotoshop(ByteView data, const QString& fileName);
