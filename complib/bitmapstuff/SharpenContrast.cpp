/*
 * Sharpens a bitmap or changes its contrast in place, working on 24-bit pixels with the rows
 * shared out by ParallelRows. Sharpening reads the neighbours of each pixel, so it writes to a
 * second bitmap and assigns that back at the end. Contrast treats each byte on its own through a
 * lookup table and can overwrite the rows directly.
 */
#include "SharpenContrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Vectorise.h"
#include "platform/Parallel.h"

namespace {

// One row of the sharpened interior: bytes [3, 3 * (width - 1)) of the row,
// from the row above, the row itself and the row below.
MERVANE_AVX2_CLONES void sharpenRow(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out,
                                    int width, uint32_t k, uint32_t l)
{
    const int begin = 3;
    const int end = 3 * (width - 1);
    const uint8_t* left = mid - 3;
    const uint8_t* right = mid + 3;
    for (int i = begin; i < end; ++i) {
        // The sum includes the centre, so its net weight is alpha - q and all five weights add up
        // to one. With alpha 2, k is 13107 and l is 131072: a flat area of 100 gives a = 200, b =
        // 100 and stays 100.
        const uint32_t sum = uint32_t(mid[i]) + left[i] + right[i] + up[i] + down[i];
        const int32_t a = int32_t((mid[i] * l + 32767) >> 16);
        const int32_t b = int32_t((k * sum + 32767) >> 16);
        // The difference can leave the byte range: with alpha 2, a centre of 0 among neighbours of
        // 255 gives 0 - 204.
        out[i] = ClampByte(a - b);
    }
}

} // namespace

void SharpenBitmap(TBitmap* bitmap, float alpha)
{
    if (!bitmap)
        return;
    const int w = bitmap->Width();
    const int h = bitmap->Height();
    if (w <= 2 || h <= 2)
        throw Exception("Bitmap must be at least 3x3");
    // Written as a negation so that NaN, which fails both comparisons, is rejected too.
    if (!(alpha > 1.0f && alpha < 6.0f))
        throw Exception("Alpha must be >1 and <6");

    // Centre weight alpha, each of the four neighbours -(alpha - 1) / 5, in
    // 16-bit fixed point; rint rounds a half to the even integer.
    const float q = (alpha - 1.0f) / 5.0f;
    const uint32_t k = uint32_t(std::rint(double(q) * 65536.0));
    const uint32_t l = uint32_t(std::rint(double(alpha) * 65536.0));

    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    TBitmap sharpened;
    sharpened.Allocate(w, h, TPixelFormat::pf24bit);

    const uint8_t* src0 = bitmap->ConstScanLine(0);
    const std::ptrdiff_t srcStride = bitmap->RowStride();
    uint8_t* dst0 = sharpened.ScanLine(0);
    const std::ptrdiff_t dstStride = sharpened.RowStride();
    const std::size_t rowBytes = std::size_t(w) * 3;
    const std::size_t padding = sharpened.ByteStride() - rowBytes;

    ParallelRows(h, rowBytes, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uint8_t* mid = src0 + srcStride * y;
            uint8_t* out = dst0 + dstStride * y;
            // Edge pixels lack a neighbour on some side, so the outer rows and the first and last
            // pixel of each other row are copied unchanged.
            if (y == 0 || y == h - 1) {
                std::memcpy(out, mid, rowBytes);
            } else {
                std::memcpy(out, mid, 3);
                sharpenRow(mid - srcStride, mid, mid + srcStride, out, w, k, l);
                std::memcpy(out + rowBytes - 3, mid + rowBytes - 3, 3);
            }
            if (padding)
                std::memset(out + rowBytes, 0, padding);
        }
    });
    bitmap->Assign(sharpened);
}

void ContrastBitmap(TBitmap* bitmap, int amount)
{
    if (!bitmap)
        return;
    // 64 bits: a large amount must saturate, not overflow.
    const int64_t f = int64_t(std::trunc(static_cast<long double>(amount) / 100 * 255));
    std::array<uint8_t, 256> table;
    for (int64_t v = 0; v < 256; ++v) {
        // Values move away from 127, or towards it for a negative amount. With amount 50, f is
        // 127, so 200 becomes 236 and 50 becomes 12; with amount -100 every value becomes 127.
        const int64_t moved = v > 127 ? v + (v - 127) * f / 255 : v - (127 - v) * f / 255;
        // Clamping in 64 bits first keeps the narrowing to int from wrapping; -1 and 256 still
        // count as out of range.
        table[std::size_t(v)] = ClampByte(int(std::clamp<int64_t>(moved, -1, 256)));
    }

    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    if (bitmap->Empty())
        return;
    uint8_t* row0 = bitmap->ScanLine(0);
    const std::ptrdiff_t stride = bitmap->RowStride();
    const std::size_t rowBytes = std::size_t(bitmap->Width()) * 3;
    ParallelRows(bitmap->Height(), rowBytes, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uint8_t* row = row0 + stride * y;
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = table[row[i]];
        }
    });
}
