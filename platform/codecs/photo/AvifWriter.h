// SPDX-License-Identifier: MIT
// AVIF through libavif (libaom): 8-bit 4:2:0, sRGB code points, alpha kept
// (losslessly) from 32-bit pictures, an ICC profile embedded when one is
// given. The quality scale matches the JPEG writer's: 80, the default,
// gives about what JPEG 80 gives (see AvifQuantizer).
#pragma once

#include "platform/PhotoInfo.h"

class OutputFile;
class TBitmap;

void WriteAvif(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options);

// The AV1 quantizer (0 best .. 63 smallest) for a quality of 1 to 100.
int AvifQuantizer(int quality);

// The encoder speed (0 slowest .. 10 fastest) the writer uses.
constexpr int kAvifSpeed = 8;

// The tiles a picture is split into, so that the encoder's threads work on
// separate parts: about one per four megapixels, columns first.
struct AvifTiling {
    int columnsLog2, rowsLog2;
};
AvifTiling AvifTilesFor(int width, int height);
