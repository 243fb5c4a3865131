// SPDX-License-Identifier: MIT
#include "platform/codecs/read/PnmReader.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"

namespace {

// Decodes a picture made of a short ASCII header followed by samples that are either ASCII numbers
// or packed bytes. LoadPnm picks the variant from the second byte, then reads the header through
// PnmScanner, which keeps one forward-moving position. Plain files go on pulling samples from that
// scanner, while raw files take its position once and step through memory row by row. Sizes are
// checked before the bitmap is allocated, and samples other than bitmap bits are brought to 8
// bits, mostly through a lookup table.
constexpr const char* kKind = "PNM";

bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A forward cursor over bytes owned by the caller, so the ByteView must outlive it. Each read
// checks against end_ before it dereferences p_.
class PnmScanner {
public:
    explicit PnmScanner(ByteView data) : p_(data.data()), end_(data.data() + data.size()) {}

    // Skips white space and comments (from '#' to the end of the line).
    void SkipSpace()
    {
        while (p_ < end_) {
            if (*p_ == '#') {
                while (p_ < end_ && *p_ != '\n' && *p_ != '\r')
                    ++p_;
            } else if (isSpace(*p_)) {
                ++p_;
            } else {
                break;
            }
        }
    }

    // A decimal header number; large values are kept so the size check can name them.
    int64_t HeaderNumber()
    {
        // Because comments are skipped here too, a '#' line may stand between any two header
        // numbers.
        SkipSpace();
        if (p_ >= end_ || *p_ < '0' || *p_ > '9')
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the header is invalid"));
        int64_t v = 0;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
            v = v * 10 + (*p_++ - '0');
            // The cap of 2^40 is tested after each digit, so the multiplication by 10 cannot
            // overflow int64_t however many digits follow.
            if (v > (int64_t(1) << 40))
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the header is invalid"));
        }
        return v;
    }

    // One plain sample; values above the maximum are clamped by the caller.
    unsigned Sample()
    {
        SkipSpace();
        if (p_ >= end_ || *p_ < '0' || *p_ > '9')
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));
        unsigned v = 0;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
            // Once the value reaches 1000000 further digits are consumed but not added. This
            // prevents overflow, and the result stays far above 65535, so it still clamps to the
            // maximum.
            if (v < 1000000)
                v = v * 10 + unsigned(*p_ - '0');
            ++p_;
        }
        return v;
    }

    // A plain bitmap digit; digits need not be separated.
    unsigned Bit()
    {
        SkipSpace();
        if (p_ >= end_ || (*p_ != '0' && *p_ != '1'))
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));
        // Takes one character per call, so "101" yields three samples, unlike Sample(), which
        // would read it as one hundred and one.
        return unsigned(*p_++ - '0');
    }

    // Exactly one white-space byte ends the header of a raw file.
    void EndOfHeader()
    {
        // Skipping more than one byte would be wrong here: the first pixel byte may itself have
        // the value of a space or line feed.
        if (p_ >= end_ || !isSpace(*p_))
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the header is invalid"));
        ++p_;
    }

    const uint8_t* Position() const { return p_; }
    std::size_t Remaining() const { return std::size_t(end_ - p_); }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

} // namespace

