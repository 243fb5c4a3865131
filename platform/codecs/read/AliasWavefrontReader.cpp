// SPDX-License-Identifier: MIT
#include "platform/codecs/read/AliasWavefrontReader.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"

namespace {

// Turns run-length coded channel rows into a TBitmap. The header is checked first; a table with
// one 32-bit offset per row then leads to the row data. Each channel of a row is unpacked into its
// own buffer and brought to 8 bits, and the buffers are then interleaved into the bitmap line. Two
// cursors work on the same data, one stepping through the table and one jumping to the rows. The
// channel buffers are shared by all rows, so each row has to fill them completely before they are
// read.
constexpr const char* kFamily = "Alias/Wavefront";
constexpr CursorErrors kErrors = CursorErrors::DamagedFile(kFamily);
constexpr std::size_t kHeaderSize = 740;

// Once readHeader has returned it, the size is at least 1 x 1, there are 1 or 3 colour channels,
// and both depths lie between 1 and 16 bits; the code below relies on this.
struct Header {
    int width = 0;
    int height = 0;
    int colourChannels = 0;
    int matteChannels = 0;
    int colourBits = 8;
    int matteBits = 8;
};

Header readHeader(ByteView data)
{
    if (data.size() < kHeaderSize)
        throw Exception(QCoreApplication::translate("AliasWavefrontReader", "Not an Alias/Wavefront image"));
    ByteCursor in(data, kErrors);
    // The fields follow in file order: the window in bytes 8 to 15, the frame in 16 and 17, the
    // storage type at 18 and the channel counts at 20 and 22.
    in.Seek(8); // the active window: left, right, bottom, top
    const int left = in.I16BE();
    const int right = in.I16BE();
    const int bottom = in.I16BE();
    const int top = in.I16BE();
    in.Skip(2); // frame
    const int storage = in.I16BE();
    Header h;
    h.colourChannels = in.I16BE();
    h.matteChannels = in.I16BE();
    in.Seek(658);
    h.colourBits = in.I16BE();
    in.Skip(2); // matte type
    h.matteBits = in.I16BE();
    // Old files leave the depths at 0 and mean 8 bits.
    if (h.colourBits == 0)
        h.colourBits = 8;
    if (h.matteBits == 0)
        h.matteBits = 8;
    // Values that make no sense mean the file is not of this kind at all. Values that are possible
    // but not handled get past this test and are reported as unsupported below.
    if (right < left || top < bottom || h.colourChannels < 1 || h.colourChannels > 64 || h.matteChannels < 0 ||
        h.matteChannels > 64 || h.colourBits < 1 || h.colourBits > 32 || h.matteBits < 1 || h.matteBits > 32)
        throw Exception(QCoreApplication::translate("AliasWavefrontReader", "Not an Alias/Wavefront image"));
    if (storage != 0)
        Unsupported(kFamily, QCoreApplication::translate("AliasWavefrontReader", "storage type %1").arg(storage));
    // to8Bit joins two byte planes at most, so deeper samples cannot be read.
    if (h.colourBits > 16 || h.matteBits > 16)
        Unsupported(kFamily, QCoreApplication::translate("AliasWavefrontReader", "%1 bits per sample").arg(std::max(h.colourBits, h.matteBits)));
    if (h.colourChannels != 1 && h.colourChannels != 3)
        Unsupported(kFamily, QCoreApplication::translate("AliasWavefrontReader", "%1 colour channels").arg(h.colourChannels));
    // Both window edges are inclusive: left 0 and right 639 give a width of 640.
    h.width = right - left + 1;
    h.height = top - bottom + 1;
    // Checked before anything is allocated, at 32 bits per pixel, the deepest format the loader
    // chooses.
    CheckPictureSize(h.width, h.height, 32);
    return h;
}

// One channel of one row: a signed count n >= 0 repeats the next byte
// n + 1 times, n < 0 is followed by -n literal bytes. Samples wider than a
// byte are stored as planes: all high bytes of the row, then the low bytes.
void unpackChannel(ByteCursor& in, uint8_t* out, std::size_t outLen)
{
    const uint16_t length = in.U16BE();
    // The channel gets a cursor limited to its stated length, so a bad run cannot read into the
    // next channel. Taking the whole length also puts in at the next channel, even if the runs
    // leave bytes unused.
    ByteCursor run(in.Take(length), kErrors);
    std::size_t o = 0;
    while (o < outLen) {
        if (run.Remaining() == 0)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a compressed row is cut short"));
        // For example, the bytes 02 50 (hex) give three bytes of 50, while FD is -3 and copies the
        // next three bytes.
        const int n = int8_t(run.U8());
        if (n >= 0) {
            const uint8_t v = run.U8();
            // A run reaching past the end of the row is cut to fit, as are literal bytes below.
            const std::size_t put = std::min<std::size_t>(std::size_t(n) + 1, outLen - o);
            std::memset(out + o, v, put);
            o += put;
        } else {
            const ByteView bytes = run.Take(uint64_t(-n));
            const std::size_t put = std::min<std::size_t>(std::size_t(-n), outLen - o);
            std::memcpy(out + o, bytes.data(), put);
            o += put;
        }
    }
}

// Brings a row of samples of the given depth to 8 bits, in place.
void to8Bit(uint8_t* planes, int width, int bits, const std::vector<uint8_t>& scale)
{
    if (bits == 8)
        return;
    if (bits < 8) {
        // The sample sits in the low bits; the mask keeps the index below 2^bits whatever the
        // upper bits hold.
        for (int x = 0; x < width; ++x)
            planes[x] = scale[planes[x] & ((1 << bits) - 1)];
        return;
    }
    // The high byte comes from the first plane and the low byte from width bytes further on: at 10
    // bits, 03 and FF (hex) give index 1023. Working in place is possible because results only
    // overwrite high bytes already used.
    const int mask = (1 << bits) - 1;
    for (int x = 0; x < width; ++x)
        planes[x] = scale[((planes[x] << 8) | planes[width + x]) & mask];
}

} // namespace

