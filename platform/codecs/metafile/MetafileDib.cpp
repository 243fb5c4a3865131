// SPDX-License-Identifier: MIT
#include "platform/codecs/metafile/MetafileDib.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/SizeLimit.h"
#include "platform/Types.h"
#include "platform/codecs/ByteOrder.h"

namespace gdi {

namespace {

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5, BI_ALPHABITFIELDS = 6 };

// Neither reader checks the offset; the caller must have compared it with the span's size.
uint16_t u16(Bytes b, std::size_t o) { return ReadU16LE(b.data() + o); }
uint32_t u32(Bytes b, std::size_t o) { return ReadU32LE(b.data() + o); }

// Brings the 12-byte core header and the longer ones into one form. The table offsets count from
// the start of the header, so tableEnd is also where the bits of a packed bitmap begin.
struct Header {
    uint32_t size = 0;
    int64_t width = 0;
    int64_t height = 0; // negative: top-down
    int bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t tableOffset = 0;
    std::size_t tableEntries = 0;
    std::size_t tableEntrySize = 4;
    std::size_t tableEnd = 0; // where the colour table ends
};

// Fills out from the header at the start of h and returns false for a size it does not know or one
// that runs past h. It does not check that the colour table lies inside h: PackedDibLayout
// compares tableEnd itself, and readTable checks entry by entry.
bool readHeader(Bytes h, uint32_t usage, Header& out)
{
    if (h.size() < 12)
        return false;
    out.size = u32(h, 0);
    if (out.size == 12) {
        out.width = u16(h, 4);
        out.height = u16(h, 6);
        out.bitCount = u16(h, 10);
        out.tableEntrySize = 3;
    } else if (out.size >= 40 && out.size <= h.size()) {
        out.width = int32_t(u32(h, 4));
        out.height = int32_t(u32(h, 8));
        out.bitCount = u16(h, 14);
        out.compression = u32(h, 16);
        const uint32_t used = u32(h, 32);
        // Bounds the table to 65536 entries, which keeps the offsets computed from it small.
        if (used > 65536)
            return false;
        out.tableEntries = used;
    } else {
        return false;
    }
    out.tableOffset = out.size;
    if (out.compression == BI_BITFIELDS || out.compression == BI_ALPHABITFIELDS) {
        const std::size_t count = out.compression == BI_ALPHABITFIELDS ? 4 : 3;
        const std::size_t at = 40;
        // A 40-byte header with three masks has its table at 40 + 12 = 52. A 52-byte or longer
        // header already contains those masks, so its table starts right at its end.
        if (out.size < 40 + 4 * count)
            out.tableOffset = out.size + 4 * count; // the masks follow a plain header
        if (h.size() < at + 4 * count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            out.masks[i] = u32(h, at + 4 * i);
        // Headers from 56 bytes up have a fourth mask, for alpha, at offset 52. BI_ALPHABITFIELDS
        // has read it in the loop above.
        if (out.size >= 56 && out.compression == BI_BITFIELDS)
            out.masks[3] = u32(h, 52);
    }
    // An entry count of zero stands for the full table: 16 entries at 4 bits, 256 at 8.
    if (out.bitCount <= 8 && out.tableEntries == 0)
        out.tableEntries = std::size_t(1) << out.bitCount;
    // These tables hold 16-bit palette indices instead of colours; readTable tells the two apart
    // by the entry size.
    if (usage == DIB_PAL_COLORS && out.size != 12)
        out.tableEntrySize = 2;
    out.tableEnd = out.tableOffset + out.tableEntries * out.tableEntrySize;
    return true;
}

// Returns 2, 16 or 256 colours for 1, 4 or 8 bits, whatever count the header gives, so that a
// pixel value can index the table without a check. Entries the header does not supply, and indices
// beyond the palette, are black. Deeper bitmaps get an empty table.
std::vector<QRgb> readTable(Bytes h, const Header& hd, const std::vector<QRgb>& palette)
{
    std::vector<QRgb> table;
    if (hd.bitCount > 8)
        return table;
    const std::size_t wanted = std::size_t(1) << hd.bitCount;
    table.assign(wanted, qRgb(0, 0, 0));
    const std::size_t n = std::min(hd.tableEntries, wanted);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t o = hd.tableOffset + i * hd.tableEntrySize;
        if (o + hd.tableEntrySize > h.size())
            break;
        if (hd.tableEntrySize == 2) {
            const uint16_t idx = u16(h, o);
            table[i] = idx < palette.size() ? palette[idx] : qRgb(0, 0, 0);
        } else {
            // The file stores blue first, then green, then red.
            table[i] = qRgb(h[o + 2], h[o + 1], h[o]);
        }
    }
    return table;
}

// One colour channel of a 16- or 32-bit pixel. max is the largest value the channel holds and is
// the divisor in get; an empty mask leaves it 0, which is why get returns early for it.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    uint8_t get(uint32_t v) const
    {
        if (!mask)
            return 0;
        const uint32_t x = (v & mask) >> shift;
        // Scales to 0..255 with rounding: in a 5-bit channel 31 gives 255 and 16 gives (16 * 255 +
        // 15) / 31 = 132. The product needs 64 bits for wide masks.
        return uint8_t((uint64_t(x) * 255 + max / 2) / max);
    }
};

