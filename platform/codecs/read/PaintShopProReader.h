// SPDX-License-Identifier: MIT
// Paint Shop Pro pictures (psp) from version 5 of the program on: the stored
// composite picture when there is one, otherwise the raster layers merged.
#pragma once

#include "platform/codecs/Codec.h"

// Returns a TBitmap: pf1bit, pf4bit or pf8bit for a single palette or grey
// layer, pf24bit for a single colour layer or an opaque merge, pf32bit for
// a merge with transparent parts. Blend modes other than normal are merged
// as normal.
std::unique_ptr<TGraphic> LoadPaintShopPro(ByteView data, const QString& fileName);
