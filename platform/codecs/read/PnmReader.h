// SPDX-License-Identifier: MIT
// Netpbm pictures (pbm, pgm, ppm), plain (ASCII) and raw (binary).
#pragma once

#include "platform/codecs/Codec.h"

// pf1bit for bitmaps, pf8bit with grey levels for grey maps, pf24bit for
// pixel maps; samples with a maximum other than 255 are scaled to 0..255.
std::unique_ptr<TGraphic> LoadPnm(ByteView data, const QString& fileName);