// For 0x03E0 the shift is 5 and five bits are set, so max is 31. An empty mask must leave early,
// as it has no lowest bit to shift to.
MaskChannel channel(uint32_t mask)
{
    MaskChannel c;
    if (!mask)
        return c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    const uint32_t bits = std::popcount(mask);
    // Shifting a 32-bit value by 32 is undefined, so the full mask has its own case.
    c.max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return c;
}

// Run-length coded 4- and 8-bit rows; pixels the codes skip stay transparent.
void decodeRle(QImage& img, Bytes bits, const std::vector<QRgb>& table, bool four)
{
    // Clearing to 0 makes skipped pixels transparent, while put sets the alpha of those it writes.
    // The position may go past the image through a delta; put drops such pixels.
    img.fill(0);
    const int w = img.width();
    const int h = img.height();
    int x = 0;
    int y = 0; // counted from the bottom
    std::size_t i = 0;
    auto put = [&](int index) {
        if (x < w && y < h)
            reinterpret_cast<QRgb*>(img.scanLine(h - 1 - y))[x] = table[std::size_t(index) % table.size()] | 0xFF000000u;
        ++x;
    };
    while (i + 1 < bits.size() && y < h) {
        const int count = bits[i];
        const int value = bits[i + 1];
        i += 2;
        if (count > 0) {
            // A 4-bit run alternates the two halves of its value: count 5 with 0x3A gives 3, A, 3,
            // A, 3. What exceeds the row is dropped and does not wrap to the next one.
            for (int k = 0; k < count && x < w; ++k)
                put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (i + 1 >= bits.size())
                break;
            x += bits[i];
            y += bits[i + 1];
            i += 2;
        } else { // absolute run
            const int n = value;
            const std::size_t bytes = four ? std::size_t((n + 1) / 2) : std::size_t(n);
            if (i + bytes > bits.size())
                break;
            for (int k = 0; k < n && x < w; ++k)
                put(four ? ((k & 1) ? (bits[i + k / 2] & 0x0F) : (bits[i + k / 2] >> 4)) : bits[i + k]);
            // Absolute runs are padded to an even length: three 8-bit pixels take 4 bytes, and
            // five 4-bit pixels take 3 bytes plus one of padding. The padding may end past the
            // data; the loop condition catches that.
            i += (bytes + 1) & ~std::size_t(1);
        }
    }
}

} // namespace

// bitsOffset is set only on success. It may equal the size of the block, which leaves no bits.
bool PackedDibLayout(Bytes packed, uint32_t usage, std::size_t& bitsOffset)
{
    Header hd;
    if (!readHeader(packed, usage, hd) || hd.tableEnd > packed.size())
        return false;
    bitsOffset = hd.tableEnd;
    return true;
}

