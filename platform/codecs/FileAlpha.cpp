// SPDX-License-Identifier: MIT
#include "platform/codecs/FileAlpha.h"

#include <algorithm>

namespace {

// Calls fn with the four bytes of each pixel. Other formats and empty bitmaps are left alone, so
// the callers need no test.
template <typename PixelFn>
void forEachPixel(TBitmap& bitmap, PixelFn fn)
{
    if (bitmap.PixelFormat() != TPixelFormat::pf32bit || bitmap.Empty())
        return;
    uint8_t* top = bitmap.ScanLine(0);
    const std::ptrdiff_t step = bitmap.RowStride();
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = top + y * step;
        for (int x = 0; x < bitmap.Width(); ++x, p += 4)
            fn(p);
    }
}

} // namespace

// One non-zero alpha byte ends the scan and leaves the bitmap as it is.
bool OpaqueIfAlphaUnused(TBitmap& bitmap)
{
    if (bitmap.PixelFormat() != TPixelFormat::pf32bit || bitmap.Empty())
        return false;
    const uint8_t* top = bitmap.ConstScanLine(0);
    const std::ptrdiff_t step = bitmap.RowStride();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = top + y * step;
        for (int x = 0; x < bitmap.Width(); ++x)
            if (row[4 * x + 3])
                return false;
    }
    MakeOpaque(bitmap);
    return true;
}

void MakeOpaque(TBitmap& bitmap)
{
    forEachPixel(bitmap, [](uint8_t* p) { p[3] = 255; });
}

void Unpremultiply(TBitmap& bitmap)
{
    forEachPixel(bitmap, [](uint8_t* p) {
        const int a = p[3];
        if (a == 255)
            return;
        // Colour 64 at alpha 128 becomes 64 * 255 / 128 = 127. A colour above its alpha would pass
        // 255 and is capped. Alpha 0 gives black, which also avoids the division by zero.
        for (int c = 0; c < 3; ++c)
            p[c] = a == 0 ? 0 : uint8_t(std::min(255, p[c] * 255 / a));
    });
}
