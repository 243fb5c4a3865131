// SPDX-License-Identifier: MIT
// The device-independent bitmap decoder behind the BMP reader, shared with
// the icon reader (whose entries are DIBs with an AND mask below them).
#pragma once

#include <cstddef>

#include "platform/Bitmap.h"
#include "platform/codecs/Codec.h"

struct DibOptions {
    // The kind every damaged or truncated structure is reported as:
    // DamagedFileText(kind), "Damaged or truncated <kind> file".
    const char* kind = "BMP";
    // Icon entries: the header height counts the AND mask too, and the
    // fourth byte of 32-bit pixels is alpha even without bit fields.
    bool icon = false;
};

struct DibResult {
    TBitmap bitmap;
    // One past the last byte of the pixel data (icons: where the AND mask starts).
    std::size_t pixelEnd = 0;
    // The bitmap is pf32bit and its alpha came from the file.
    bool fileAlpha = false;
};

// Decodes the DIB whose header starts at headerOffset. pixelOffset is the
// file header's offset of the pixel data, or 0 when the pixels follow the
// header, bit fields and palette directly (packed DIBs, icon entries).
DibResult DecodeDib(ByteView data, std::size_t headerOffset, std::size_t pixelOffset, const DibOptions& options);
