// SPDX-License-Identifier: MIT
#include "platform/codecs/read/SgiReader.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"
#include "platform/codecs/FileAlpha.h"

namespace {

// Decodes pictures stored as separate channel planes, bottom row first, either verbatim or
// run-length coded. LoadSgi validates the 512-byte header, then checks the pixel data size or the
// row tables against the file before it allocates the bitmap. Each channel row is then reduced to
// 8 bits, by unpackRleRow when it is coded, and spread into the interleaved pixels of the bitmap.
// Pictures with one channel become grey, with three pf24bit, and with two or four pf32bit.
constexpr const char* kKind = "SGI";
constexpr std::size_t kHeaderSize = 512;
constexpr uint16_t kMagic = 474;

// Unpacks one run-length coded row of one channel into 8-bit samples
// (16-bit samples keep their high byte). Counts that run past the row are
// cut off; a row that ends early is an error.
template <int Bytes>
void unpackRleRow(const uint8_t* p, const uint8_t* end, uint8_t* out, int width)
{
    // Fetches one unit of Bytes bytes, high byte first. Control codes have the same width as
    // samples, so in 16-bit rows a code takes two bytes too.
    auto next = [&]() -> unsigned {
        if (end - p < Bytes)
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "a coded row ends early"));
        const unsigned v = Bytes == 1 ? p[0] : unsigned((p[0] << 8) | p[1]);
        p += Bytes;
        return v;
    };
    int x = 0;
    while (x < width) {
        const unsigned code = next();
        // The low seven bits are the count and bit 7 selects the kind of run. In an 8-bit row 0x83
        // copies the next three samples, while 0x05 repeats the next sample five times. A count of
        // zero ends the row.
        int count = int(code & 0x7F);
        if (count == 0)
            break;
        // Keeps both kinds of run inside out: at x = 8 in a row of 10, a count of 5 becomes 2.
        count = std::min(count, width - x);
        if (code & 0x80) {
            // The count may still reach past the row; the excess is never read.
            if (end - p < std::ptrdiff_t(count) * Bytes)
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "a coded row ends early"));
            if (Bytes == 1) {
                std::memcpy(out + x, p, std::size_t(count));
            } else {
                for (int i = 0; i < count; ++i)
                    out[x + i] = p[2 * i]; // the high byte
            }
            p += std::ptrdiff_t(count) * Bytes;
            x += count;
        } else {
            const unsigned v = next();
            std::memset(out + x, int(Bytes == 1 ? v : v >> 8), std::size_t(count));
            x += count;
        }
    }
    // Reached with x below width when a zero count came too soon; without this check the rest of
    // out would keep whatever it held before.
    if (x < width)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "a coded row is shorter than the picture"));
}

} // namespace

