// SPDX-License-Identifier: MIT
#include "platform/codecs/read/PcxReader.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"

namespace {

// Decodes a PCX file held in memory into a bitmap. LoadPcx checks the 128-byte header, maps bits
// per plane and plane count to a pixel format, and picks the palette before it allocates the
// bitmap. RleSource then hands out one decoded line at a time, with its planes together, and each
// line is repacked into the bitmap's row layout. Lines must be drawn in order, since the source
// keeps its read position and a possibly unfinished run between calls.
constexpr const char* kKind = "PCX";
constexpr std::size_t kHeaderSize = 128;
constexpr uint8_t kPcxSignature = 0x0A;
constexpr uint8_t kCaptureSignature = 0xCD; // Word 5 screen captures

// Run-length pairs may carry on from one scan line into the next.
class RleSource {
public:
    RleSource(const uint8_t* p, const uint8_t* end, bool compressed) : p_(p), end_(end), compressed_(compressed) {}

    void Fill(uint8_t* out, std::size_t count)
    {
        if (!compressed_) {
            if (std::size_t(end_ - p_) < count)
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));
            std::memcpy(out, p_, count);
            p_ += count;
            return;
        }
        // Locals keep the hot loop in registers; literal bytes are the common case.
        const uint8_t* p = p_;
        const uint8_t* const end = end_;
        std::size_t i = 0;
        // A run can be longer than a whole line. With left_ at 50 and count at 20, 20 bytes are
        // written and 30 stay pending; i then equals count, so the loop below is skipped and left_
        // is not overwritten.
        if (left_ > 0) {
            const std::size_t n = std::min<std::size_t>(left_, count);
            std::memset(out, value_, n);
            i = n;
            left_ -= int(n);
        }
        while (i < count) {
            if (p >= end)
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));
            const uint8_t c = *p++;
            // Bytes below 0xC0 stand for themselves. Higher ones carry a run length in their low
            // six bits, so a pixel value of 0xC0 or more has to be stored as a run, if need be of
            // length 1.
            if (c < 0xC0) {
                out[i++] = c;
                continue;
            }
            if (p >= end)
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));
            const uint8_t v = *p++;
            const std::size_t run = c & 0x3F;
            // The clip keeps memset inside out. With count 100, i at 98 and code 0xC5, run is 5, n
            // is 2 and 3 go to left_. Code 0xC0 is a run of 0: it uses up two bytes and writes
            // nothing.
            const std::size_t n = std::min(run, count - i);
            std::memset(out + i, v, n);
            i += n;
            if (n < run) {
                // The run carries on into the next scan line.
                left_ = int(run - n);
                value_ = v;
            }
        }
        p_ = p;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool compressed_;
    // Bytes of the current run still owed to the next Fill call, with value_ as their value.
    int left_ = 0;
    uint8_t value_ = 0;
};

} // namespace

