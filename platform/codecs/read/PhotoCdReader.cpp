// SPDX-License-Identifier: MIT
#include "platform/codecs/read/PhotoCdReader.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/codecs/ByteCursor.h"

namespace {

// Reads one picture of 768 x 512 pixels from a fixed place in the file and converts it from luma
// and chroma to blue, green and red bytes. LoadPhotoCd checks the signature and the length,
// decodes two rows at a time through the lookup tables of YccTables and then, unless the
// orientation is 0, copies the result pixel by pixel into a second, turned bitmap.
constexpr const char* kFamily = "Kodak Photo-CD";
constexpr std::size_t kSector = 2048;
constexpr std::size_t kInfoOffset = kSector;            // "PCD_IPI" image pack information
constexpr std::size_t kOrientationOffset = kSector + 1538;
constexpr std::size_t kBaseOffset = 96 * kSector;       // Base resolution planes
constexpr int kWidth = 768;
constexpr int kHeight = 512;
// Two luma rows, then one row of each chroma channel at half resolution.
constexpr std::size_t kRowPairBytes = 2 * kWidth + kWidth;

// PhotoYCC to RGB in fixed point (10 fractional bits):
// L = 1.3584 Y, C1 = 2.2179 (c1 - 156), C2 = 1.8215 (c2 - 137),
// R = L + C2, G = L - 0.194 C1 - 0.509 C2, B = L + C1.
struct YccTables {
    int luma[256];
    int redFromC2[256];
    int greenFromC1[256];
    int greenFromC2[256];
    int blueFromC1[256];

    YccTables()
    {
        constexpr double one = 1024.0;
        for (int i = 0; i < 256; ++i) {
            const double c1 = 2.2179 * (i - 156);
            const double c2 = 1.8215 * (i - 137);
            luma[i] = int(1.3584 * i * one + 0.5);
            // Conversion to int cuts toward zero, so the added half must have the sign of the
            // product to round to nearest. The green tables below test for the opposite sign
            // because their factors are negative.
            redFromC2[i] = int(c2 * one + (c2 < 0 ? -0.5 : 0.5));
            blueFromC1[i] = int(c1 * one + (c1 < 0 ? -0.5 : 0.5));
            greenFromC1[i] = int(-0.194 * c1 * one + (c1 > 0 ? -0.5 : 0.5));
            greenFromC2[i] = int(-0.509 * c2 * one + (c2 > 0 ? -0.5 : 0.5));
        }
    }
};

inline uint8_t clampShift(int v)
{
    // Adding 512, half of 1024, rounds to nearest. Luma 100 with neutral chroma (156 and 137) has
    // the table value 139100, and (139100 + 512) >> 10 gives 136. Luma 255 would come to 346,
    // hence the clamp.
    v = (v + 512) >> 10;
    return uint8_t(std::clamp(v, 0, 255));
}

} // namespace

std::unique_ptr<TGraphic> LoadPhotoCd(ByteView data, const QString&)
{
    if (data.size() < kInfoOffset + 7 || std::memcmp(data.data() + kInfoOffset, "PCD_IPI", 7) != 0)
        throw Exception(QCoreApplication::translate("PhotoCdReader", "Not a Kodak Photo-CD image"));
    // The picture ends at 196608 + 2304 * 256 = 786432 bytes. Passing this check also puts the
    // orientation byte, which lies far before that, within the data.
    if (data.size() < kBaseOffset + kRowPairBytes * (kHeight / 2))
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the Base picture is cut short"));
    // 0: upright; 1: turn a quarter left; 2: half turn; 3: a quarter right.
    const int orientation = data[kOrientationOffset] & 3;

    static const YccTables t;
    TBitmap upright;
    upright.Allocate(kWidth, kHeight, TPixelFormat::pf24bit);
    uint8_t* rows = upright.ScanLine(0);
    const std::ptrdiff_t stride = upright.RowStride();
    const uint8_t* pair = data.data() + kBaseOffset;
    for (int y = 0; y < kHeight; y += 2, pair += kRowPairBytes) {
        const uint8_t* c1 = pair + 2 * kWidth;
        const uint8_t* c2 = c1 + kWidth / 2;
        for (int r = 0; r < 2; ++r) {
            const uint8_t* luma = pair + r * kWidth;
            uint8_t* out = rows + (y + r) * stride;
            for (int x = 0; x < kWidth; ++x, out += 3) {
                const int l = t.luma[luma[x]];
                // Each chroma sample serves a block of 2 x 2 pixels: both rows of the pair use the
                // same c1 and c2, and x >> 1 takes 767 to 383, the last sample.
                const int a = c1[x >> 1];
                const int b = c2[x >> 1];
                out[0] = clampShift(l + t.blueFromC1[a]);
                out[1] = clampShift(l + t.greenFromC1[a] + t.greenFromC2[b]);
                out[2] = clampShift(l + t.redFromC2[b]);
            }
        }
    }
    if (orientation == 0)
        return std::make_unique<TBitmap>(std::move(upright));

    const bool quarter = orientation != 2;
    auto turned = std::make_unique<TBitmap>();
    turned->Allocate(quarter ? kHeight : kWidth, quarter ? kWidth : kHeight, TPixelFormat::pf24bit);
    const uint8_t* source = upright.ConstScanLine(0);
    const std::ptrdiff_t sourceStride = upright.RowStride();
    const auto at = [&](int x, int y) { return source + y * sourceStride + 3 * x; };
    uint8_t* line = turned->ScanLine(0);
    for (int y = 0; y < turned->Height(); ++y, line += turned->RowStride()) {
        uint8_t* out = line;
        for (int x = 0; x < turned->Width(); ++x, out += 3) {
            // Each output pixel looks up its source. For the left turn, output (0, 0) comes from
            // (767, 0), the top right corner of the stored picture; for the right turn it comes
            // from (0, 511), the bottom left.
            const uint8_t* in = orientation == 1   ? at(kWidth - 1 - y, x)          // a quarter to the left
                                : orientation == 3 ? at(y, kHeight - 1 - x)         // a quarter to the right
                                                   : at(kWidth - 1 - x, kHeight - 1 - y);
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    return turned;
}