std::unique_ptr<TGraphic> LoadSgi(ByteView data, const QString&)
{
    // The size test must come first, since reading the magic number needs two bytes.
    if (data.size() < 2 || ReadU16BE(data.data()) != kMagic)
        throw Exception(QCoreApplication::translate("SgiReader", "Not an SGI image"));
    if (data.size() < kHeaderSize)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the header is incomplete"));
    const uint8_t* hd = data.data();
    // Storage 0 means verbatim rows and 1 run-length coded ones; bpc is the number of bytes per
    // sample.
    const int storage = hd[2];
    const int bpc = hd[3];
    const int dimension = ReadU16BE(hd + 4);
    const int width = ReadU16BE(hd + 6);
    int height = ReadU16BE(hd + 8);
    int channels = ReadU16BE(hd + 10);
    const uint32_t colourMap = ReadU32BE(hd + 104);
    if (storage > 1 || (bpc != 1 && bpc != 2) || dimension < 1 || dimension > 3)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the header is invalid"));
    if (colourMap == 3)
        throw Exception(QCoreApplication::translate("SgiReader", "This SGI file holds a colour map, not a picture"));
    // The dimension overrides the size fields: one dimension means a single row, and fewer than
    // three a single channel. This precedes the zero check, so an ignored field may hold zero.
    if (dimension == 1)
        height = 1;
    if (dimension < 3)
        channels = 1;
    if (width == 0 || height == 0 || channels == 0)
        throw Exception(QCoreApplication::translate("SgiReader", "The SGI file holds no image"));
    CheckPictureSize(width, height, 32);

    // Channels beyond red, green, blue and alpha are not shown.
    const int used = std::min(channels, 4);
    // Counts the rows of all channels, including those not shown, because the table of lengths
    // starts right after the offsets of every one of them.
    const std::size_t rowCount = std::size_t(height) * std::size_t(channels);
    std::vector<uint32_t> starts, lengths;
    if (storage == 0) {
        const uint64_t need = uint64_t(width) * rowCount * uint64_t(bpc);
        if (data.size() - kHeaderSize < need)
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));
    } else {
        // Two tables of row offsets and lengths; every entry must lie inside the file.
        if ((data.size() - kHeaderSize) / 8 < rowCount)
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the row tables are incomplete"));
        starts.resize(rowCount);
        lengths.resize(rowCount);
        const uint8_t* t = hd + kHeaderSize;
        for (std::size_t i = 0; i < rowCount; ++i) {
            starts[i] = ReadU32BE(t + 4 * i);
            lengths[i] = ReadU32BE(t + 4 * (rowCount + i));
            // The order matters: the offset is known to be within the file before it is subtracted
            // from the size, so the unsigned subtraction cannot wrap around.
            if (starts[i] < kHeaderSize || starts[i] > data.size() || lengths[i] > data.size() - starts[i])
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "a row offset points outside the file"));
        }
    }

    const TPixelFormat format = used == 1   ? TPixelFormat::pf8bit
                                : used == 3 ? TPixelFormat::pf24bit
                                            : TPixelFormat::pf32bit;
    auto bitmap = std::make_unique<TBitmap>();
    if (format == TPixelFormat::pf8bit)
        bitmap->SetPalette(GreyPalette());
    bitmap->Allocate(width, height, format);
    uint8_t* top = bitmap->ScanLine(0);
    const std::ptrdiff_t stride = bitmap->RowStride();
    const int outBpp = BitsPerPixel(format) / 8;

    // Where each channel goes in a B, G, R(, A) pixel.
    int place[4] = {0, 0, 0, 0};
    // Two channels are grey and alpha: grey goes to the blue byte first and is copied to the other
    // colours later.
    if (used == 2) {
        place[0] = 0;
        place[1] = 3;
    } else if (used >= 3) {
        place[0] = 2;
        place[1] = 1;
        place[2] = 0;
        place[3] = 3;
    }

    std::vector<uint8_t> samples(static_cast<std::size_t>(width));
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        // The first row in the file is the bottom of the picture, so with 100 rows file row 0 goes
        // to bitmap row 99.
        uint8_t* dst = top + stride * (height - 1 - fileRow);
        for (int c = 0; c < used; ++c) {
            // All rows of one channel come before the next channel: with a height of 100, row 5 of
            // channel 2 has index 205.
            const std::size_t index = std::size_t(c) * std::size_t(height) + std::size_t(fileRow);
            // A grey row already has the layout of the bitmap and is decoded in place; other
            // channels go through samples to be interleaved.
            uint8_t* out = used == 1 ? dst : samples.data();
            if (storage == 0) {
                const uint8_t* src = hd + kHeaderSize + index * std::size_t(width) * bpc;
                if (bpc == 1)
                    std::memcpy(out, src, std::size_t(width));
                else
                    for (int x = 0; x < width; ++x)
                        out[x] = src[2 * x];
            } else {
                // The tables were checked above, so src and end lie within the file, and
                // unpackRleRow stays between them.
                const uint8_t* src = hd + starts[index];
                const uint8_t* end = src + lengths[index];
                if (bpc == 1)
                    unpackRleRow<1>(src, end, out, width);
                else
                    unpackRleRow<2>(src, end, out, width);
            }
            if (used == 1)
                continue;
            // Writes one byte in each pixel, outBpp bytes apart, leaving the bytes of the other
            // channels alone.
            uint8_t* o = dst + place[c];
            for (int x = 0; x < width; ++x, o += outBpp)
                *o = samples[std::size_t(x)];
            if (used == 2 && c == 0) {
                // Grey goes to blue, green and red alike.
                uint8_t* q = dst;
                // Runs once the grey row is in the blue bytes; byte 3 is left for the alpha
                // channel, which follows at c = 1.
                for (int x = 0; x < width; ++x, q += outBpp)
                    q[1] = q[2] = q[0];
            }
        }
    }
    // SGI files cannot say whether their alpha is meant: all zero is not.
    OpaqueIfAlphaUnused(*bitmap);
    return bitmap;
}