std::unique_ptr<TGraphic> LoadPcx(ByteView data, const QString&)
{
    if (data.size() < kHeaderSize)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the header is incomplete"));
    const uint8_t* hd = data.data();
    if (hd[0] != kPcxSignature && hd[0] != kCaptureSignature)
        throw Exception(QCoreApplication::translate("PcxReader", "Not a PCX image"));
    const int encoding = hd[2];
    const int bits = hd[3];
    const int xMin = ReadU16LE(hd + 4), yMin = ReadU16LE(hd + 6);
    const int xMax = ReadU16LE(hd + 8), yMax = ReadU16LE(hd + 10);
    const int planes = hd[65];
    const int bytesPerLine = ReadU16LE(hd + 66);
    if (encoding > 1)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the encoding is unknown"));
    if (xMax < xMin || yMax < yMin)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the picture bounds are invalid"));
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;
    CheckPictureSize(width, height, 32);

    TPixelFormat format;
    if (bits == 1 && planes == 1)
        format = TPixelFormat::pf1bit;
    else if ((bits == 1 && planes >= 2 && planes <= 4) || (planes == 1 && (bits == 2 || bits == 4)))
        format = TPixelFormat::pf4bit;
    else if (bits == 8 && planes == 1)
        format = TPixelFormat::pf8bit;
    else if (bits == 8 && planes == 3)
        format = TPixelFormat::pf24bit;
    else if (bits == 8 && planes == 4)
        format = TPixelFormat::pf32bit;
    else
        throw Exception(QCoreApplication::translate("PcxReader", "Unsupported PCX layout (%1 bits x %2 planes)").arg(bits).arg(planes));
    // bytesPerLine covers one plane. This check keeps the per-pixel reads below inside their
    // plane, and as width and bits are at least 1 here, it also turns away a value of 0.
    if (int64_t(bytesPerLine) * 8 < int64_t(width) * bits)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the scan lines are shorter than the picture"));

    // Each decoded line holds every plane; a coded pair yields at most 63 bytes.
    const std::size_t lineBytes = std::size_t(bytesPerLine) * planes;
    const uint64_t total = uint64_t(lineBytes) * uint64_t(height);
    const uint64_t available = data.size() - kHeaderSize;
    // This lower bound rejects short files before the bitmap is allocated. For 640 x 480 with one
    // plane of 640 bytes per line, total is 307200, which needs at least 4877 pairs or 9754 bytes
    // when coded. Passing it does not prove the data complete, so Fill still checks.
    if (available < (encoding ? (total + 62) / 63 * 2 : total))
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));

    std::vector<QRgb> palette;
    if (format == TPixelFormat::pf1bit) {
        palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (format == TPixelFormat::pf4bit) {
        for (int i = 0; i < 16; ++i)
            palette.push_back(qRgb(hd[16 + 3 * i], hd[17 + 3 * i], hd[18 + 3 * i]));
    } else if (format == TPixelFormat::pf8bit) {
        // 256 colours follow the pixels after a 0x0C marker; without them the levels are grey.
        const std::size_t tail = 769;
        if (data.size() >= kHeaderSize + tail && data[data.size() - tail] == 0x0C) {
            const uint8_t* pal = data.data() + data.size() - 768;
            for (int i = 0; i < 256; ++i)
                palette.push_back(qRgb(pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]));
        } else {
            palette = GreyPalette();
        }
    }

    auto bitmap = std::make_unique<TBitmap>();
    if (!palette.empty())
        bitmap->SetPalette(std::move(palette));
    bitmap->Allocate(width, height, format);
    uint8_t* row = bitmap->ScanLine(0);
    const std::ptrdiff_t stride = bitmap->RowStride();

    RleSource source(data.data() + kHeaderSize, data.data() + data.size(), encoding == 1);
    std::vector<uint8_t> line(lineBytes);
    const uint8_t* l = line.data();
    for (int y = 0; y < height; ++y, row += stride) {
        source.Fill(line.data(), lineBytes);
        if (format == TPixelFormat::pf1bit || (format == TPixelFormat::pf4bit && bits == 4)) {
            // The bits are already packed as the bitmap wants them. The count rounds up to whole
            // bytes, so 5 pixels at 4 bits copy 3 bytes, and padding beyond that stays behind.
            std::memcpy(row, l, std::size_t((int64_t(width) * bits + 7) / 8));
        } else if (format == TPixelFormat::pf4bit && bits == 2) {
            for (int x = 0; x < width; ++x) {
                // Four pixels share a byte, leftmost in the top bits: x = 5 reads byte 1 with
                // shift 4. An even x assigns the whole output byte and clears its low half, so the
                // odd x after it can OR its value in.
                const int v = (l[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                if (x & 1)
                    row[x >> 1] |= uint8_t(v);
                else
                    row[x >> 1] = uint8_t(v << 4);
            }
        } else if (format == TPixelFormat::pf4bit) {
            // One bit of the colour index in each plane, lowest plane first.
            for (int x = 0; x < width; ++x) {
                const int shift = 7 - (x & 7);
                int v = 0;
                // For x = 10 this reads bit 5 of byte 1 in each plane. With four planes holding 1,
                // 0, 1, 0 there, v becomes 1 + 4 = 5.
                for (int p = 0; p < planes; ++p)
                    v |= ((l[std::size_t(p) * bytesPerLine + (x >> 3)] >> shift) & 1) << p;
                if (x & 1)
                    row[x >> 1] |= uint8_t(v);
                else
                    row[x >> 1] = uint8_t(v << 4);
            }
        } else if (format == TPixelFormat::pf8bit) {
            std::memcpy(row, l, std::size_t(width));
        } else {
            // The planes lie one after another within the decoded line, bytesPerLine apart, while
            // the bitmap interleaves its pixels as blue, green, red and, with four planes, the
            // fourth plane last.
            const uint8_t* r = l;
            const uint8_t* g = l + bytesPerLine;
            const uint8_t* b = l + 2 * std::size_t(bytesPerLine);
            if (format == TPixelFormat::pf24bit) {
                for (int x = 0; x < width; ++x) {
                    row[3 * x] = b[x];
                    row[3 * x + 1] = g[x];
                    row[3 * x + 2] = r[x];
                }
            } else {
                const uint8_t* a = l + 3 * std::size_t(bytesPerLine);
                for (int x = 0; x < width; ++x) {
                    row[4 * x] = b[x];
                    row[4 * x + 1] = g[x];
                    row[4 * x + 2] = r[x];
                    row[4 * x + 3] = a[x];
                }
            }
        }
    }
    return bitmap;
}
