// SPDX-License-Identifier: MIT
#include "platform/Orientation.h"

#include <algorithm>
#include <cstring>

#include "platform/Parallel.h"

namespace {

// Square tiles keep the rows read and the rows written in the first-level
// cache when a turn walks the source by columns.
constexpr int kTile = 64;

// Where target pixel (X, Y) comes from: origin + X * colStep + Y * rowStep,
// as byte offsets into the source.
struct Walk {
    // Signed, because mirrored orientations step backwards through the source.
    std::ptrdiff_t origin, colStep, rowStep;
};

// Puts the header's x and y formulas into byte offsets: the constant parts make the origin, the
// factor of X the colStep, the factor of Y the rowStep. For orientation 6 of a 3 x 2 picture,
// target (1, 2) reads row - row + 2 * px, which is stored pixel (2, 0).
Walk walkFor(const TBitmap& s, int orientation, int bytes)
{
    const std::ptrdiff_t px = bytes, row = s.RowStride();
    const std::ptrdiff_t right = std::ptrdiff_t(s.Width() - 1) * px, bottom = std::ptrdiff_t(s.Height() - 1) * row;
    switch (orientation) {
    case 2: return {right, -px, row};
    case 3: return {right + bottom, -px, -row};
    case 4: return {bottom, px, -row};
    case 5: return {0, row, px};
    case 6: return {bottom, -row, px};
    case 7: return {right + bottom, -row, -px};
    case 8: return {right, row, -px};
    default: return {0, px, row};
    }
}

// Used for orientations 5 to 8, where one step along a target row moves a whole source row. Bytes
// is a template argument so that each pixel copy has a fixed size.
template <int Bytes>
void orientRows(const TBitmap& source, TBitmap& target, const Walk& w, int rowBegin, int rowEnd)
{
    const uint8_t* src = source.ConstScanLine(0);
    uint8_t* dst0 = target.ScanLine(0);
    const std::ptrdiff_t dstStride = target.RowStride();
    const int width = target.Width();
    const std::size_t used = std::size_t(width) * Bytes;
    for (int r0 = rowBegin; r0 < rowEnd; r0 += kTile) {
        const int r1 = std::min(r0 + kTile, rowEnd);
        // A width of 150 gives column tiles 0-63, 64-127 and 128-149; the last one is cut short by
        // the min.
        for (int c0 = 0; c0 < width; c0 += kTile) {
            const int c1 = std::min(c0 + kTile, width);
            for (int r = r0; r < r1; ++r) {
                uint8_t* d = dst0 + dstStride * r + std::ptrdiff_t(c0) * Bytes;
                // Worked out afresh from r and c0, so no tile or band depends on where another
                // stopped.
                const uint8_t* s = src + w.origin + w.rowStep * r + w.colStep * c0;
                for (int c = c0; c < c1; ++c, d += Bytes, s += w.colStep)
                    std::memcpy(d, s, Bytes);
            }
        }
        // Padding bytes stay defined, so equal pictures stay equal byte for byte.
        if (target.ByteStride() > used)
            for (int r = r0; r < r1; ++r)
                std::memset(dst0 + dstStride * r + used, 0, target.ByteStride() - used);
    }
}

// Orientations 2 to 4 keep every row a row: a row copied whole, or walked
// backwards pixel by pixel.
template <int Bytes>
void mirrorRows(const TBitmap& source, TBitmap& target, const Walk& w, int rowBegin, int rowEnd)
{
    const uint8_t* src = source.ConstScanLine(0);
    uint8_t* dst0 = target.ScanLine(0);
    const std::ptrdiff_t dstStride = target.RowStride();
    const int width = target.Width();
    const std::size_t used = std::size_t(width) * Bytes;
    for (int r = rowBegin; r < rowEnd; ++r) {
        uint8_t* d = dst0 + dstStride * r;
        const uint8_t* s = src + w.origin + w.rowStep * r;
        // Of the orientations that come here only 4 steps forwards; 2 and 3 start at the row's
        // last pixel.
        if (w.colStep > 0) {
            std::memcpy(d, s, used);
        } else {
            // Pixels run backwards but the bytes within each keep their order, so channels are not
            // swapped.
            for (int c = 0; c < width; ++c, d += Bytes, s -= Bytes)
                for (int b = 0; b < Bytes; ++b)
                    d[b] = s[b];
            // The loop left d at the end of the pixels; the padding fill below counts from the
            // row's start.
            d = dst0 + dstStride * r;
        }
        std::memset(d + used, 0, target.ByteStride() - used);
    }
}

template <int Bytes>
void orientBand(const TBitmap& source, TBitmap& target, const Walk& w, bool swap, int rowBegin, int rowEnd)
{
    if (swap)
        orientRows<Bytes>(source, target, w, rowBegin, rowEnd);
    else
        mirrorRows<Bytes>(source, target, w, rowBegin, rowEnd);
}

} // namespace

TBitmap Oriented(const TBitmap& stored, int orientation)
{
    // The empty check also keeps Width() - 1 and Height() - 1 in walkFor from going negative.
    if (orientation < 2 || orientation > 8 || stored.Empty())
        return stored;
    TBitmap source(stored);
    // A walk steps in whole bytes, so each pixel must fill at least one.
    if (BitsPerPixel(source.PixelFormat()) < 8)
        source.SetPixelFormat(TPixelFormat::pf8bit);
    const int bytes = BitsPerPixel(source.PixelFormat()) / 8;
    const bool swap = orientation >= 5;
    TBitmap out;
    out.SetPalette(source.Palette());
    out.Allocate(swap ? source.Height() : source.Width(), swap ? source.Width() : source.Height(),
                 source.PixelFormat());
    out.SetTransparent(source.Transparent());
    // Taken after the widening, which changes the pixel size and row stride the offsets are built
    // from.
    const Walk w = walkFor(source, orientation, bytes);
    // Bands share the source for reading and write separate target rows, so they need no lock.
    ParallelRows(out.Height(), out.ByteStride(), [&](int begin, int end) {
        switch (bytes) {
        case 1: orientBand<1>(source, out, w, swap, begin, end); break;
        case 2: orientBand<2>(source, out, w, swap, begin, end); break;
        case 3: orientBand<3>(source, out, w, swap, begin, end); break;
        default: orientBand<4>(source, out, w, swap, begin, end); break;
        }
    });
    return out;
}