std::unique_ptr<TGraphic> LoadAliasWavefront(ByteView data, const QString&)
{
    const Header h = readHeader(data);
    const int w = h.width;
    // Of several matte channels only the first is read; the seek at the start of each row passes
    // over the others.
    const bool matte = h.matteChannels > 0;
    const TPixelFormat format = h.colourChannels == 3 ? (matte ? TPixelFormat::pf32bit : TPixelFormat::pf24bit)
                                                      : (matte ? TPixelFormat::pf32bit : TPixelFormat::pf8bit);

    // The row offsets follow the header, bottom row first.
    ByteCursor table(data, kErrors);
    table.Seek(kHeaderSize);
    // Makes sure the whole table is there before the bitmap is allocated.
    table.Need(uint64_t(h.height) * 4);

    auto bitmap = std::make_unique<TBitmap>();
    if (format == TPixelFormat::pf8bit)
        bitmap->SetPalette(GreyPalette());
    bitmap->Allocate(w, h.height, format);

    const std::vector<uint8_t> colourScale = ScaleTable(h.colourBits);
    const std::vector<uint8_t> matteScale = ScaleTable(h.matteBits);
    // One byte per sample up to 8 bits, two above: at 10 bits a row of 100 pixels takes 200 bytes.
    const std::size_t colourBytes = std::size_t(w) * std::size_t((h.colourBits + 7) / 8);
    const std::size_t matteBytes = std::size_t(w) * std::size_t((h.matteBits + 7) / 8);
    std::vector<uint8_t> channels(3 * colourBytes + matteBytes);
    uint8_t* c[3] = {channels.data(), channels.data() + colourBytes, channels.data() + 2 * colourBytes};
    uint8_t* alpha = channels.data() + 3 * colourBytes;

    ByteCursor in(data, kErrors);
    // The first table entry is the bottom row, so writing starts at the last line and moves up.
    uint8_t* line = bitmap->ScanLine(h.height - 1);
    const std::ptrdiff_t stride = bitmap->RowStride();
    for (int r = 0; r < h.height; ++r, line -= stride) {
        // The cast keeps an offset of 2 GiB or more from being widened as a negative number.
        in.Seek(uint32_t(table.I32BE()));
        for (int k = 0; k < h.colourChannels; ++k) {
            unpackChannel(in, c[k], colourBytes);
            to8Bit(c[k], w, h.colourBits, colourScale);
        }
        if (matte) {
            unpackChannel(in, alpha, matteBytes);
            to8Bit(alpha, w, h.matteBits, matteScale);
        }
        const uint8_t* red = c[0];
        // With a single colour channel all three pointers share its buffer, which gives equal
        // blue, green and red when there is a matte.
        const uint8_t* green = h.colourChannels == 3 ? c[1] : c[0];
        const uint8_t* blue = h.colourChannels == 3 ? c[2] : c[0];
        switch (format) {
        case TPixelFormat::pf8bit: std::memcpy(line, red, std::size_t(w)); break;
        case TPixelFormat::pf24bit:
            for (int x = 0; x < w; ++x) {
                line[3 * x] = blue[x];
                line[3 * x + 1] = green[x];
                line[3 * x + 2] = red[x];
            }
            break;
        default:
            // Colours are stored multiplied by the matte; the bitmap keeps
            // them straight.
            for (int x = 0; x < w; ++x) {
                uint8_t* p = line + 4 * x;
                const int a = alpha[x];
                // At 255 the division would change nothing, and at 0 it is impossible, so the
                // stored colours are kept.
                if (a == 255 || a == 0) {
                    p[0] = blue[x];
                    p[1] = green[x];
                    p[2] = red[x];
                } else {
                    // Half the divisor is added to round: 64 under a matte of 128 becomes (16320 +
                    // 64) / 128 = 128. A colour larger than its matte would exceed 255 and is
                    // capped.
                    p[0] = uint8_t(std::min(255, (blue[x] * 255 + a / 2) / a));
                    p[1] = uint8_t(std::min(255, (green[x] * 255 + a / 2) / a));
                    p[2] = uint8_t(std::min(255, (red[x] * 255 + a / 2) / a));
                }
                p[3] = uint8_t(a);
            }
            break;
        }
    }
    return bitmap;
}
