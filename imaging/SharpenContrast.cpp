// SPDX-License-Identifier: MIT
#include "SharpenContrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QCoreApplication>

#include "Vectorise.h"
#include "platform/Parallel.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MERVANE_HAVE_VBMI_LOOPS 1
#endif

namespace {

// Works in place; the table needs 256 entries, one for every possible byte value.
void mapBytesPlain(uint8_t* bytes, std::size_t count, const uint8_t* table)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = table[bytes[i]];
}

#ifdef MERVANE_HAVE_VBMI_LOOPS

// Lets the compiler use these instructions in the marked functions only, so they may be called
// only after haveVbmi has confirmed the processor.
#define MERVANE_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Two 128-entry lookups (vpermi2b; bit 6 of a byte picks the half of
// each), and bit 7 picks between their results.
MERVANE_VBMI inline __m512i mapVbmi(__m512i v, const __m512i (&t)[4])
{
    // For byte 200 the low seven bits are 72: bit 6 picks t[3] and the remaining 8 its entry,
    // table[192 + 8]. Bit 7 is set, so the blend takes this high result.
    const __m512i low = _mm512_permutex2var_epi8(t[0], v, t[1]);
    const __m512i high = _mm512_permutex2var_epi8(t[2], v, t[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// 64 bytes a step; the rest under a mask, so no byte past the end is touched.
MERVANE_VBMI void mapBytesVbmi(uint8_t* bytes, std::size_t count, const uint8_t* table)
{
    const __m512i t[4] = {_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64), _mm512_loadu_si512(table + 128),
                          _mm512_loadu_si512(table + 192)};
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64)
        _mm512_storeu_si512(bytes + i, mapVbmi(_mm512_loadu_si512(bytes + i), t));
    if (i < count) {
        // Between 1 and 63 bytes remain here, so the shift stays in range; 5 bytes give the mask
        // 11111 in binary.
        const __mmask64 rest = (uint64_t(1) << (count - i)) - 1;
        _mm512_mask_storeu_epi8(bytes + i, rest, mapVbmi(_mm512_maskz_loadu_epi8(rest, bytes + i), t));
    }
}

bool haveVbmi()
{
    static const bool have = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return have;
}

#endif

// Every byte through the table.
void mapBytes(uint8_t* bytes, std::size_t count, const uint8_t* table)
{
#ifdef MERVANE_HAVE_VBMI_LOOPS
    if (FastestVectorLoops() && haveVbmi())
        return mapBytesVbmi(bytes, count, table);
#endif
    mapBytesPlain(bytes, count, table);
}

// One row of the sharpened interior: bytes [3, 3 * (width - 1)) of the row,
// from the row above, the row itself and the row below.
MERVANE_VECTOR_CLONES void sharpenRow(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out,
                                    int width, uint32_t k, uint32_t l)
{
    // The first and last pixels lack a neighbour on one side, so the loop leaves them to the
    // caller.
    const int begin = 3;
    const int end = 3 * (width - 1);
    const uint8_t* left = mid - 3;
    const uint8_t* right = mid + 3;
    for (int i = begin; i < end; ++i) {
        // The sum includes the centre, so its net weight is alpha - q and all five add up to alpha
        // - 5q = 1, leaving flat areas unchanged. With alpha 2, a centre of 100 among neighbours
        // of 50 gives 200 - 60 = 140.
        const uint32_t sum = uint32_t(mid[i]) + left[i] + right[i] + up[i] + down[i];
        // Adding 32767 rounds to nearest, with an exact half going down. Since alpha is below 6,
        // the products stay within 32 bits.
        const int32_t a = int32_t((mid[i] * l + 32767) >> 16);
        const int32_t b = int32_t((k * sum + 32767) >> 16);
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
        throw Exception(QCoreApplication::translate("SharpenContrast", "Bitmap must be at least 3x3"));
    // Written as a negated range so that NaN, which fails every comparison, is rejected too.
    if (!(alpha > 1.0f && alpha < 6.0f))
        throw Exception(QCoreApplication::translate("SharpenContrast", "Alpha must be >1 and <6"));

    // Centre weight alpha, each of the four neighbours -(alpha - 1) / 5, in
    // 16-bit fixed point; rint rounds a half to the even integer.
    const float q = (alpha - 1.0f) / 5.0f;
    const uint32_t k = uint32_t(std::rint(double(q) * 65536.0));
    const uint32_t l = uint32_t(std::rint(double(alpha) * 65536.0));

    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    // The result needs its own bitmap: sharpening in place would feed changed pixels into their
    // neighbours, and bands on other threads read across their borders.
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
            // The top and bottom rows have no row above or below, so they are copied unchanged.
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
        // Values move away from 127 in proportion to their distance from it. Amount 50 gives f =
        // 127, so 200 becomes 200 + 73 * 127 / 255 = 236 and 50 becomes 12; amount -100 turns
        // every value into 127.
        const int64_t moved = v > 127 ? v + (v - 127) * f / 255 : v - (127 - v) * f / 255;
        // Limiting to -1..256 first keeps the narrowing to int from wrapping, while out-of-range
        // values stay recognisable to ClampByte.
        table[std::size_t(v)] = ClampByte(int(std::clamp<int64_t>(moved, -1, 256)));
    }

    // The rows are mapped byte by byte, so the pixels must be plain 24-bit channels before the
    // table is applied.
    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    if (bitmap->Empty())
        return;
    uint8_t* row0 = bitmap->ScanLine(0);
    const std::ptrdiff_t stride = bitmap->RowStride();
    // Counts pixel bytes only, so any padding at the end of a row is left alone.
    const std::size_t rowBytes = std::size_t(bitmap->Width()) * 3;
    ParallelRows(bitmap->Height(), rowBytes, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            mapBytes(row0 + stride * y, rowBytes, table.data());
    });
}
