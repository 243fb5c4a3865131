// SPDX-License-Identifier: MIT
// The bitmaps that metafile records carry: device-independent bitmaps (a
// BITMAPINFO header, a colour table and the bits) and the old 16-bit device
// bitmaps of Windows metafiles. Every size and offset is checked against
// the record; a bitmap that does not fit gives a null image, never a read
// outside the record.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QImage>
#include <QRgb>

namespace gdi {

using Bytes = std::span<const uint8_t>;

struct DibImage {
    QImage image;          // RGB32, BGR888 (24-bit files) or ARGB32 (RLE with skipped pixels)
    int bitCount = 0;      // bits per pixel of the file
    bool bottomUp = true;  // rows stored bottom row first
    int fullHeight = 0;    // the height the header gives (rows may be fewer)
};

enum DibUsage : uint32_t { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };

// header: the BITMAPINFO (header, masks and colour table); bits: the pixel
// data. palette resolves DIB_PAL_COLORS tables. rows > 0 decodes only that
// many scan lines (as SetDIBitsToDevice stores them). premultipliedAlpha
// keeps the alpha channel of 32-bit bitmaps (for alpha blending).
DibImage DecodeDib(Bytes header, Bytes bits, uint32_t usage, const std::vector<QRgb>& palette, int rows = 0,
                   bool premultipliedAlpha = false);

// A packed DIB: header, colour table and bits in one block.
DibImage DecodePackedDib(Bytes packed, uint32_t usage, const std::vector<QRgb>& palette);

// A 16-bit device bitmap (BITMAP16). One-bit bitmaps come back as
// Format_Mono with colour 0 and colour 1 left for the caller to set.
QImage DecodeBitmap16(Bytes data);

// The colour table size in bytes and the offset of the bits in a packed DIB,
// or false when the header is not one we know.
bool PackedDibLayout(Bytes packed, uint32_t usage, std::size_t& bitsOffset);

} // namespace gdi
