// SPDX-License-Identifier: MIT
#include "Rotate.h"

#include <algorithm>
#include <cstring>

#include "platform/Parallel.h"

namespace {

// Square tiles keep both the rows read and the rows written in the first
// level cache; 64 pixels make 64 rows of 192 bytes on each side.
constexpr int kTile = 64;

enum class Turn { Right, Left };

// Writes target rows [rowBegin, rowEnd). Target row r is source column
// x = r (right turn) or x = W - 1 - r (left turn); target column c is
// source row y = H - 1 - c (right) or y = c (left).
void turnRows(const TBitmap& source, TBitmap& target, Turn turn, int rowBegin, int rowEnd)
{
    const int srcW = source.Width();
    const int srcH = source.Height();
    const uint8_t* src0 = source.ConstScanLine(0);
    const std::ptrdiff_t srcStride = source.RowStride();
    uint8_t* dst0 = target.ScanLine(0);
    const std::ptrdiff_t dstStride = target.RowStride();
    const int dstW = srcH;
    const std::size_t padding = target.ByteStride() - std::size_t(dstW) * 3;

    for (int r0 = rowBegin; r0 < rowEnd; r0 += kTile) {
        const int r1 = std::min(r0 + kTile, rowEnd);
        for (int c0 = 0; c0 < dstW; c0 += kTile) {
            const int c1 = std::min(c0 + kTile, dstW);
            for (int r = r0; r < r1; ++r) {
                uint8_t* d = dst0 + dstStride * r + 3 * c0;
                const int x = turn == Turn::Right ? r : srcW - 1 - r;
                // Walk the source column that feeds this target row.
                const int y0 = turn == Turn::Right ? srcH - 1 - c0 : c0;
                const std::ptrdiff_t step = turn == Turn::Right ? -srcStride : srcStride;
                const uint8_t* s = src0 + srcStride * y0 + 3 * x;
                // Four bytes at a time where both the byte after the source
                // pixel and the one after the target pixel are still in
                // their rows; the fourth byte written is overwritten next.
                const int wideEnd = x < srcW - 1 ? std::min(c1, dstW - 1) : c0;
                int c = c0;
                for (; c < wideEnd; ++c, d += 3, s += step) {
                    uint32_t pixel;
                    std::memcpy(&pixel, s, 4);
                    std::memcpy(d, &pixel, 4);
                }
                for (; c < c1; ++c, d += 3, s += step) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                }
            }
        }
        if (padding)
            for (int r = r0; r < r1; ++r)
                std::memset(dst0 + dstStride * r + 3 * dstW, 0, padding);
    }
}

std::unique_ptr<TBitmap> turnBitmap(TBitmap* bitmap, Turn turn)
{
    if (!bitmap)
        return nullptr;
    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    auto result = std::make_unique<TBitmap>();
    if (turn == Turn::Right)
        result->SetTransparent(bitmap->Transparent());
    result->Allocate(bitmap->Height(), bitmap->Width(), TPixelFormat::pf24bit);
    if (!result->Empty())
        ParallelRows(result->Height(), result->ByteStride(),
                     [&](int begin, int end) { turnRows(*bitmap, *result, turn, begin, end); });
    return result;
}

} // namespace

std::unique_ptr<TBitmap> RotateRight90(TBitmap* bitmap) { return turnBitmap(bitmap, Turn::Right); }

std::unique_ptr<TBitmap> RotateLeft90(TBitmap* bitmap) { return turnBitmap(bitmap, Turn::Left); }
