// SPDX-License-Identifier: MIT
// Alias/Wavefront pictures (rla, rpf): run-length coded channels, stored
// bottom row first, with 8 to 16 bits per sample.
#pragma once

#include "platform/codecs/Codec.h"

// Returns a TBitmap: pf24bit for colour, pf8bit for a single grey channel,
// pf32bit when a matte channel comes with the colour.
std::unique_ptr<TGraphic> LoadAliasWavefront(ByteView data, const QString& fileName);