std::unique_ptr<TGraphic> LoadPnm(ByteView data, const QString&)
{
    if (data.size() < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6')
        throw Exception(QCoreApplication::translate("PnmReader", "Not a PNM image"));
    // Kinds 1 to 3 are plain and 4 to 6 raw, in the same order of types. For example '5' gives
    // kind 5, not plain, and type (5 - 1) % 3 = 1, a raw grey map.
    const int kind = data[1] - '0';
    const bool plain = kind <= 3;
    const int type = (kind - 1) % 3; // 0 bitmap, 1 grey map, 2 pixel map

    PnmScanner in(data.subspan(2));
    const int64_t width = in.HeaderNumber();
    const int64_t height = in.HeaderNumber();
    // Bitmaps have no maximum in their header; reading one would swallow the first pixel digits.
    const int64_t maxval = type == 0 ? 1 : in.HeaderNumber();
    if (width == 0 || height == 0)
        throw Exception(QCoreApplication::translate("PnmReader", "The PNM file holds no image"));
    // The lower bound also keeps the division by maxval below from dividing by zero.
    if (maxval < 1 || maxval > 65535)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the maximum sample value is invalid"));
    // Must come before the narrowing to int, as header numbers can be as large as 2^40.
    CheckPictureSize(width, height, 24);
    if (!plain)
        in.EndOfHeader();

    const int w = int(width), h = int(height);
    const int channels = type == 2 ? 3 : 1;
    const int sampleBytes = maxval > 255 ? 2 : 1;
    const uint64_t samples = uint64_t(width) * uint64_t(height) * uint64_t(channels);
    // Raw bitmap rows are padded to whole bytes: a width of 10 takes 2 bytes. The zero check on
    // the width keeps this above 0, so it can serve as a divisor.
    const std::size_t rawRowBytes = type == 0 ? std::size_t((w + 7) / 8) : std::size_t(w) * channels * sampleBytes;
    // Plain samples need at least one character each.
    if (plain ? in.Remaining() < samples : in.Remaining() / rawRowBytes < std::size_t(h))
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));

    // Every possible sample value mapped to 0..255 once; values above the
    // maximum count as the maximum.
    std::vector<uint8_t> scale(65536, 255);
    // Adding maxval / 2 rounds to nearest: with a maximum of 4, sample 1 becomes (255 + 2) / 4 =
    // 64.
    for (int64_t v = 0; v <= maxval; ++v)
        scale[std::size_t(v)] = uint8_t((v * 255 + maxval / 2) / maxval);

    auto bitmap = std::make_unique<TBitmap>();
    const TPixelFormat format = type == 0 ? TPixelFormat::pf1bit : type == 1 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    if (type == 0)
        bitmap->SetPalette({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // 1 is black
    else if (type == 1)
        bitmap->SetPalette(GreyPalette());
    bitmap->Allocate(w, h, format);
    uint8_t* row = bitmap->ScanLine(0);
    const std::ptrdiff_t stride = bitmap->RowStride();
    const uint8_t* src = in.Position();
    const int rowSamples = w * channels;

    for (int y = 0; y < h; ++y, row += stride) {
        if (type == 0) {
            if (plain) {
                // The bits are ORed in below, so the row has to start out as zeros. The leftmost
                // pixel goes to the top bit: x = 9 sets bit 6 of byte 1.
                std::memset(row, 0, std::size_t((w + 7) / 8));
                for (int x = 0; x < w; ++x)
                    row[x >> 3] |= uint8_t(in.Bit() << (7 - (x & 7)));
            } else {
                std::memcpy(row, src, rawRowBytes);
                src += rawRowBytes;
            }
            // The raw branch has already advanced src, and the loop header still moves row on.
            continue;
        }
        // Samples arrive red, green, blue; the bitmap stores blue first.
        const uint8_t* lut = scale.data();
        if (plain) {
            for (int i = 0; i < rowSamples; i += channels)
                for (int c = 0; c < channels; ++c)
                    row[i + channels - 1 - c] = lut[std::min(in.Sample(), 65535u)];
        } else if (maxval == 255 && channels == 1) {
            // With a maximum of 255 the table maps each value to itself, so the bytes can be
            // copied without it.
            std::memcpy(row, src, std::size_t(w));
        } else if (maxval == 255) {
            for (int x = 0; x < w; ++x) {
                row[3 * x] = src[3 * x + 2];
                row[3 * x + 1] = src[3 * x + 1];
                row[3 * x + 2] = src[3 * x];
            }
        } else if (sampleBytes == 1 && channels == 1) {
            for (int x = 0; x < w; ++x)
                row[x] = lut[src[x]];
        } else if (sampleBytes == 1) {
            for (int x = 0; x < w; ++x) {
                row[3 * x] = lut[src[3 * x + 2]];
                row[3 * x + 1] = lut[src[3 * x + 1]];
                row[3 * x + 2] = lut[src[3 * x]];
            }
        } else {
            // Two-byte samples have the high byte first. The index formula reverses the channels
            // of a pixel, red (c = 0) landing at i + 2, and comes down to i for grey.
            for (int i = 0; i < rowSamples; i += channels)
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* s = src + 2 * (i + c);
                    row[i + channels - 1 - c] = lut[(s[0] << 8) | s[1]];
                }
        }
        if (!plain)
            src += rawRowBytes;
    }
    return bitmap;
}