// Failure is told by a null image alone: bitCount, bottomUp and fullHeight may be filled in
// already. The header is judged first, then the amount of data, and the image is allocated after
// that, except for embedded JPEG and PNG, which Qt reads.
DibImage DecodeDib(Bytes header, Bytes bits, uint32_t usage, const std::vector<QRgb>& palette, int rows,
                   bool premultipliedAlpha)
{
    DibImage out;
    Header hd;
    if (!readHeader(header, usage, hd))
        return out;
    const int64_t w = hd.width;
    // hd.height is 64 bits wide, so even the lowest 32-bit value can be negated.
    const int64_t fullH = hd.height < 0 ? -hd.height : hd.height;
    if (w <= 0 || fullH <= 0)
        return out;
    int64_t h = fullH;
    if (rows > 0)
        h = std::min<int64_t>(rows, fullH);
    try {
        CheckPictureSize(w, h, 32);
    } catch (const Exception&) {
        return out;
    }
    out.bitCount = hd.bitCount;
    out.bottomUp = hd.height > 0;
    out.fullHeight = int(fullH);

    if (hd.compression == BI_JPEG || hd.compression == BI_PNG) {
        QImage img;
        if (!img.loadFromData(bits.data(), int(std::min<std::size_t>(bits.size(), 0x7FFFFFFF))))
            return out;
        out.image = img.convertToFormat(QImage::Format_RGB32);
        // The embedded picture comes out top row first, whatever the sign of the height.
        out.bottomUp = false;
        return out;
    }

    const int bpp = hd.bitCount;
    const bool rle = hd.compression == BI_RLE8 || hd.compression == BI_RLE4;
    if (rle) {
        if ((hd.compression == BI_RLE8 && bpp != 8) || (hd.compression == BI_RLE4 && bpp != 4))
            return out;
        // Every two code bytes give at most 255 pixels; refuse bitmaps the
        // data could never fill, before allocating them.
        if (uint64_t(w) * uint64_t(h) > uint64_t(bits.size() + 2) * 2048 + 65536)
            return out;
        const std::vector<QRgb> table = readTable(header, hd, palette);
        QImage img(int(w), int(h), QImage::Format_ARGB32);
        if (img.isNull())
            return out;
        decodeRle(img, bits, table, bpp == 4);
        out.image = img;
        return out;
    }
    if (hd.compression != BI_RGB && hd.compression != BI_BITFIELDS && hd.compression != BI_ALPHABITFIELDS)
        return out;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return out;
    if (hd.compression != BI_RGB && bpp != 16 && bpp != 32)
        return out;

    // Every row must be there: a header cannot make us allocate more than
    // the record brings.
    const std::size_t stride = BitmapStride(w, bpp);
    // Dividing instead of multiplying stride by height avoids overflow, and the test for zero must
    // come before it.
    if (stride == 0 || bits.size() / stride < uint64_t(h))
        return out;

    // BGR888 has the byte order of a 24-bit bitmap, so those rows are copied as they are. The
    // other depths are written as 32-bit pixels.
    const QImage::Format format = (bpp == 24) ? QImage::Format_BGR888
                                  : (premultipliedAlpha && bpp == 32) ? QImage::Format_ARGB32_Premultiplied
                                                                      : QImage::Format_RGB32;
    QImage img(int(w), int(h), format);
    if (img.isNull())
        return out;

    const std::vector<QRgb> table = readTable(header, hd, palette);
    MaskChannel mr, mg, mb, ma;
    if (bpp == 16 || bpp == 32) {
        if (hd.compression == BI_RGB) {
            if (bpp == 16) {
                mr = channel(0x7C00);
                mg = channel(0x03E0);
                mb = channel(0x001F);
            } else {
                mr = channel(0x00FF0000);
                mg = channel(0x0000FF00);
                mb = channel(0x000000FF);
                ma = channel(0xFF000000);
            }
        } else {
            mr = channel(hd.masks[0]);
            mg = channel(hd.masks[1]);
            mb = channel(hd.masks[2]);
            ma = channel(hd.masks[3]);
        }
    }
    // Without an alpha mask the pixels are written through qRgb, which makes them opaque even in
    // the premultiplied format.
    const bool keepAlpha = premultipliedAlpha && bpp == 32 && ma.mask;

    for (int64_t r = 0; r < h; ++r) {
        // Row r of the file; the image is filled top-down.
        const int64_t imgRow = out.bottomUp ? (h - 1 - r) : r;
        uchar* dst = img.scanLine(int(imgRow));
        const uint8_t* src = bits.data() + std::size_t(r) * stride;
        auto* d32 = reinterpret_cast<QRgb*>(dst);
        switch (bpp) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
            for (int64_t x = 0; x < w; ++x)
                d32[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            // Even pixels are in the high half of the byte, odd ones in the low half.
            for (int64_t x = 0; x < w; ++x)
                d32[x] = table[(x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)];
            break;
        case 8:
            for (int64_t x = 0; x < w; ++x)
                d32[x] = table[src[x]];
            break;
        case 16:
            for (int64_t x = 0; x < w; ++x) {
                const uint32_t v = uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
                d32[x] = qRgb(mr.get(v), mg.get(v), mb.get(v));
            }
            break;
        case 24:
            std::memcpy(dst, src, std::size_t(w) * 3);
            break;
        case 32:
            if (hd.compression == BI_RGB && !keepAlpha) {
                for (int64_t x = 0; x < w; ++x)
                    d32[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
            } else {
                for (int64_t x = 0; x < w; ++x) {
                    const uint32_t v = u32(Bytes(src + 4 * x, 4), 0);
                    if (keepAlpha) {
                        // A premultiplied colour may not exceed its alpha, so the channels are cut
                        // down to it: red 200 with alpha 128 becomes 128.
                        const int a = ma.get(v);
                        d32[x] = qRgba(std::min<int>(mr.get(v), a), std::min<int>(mg.get(v), a),
                                       std::min<int>(mb.get(v), a), a);
                    } else {
                        d32[x] = qRgb(mr.get(v), mg.get(v), mb.get(v));
                    }
                }
            }
            break;
        }
    }
    out.image = img;
    return out;
}

DibImage DecodePackedDib(Bytes packed, uint32_t usage, const std::vector<QRgb>& palette)
{
    std::size_t bitsOffset = 0;
    if (!PackedDibLayout(packed, usage, bitsOffset))
        return DibImage();
    return DecodeDib(packed.first(bitsOffset), packed.subspan(bitsOffset), usage, palette);
}

// Reads width, height, bytes per row, planes and depth from the 10-byte header; the rows follow
// directly, top row first. Anything but one plane of 1, 24 or 32 bits gives a null image.
QImage DecodeBitmap16(Bytes data)
{
    if (data.size() < 10)
        return QImage();
    const int w = int16_t(u16(data, 2));
    const int h = int16_t(u16(data, 4));
    const int widthBytes = int16_t(u16(data, 6));
    const int planes = data[8];
    const int bpp = data[9];
    if (w <= 0 || h <= 0 || planes != 1 || widthBytes <= 0)
        return QImage();
    if (bpp != 1 && bpp != 24 && bpp != 32)
        return QImage();
    // A row must be long enough for its pixels, and the rows must fit in the data. Ten 24-bit
    // pixels need 240 bits, thus at least 30 bytes per row.
    if (int64_t(widthBytes) * 8 < int64_t(w) * bpp || 10 + std::size_t(widthBytes) * std::size_t(h) > data.size())
        return QImage();
    const uint8_t* bits = data.data() + 10;
    if (bpp == 1) {
        QImage img(w, h, QImage::Format_Mono);
        if (img.isNull())
            return img;
        // The row lengths of file and QImage can differ: ten 1-bit pixels may take 2 bytes in the
        // file and take 4 in Qt. The shorter one is copied.
        const std::size_t n = std::min<std::size_t>(std::size_t(img.bytesPerLine()), std::size_t(widthBytes));
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), bits + std::size_t(y) * widthBytes, n);
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return img;
    }
    QImage img(w, h, QImage::Format_RGB32);
    if (img.isNull())
        return img;
    // At 32 bits the fourth byte of the pixel is passed over.
    const int step = bpp / 8;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = bits + std::size_t(y) * widthBytes;
        auto* d = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            d[x] = qRgb(s[step * x + 2], s[step * x + 1], s[step * x]);
    }
    return img;
}

} // namespace gdi
