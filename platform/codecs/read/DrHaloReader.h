// SPDX-License-Identifier: MIT
// Dr. Halo pictures (cut): run-length coded rows of palette indices. The
// colours live in a palette file of the same name with the extension .pal.
#pragma once

#include "platform/codecs/Codec.h"

// Returns a pf8bit TBitmap whose palette comes from the .pal file beside
// fileName (extension in any case) or, without one, is a grey ramp.
std::unique_ptr<TGraphic> LoadDrHalo(ByteView data, const QString& fileName);

// Reads a Dr. Halo palette file; empty when the bytes are not one.
std::vector<QRgb> ReadDrHaloPalette(ByteView data);
