// SPDX-License-Identifier: MIT
// Windows and OS/2 bitmaps (.bmp, .dib, .rle): every header generation,
// 1 to 32 bits per pixel, uncompressed, RLE4/RLE8/RLE24 and bit fields.
// The bitmap keeps the file's pixel format wherever one of ours matches it.
#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"
#include "platform/codecs/read/DibDecoder.h"
#include "platform/codecs/FileAlpha.h"
#include "platform/codecs/read/BmpReader.h"

namespace {

// Turns BMP files and bare DIBs into a TBitmap. LoadBmp finds where the header starts and hands
// over to DecodeDib, which the icon reader also calls. DecodeDib reads the header, settles the
// compression, then the pixel format, palette and pixel position, and allocates the bitmap only
// after those checks. Rows then go through decodeRle or, one at a time, through convertRow, which
// uses Channel tables for unusual bit fields. Each step relies on values settled by the one
// before, so their order matters.
enum Compression : uint32_t {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
    BI_ALPHABITFIELDS = 6,
};

// One channel of a bit-field pixel, scaled to 8 bits. Narrow fields repeat
// their bits (5 bits: abcde -> abcdeabc), so full scale stays full scale.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int width = 0;
    // Holds an output for every value of a field up to 8 bits wide. Wider fields leave it unused
    // and are shifted down instead.
    uint8_t lut[256] = {};

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        // An absent channel keeps width 0 and lut[0] = 0, so it reads as 0 for every pixel. The
        // early return also keeps the shift loop below from running forever on a zero mask.
        if (!mask)
            return;
        while (!((mask >> shift) & 1))
            ++shift;
        // Counts from the lowest set bit up to the highest one, so a mask with a gap is as wide as
        // its whole span.
        for (uint32_t v = mask >> shift; v; v >>= 1)
            ++width;
        if (width <= 8) {
            for (uint32_t v = 0; v < (1u << width); ++v) {
                uint32_t out = 0;
                int have = 0;
                // Appends copies of the value until at least 8 bits are there, then drops the
                // surplus low bits. For 5 bits, 16 becomes 10000 10000 = 528, and 528 >> 2 = 132;
                // 31 becomes 1023 >> 2 = 255.
                while (have < 8) {
                    out = (out << width) | v;
                    have += width;
                }
                lut[v] = uint8_t(out >> (have - 8));
            }
        }
    }
    uint8_t operator()(uint32_t pixel) const
    {
        const uint32_t v = (pixel & mask) >> shift;
        return width <= 8 ? lut[v] : uint8_t(v >> (width - 8));
    }
};

// The fields of all header generations in one form. What a generation lacks keeps the default
// given here, so a 16-byte header counts as uncompressed with no stated palette size. Width and
// height are 64 bits wide so that the lowest 32-bit height can be negated without overflow.
struct DibHeader {
    uint32_t size = 0;
    int64_t width = 0;
    int64_t height = 0;
    int bits = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    bool core = false; // OS/2 1.x: 3-byte palette entries
    bool os2 = false;  // OS/2 2.x: compression 3 and 4 mean Huffman and RLE24
    uint32_t masks[4] = {0, 0, 0, 0};
};

// How a row of file pixels becomes a row of bitmap pixels.
enum class RowKind { Copy, Bits2, Opaque32, Fields16To24, Fields16To32, Fields32 };

// Fills h from the header at the given offset. The size field alone decides the generation and
// which fields exist, so each later field is read only if the size covers it.
void readHeader(ByteCursor& r, std::size_t at, DibHeader& h)
{
    r.Seek(at);
    h.size = r.U32LE();
    if (h.size == 12) {
        h.core = true;
        h.width = r.U16LE();
        h.height = r.U16LE();
        r.Skip(2);
        h.bits = r.U16LE();
        return;
    }
    if (h.size < 16 || h.size > 4096)
        throw Exception(QCoreApplication::translate("BmpReader", "Unsupported BMP header size (%1)").arg(h.size));
    r.At(at, h.size);
    // The sizes 40, 52 and 56 are Windows headers; any other from 16 to 64 is taken as OS/2 2.x.
    // This changes the meaning of compression 3 and 4 in DecodeDib.
    h.os2 = h.size <= 64 && h.size != 40 && h.size != 52 && h.size != 56;
    h.width = r.I32LE();
    h.height = r.I32LE();
    r.Skip(2);
    h.bits = r.U16LE();
    if (h.size >= 20)
        h.compression = r.U32LE();
    if (h.size >= 36) {
        r.Seek(at + 32);
        h.colorsUsed = r.U32LE();
    }
    // From 52 bytes on the masks are part of the header, and from 56 on there is a fourth one for
    // alpha. They are stored whatever the compression is, but DecodeDib looks at them only for bit
    // fields.
    if (!h.os2 && h.size >= 52) {
        r.Seek(at + 40);
        for (int i = 0; i < (h.size >= 56 ? 4 : 3); ++i)
            h.masks[i] = r.U32LE();
    }
}

// Decodes RLE8, RLE4 or RLE24 into rows that were cleared to index 0 (or
// black): pixels the stream skips keep it. A stream that ends without its
// end-of-bitmap mark leaves the rest as it is.
void decodeRle(ByteCursor& r, int kind, int width, int64_t rows, uint8_t* top, std::ptrdiff_t step, bool topDown)
{
    const auto data = r.Data();
    std::size_t p = r.Position();
    const std::size_t end = data.size();
    int64_t x = 0, y = 0;
    // Maps a row in file order to its place in the bitmap. With 10 rows stored bottom-up, file row
    // 0 lands in bitmap row 9.
    auto rowAt = [&](int64_t fileRow) { return top + (topDown ? fileRow : rows - 1 - fileRow) * step; };
    // Writes one pixel without any bounds check; callers keep px below the width. For RLE4 an even
    // pixel is the high half of its byte, and the other half is preserved.
    auto put = [&](uint8_t* row, int64_t px, const uint8_t* colour) {
        if (kind == 8)
            row[px] = colour[0];
        else if (kind == 4)
            row[px >> 1] = (px & 1) ? uint8_t((row[px >> 1] & 0xF0) | colour[0]) : uint8_t((row[px >> 1] & 0x0F) | (colour[0] << 4));
        else
            std::memcpy(row + 3 * px, colour, 3);
    };
    // Testing y here covers both line ends and jumps, which may move it past the last row. x may
    // run past the width, so the writes below are clipped separately.
    while (y < rows && p + 2 <= end) {
        const uint8_t n = data[p], c = data[p + 1];
        p += 2;
        if (n) {
            uint8_t colour[3] = {c, 0, 0};
            uint8_t pair[2] = {uint8_t(c >> 4), uint8_t(c & 0x0F)};
            if (kind == 24) {
                if (p + 2 > end)
                    break;
                colour[1] = data[p];
                colour[2] = data[p + 1];
                p += 2;
            }
            uint8_t* row = rowAt(y);
            // A run that crosses the right edge is cut, not wrapped. With width 10, x = 8 and n =
            // 5, two pixels are written and x becomes 13, so further runs on that line draw
            // nothing.
            const int64_t stop = std::min<int64_t>(x + n, width);
            // An RLE4 run alternates the two halves of its byte, starting with the high one even
            // at an odd x. A run of 5 with byte 0x12 gives 1, 2, 1, 2, 1.
            for (int64_t i = x; i < stop; ++i)
                put(row, i, kind == 4 ? &pair[(i - x) & 1] : colour);
            x += n;
            continue;
        }
        if (c == 0) {
            x = 0;
            ++y;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            // A jump moves right and down relative to the current position; the pixels passed over
            // keep their cleared value.
            if (p + 2 > end)
                break;
            x += data[p];
            y += data[p + 1];
            p += 2;
        } else {
            // Here c is a pixel count from 3 to 255, and the literal data takes an amount of bytes
            // that depends on the depth. Five RLE4 pixels take 3 bytes.
            const std::size_t bytes = kind == 8 ? c : kind == 4 ? (c + 1u) / 2 : 3u * c;
            if (p + bytes > end)
                break;
            uint8_t* row = rowAt(y);
            for (int i = 0; i < c; ++i) {
                const int64_t px = x + i;
                // Only the copying stops at the edge. The whole block is still consumed below, so
                // the next code is read from the right place.
                if (px >= width)
                    break;
                uint8_t v[3];
                if (kind == 8) {
                    v[0] = data[p + i];
                } else if (kind == 4) {
                    v[0] = (i & 1) ? uint8_t(data[p + i / 2] & 0x0F) : uint8_t(data[p + i / 2] >> 4);
                } else {
                    std::memcpy(v, &data[p + 3 * std::size_t(i)], 3);
                }
                put(row, px, v);
            }
            x += c;
            // Literal blocks are padded to an even length, so 3 data bytes occupy 4. If the pad
            // byte is missing at the end of the data, p ends one past it, hence the min in the
            // final Seek.
            p += bytes + (bytes & 1);
        }
    }
    r.Seek(std::min(p, end));
}

// Converts one uncompressed row from s to d. ch is used only by the Fields kinds and holds red,
// green, blue, alpha in that order, while the output bytes run blue, green, red, alpha. rowBytes
// leaves out the row padding and matters only to Copy.
void convertRow(RowKind kind, const uint8_t* s, uint8_t* d, int width, std::size_t rowBytes, const Channel* ch)
{
    switch (kind) {
    case RowKind::Copy:
        std::memcpy(d, s, rowBytes);
        break;
    case RowKind::Bits2:
        // Four 2-bit indices a byte become two bytes of 4-bit indices.
        for (int x = 0; x < width; x += 2) {
            // Picks the upper or lower half of the source byte, that is, two pixels. The byte 0x1B
            // holds 0, 1, 2, 3 and becomes 0x01 and 0x23.
            const int b = s[x >> 2] >> (4 - 2 * (x & 3));
            d[x >> 1] = uint8_t((((b >> 2) & 3) << 4) | (b & 3));
        }
        break;
    case RowKind::Opaque32:
        for (int x = 0; x < width; ++x) {
            std::memcpy(d + 4 * x, s + 4 * x, 3);
            d[4 * x + 3] = 255;
        }
        break;
    case RowKind::Fields16To24:
        for (int x = 0; x < width; ++x) {
            const uint32_t v = uint32_t(s[2 * x] | (s[2 * x + 1] << 8));
            d[3 * x] = ch[2](v);
            d[3 * x + 1] = ch[1](v);
            d[3 * x + 2] = ch[0](v);
        }
        break;
    case RowKind::Fields16To32:
        for (int x = 0; x < width; ++x) {
            const uint32_t v = uint32_t(s[2 * x] | (s[2 * x + 1] << 8));
            d[4 * x] = ch[2](v);
            d[4 * x + 1] = ch[1](v);
            d[4 * x + 2] = ch[0](v);
            d[4 * x + 3] = ch[3].mask ? ch[3](v) : 255;
        }
        break;
    case RowKind::Fields32:
        for (int x = 0; x < width; ++x) {
            const uint32_t v = uint32_t(s[4 * x]) | (uint32_t(s[4 * x + 1]) << 8) | (uint32_t(s[4 * x + 2]) << 16) |
                               (uint32_t(s[4 * x + 3]) << 24);
            d[4 * x] = ch[2](v);
            d[4 * x + 1] = ch[1](v);
            d[4 * x + 2] = ch[0](v);
            d[4 * x + 3] = ch[3].mask ? ch[3](v) : 255;
        }
        break;
    }
}

} // namespace

DibResult DecodeDib(ByteView data, std::size_t headerOffset, std::size_t pixelOffset, const DibOptions& options)
{
    const CursorErrors errors = CursorErrors::DamagedOrTruncated(options.kind);
    ByteCursor r(data, errors);
    DibHeader h;
    readHeader(r, headerOffset, h);

    std::size_t paletteStart = headerOffset + h.size;
    const bool fields = h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS;
    // Headers of 52 bytes and more already hold the masks. Here the palette start has to move past
    // them, or the masks would be read as colours.
    if (!h.os2 && fields && h.size < 52) {
        // Bit fields of the short headers follow the header.
        r.Seek(paletteStart);
        const int count = h.compression == BI_ALPHABITFIELDS ? 4 : 3;
        for (int i = 0; i < count; ++i)
            h.masks[i] = r.U32LE();
        paletteStart = r.Position();
    }

    int rleKind = 0;
    if (h.os2 && h.compression == 3)
        throw Exception(QCoreApplication::translate("BmpReader", "Huffman-compressed OS/2 bitmaps are not supported"));
    // Has to come before the JPEG test, because the value 4 means RLE24 in an OS/2 header and JPEG
    // in a Windows one.
    if (h.os2 && h.compression == 4) {
        rleKind = 24;
    } else if (h.compression == BI_JPEG || h.compression == BI_PNG) {
        throw Exception(QCoreApplication::translate("BmpReader", "Bitmaps holding an embedded JPEG or PNG picture are not supported"));
    } else if (h.compression == BI_RLE8) {
        rleKind = 8;
    } else if (h.compression == BI_RLE4) {
        rleKind = 4;
    }
    const int b = h.bits;
    if (b != 1 && b != 2 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        throw Exception(QCoreApplication::translate("BmpReader", "Unsupported BMP bit depth (%1)").arg(b));
    // RLE is accepted only at its own depth, so RLE8 data with 4 bits per pixel is refused. Bit
    // fields need 16 or 32 bits.
    const bool compressionFits = h.compression == BI_RGB || (rleKind && rleKind == b) || (fields && (b == 16 || b == 32));
    if (!compressionFits)
        throw Exception(QCoreApplication::translate("BmpReader", "Unsupported BMP compression (%1) for %2 bits per pixel").arg(h.compression).arg(b));

    // A negative height marks rows stored from the top down; otherwise the first row in the file
    // is the bottom one.
    const bool topDown = h.height < 0;
    int64_t rows = topDown ? -h.height : h.height;
    // An icon entry of height 64 has 32 picture rows, with the mask making up the rest.
    if (options.icon)
        rows /= 2;
    if (h.width <= 0 || rows <= 0)
        throw Exception(QCoreApplication::translate("BmpReader", "Invalid BMP picture size (%1 x %2)").arg(h.width).arg(h.height));

    // The pixel format follows the file.
    TPixelFormat format = TPixelFormat::pf24bit;
    RowKind kind = RowKind::Copy;
    Channel ch[4];
    bool fileAlpha = false;
    switch (b) {
    case 1: format = TPixelFormat::pf1bit; break;
    case 2: format = TPixelFormat::pf4bit; kind = RowKind::Bits2; break;
    case 4: format = TPixelFormat::pf4bit; break;
    case 8: format = TPixelFormat::pf8bit; break;
    case 24: format = TPixelFormat::pf24bit; break;
    case 16:
        if (!fields) {
            // These two mask sets match the layouts of pf15bit and pf16bit, so the rows are copied
            // unchanged. Other sets are expanded to 8 bits per channel.
            format = TPixelFormat::pf15bit;
        } else if (h.masks[0] == 0x7C00 && h.masks[1] == 0x3E0 && h.masks[2] == 0x1F && !h.masks[3]) {
            format = TPixelFormat::pf15bit;
        } else if (h.masks[0] == 0xF800 && h.masks[1] == 0x7E0 && h.masks[2] == 0x1F && !h.masks[3]) {
            format = TPixelFormat::pf16bit;
        } else {
            for (int i = 0; i < 4; ++i)
                ch[i] = Channel(h.masks[i] & 0xFFFF);
            fileAlpha = ch[3].mask != 0;
            format = fileAlpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
            kind = fileAlpha ? RowKind::Fields16To32 : RowKind::Fields16To24;
        }
        break;
    case 32:
        format = TPixelFormat::pf32bit;
        if (!fields) {
            fileAlpha = options.icon;
            kind = options.icon ? RowKind::Copy : RowKind::Opaque32;
        } else if (h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF &&
                   (h.masks[3] == 0xFF000000u || (!h.masks[3] && !options.icon))) {
            fileAlpha = h.masks[3] != 0;
            kind = fileAlpha ? RowKind::Copy : RowKind::Opaque32;
        } else {
            for (int i = 0; i < 4; ++i)
                ch[i] = Channel(h.masks[i]);
            fileAlpha = ch[3].mask != 0;
            kind = RowKind::Fields32;
        }
        break;
    }
    // Has to stay ahead of Allocate and the casts to int below, which take these file-supplied
    // sizes.
    CheckPictureSize(h.width, rows, BitsPerPixel(format));

    // Palette: as many entries as the header says, but never more than the
    // depth can address, and never past the pixel data (short palettes).
    const int entrySize = h.core ? 3 : 4;
    std::vector<QRgb> palette;
    // Without a stated count the palette is taken as full, 256 entries for 8 bits. Above 8 bits a
    // stated palette is not read, but its size still counts when working out where the pixels
    // follow.
    const uint64_t declared = h.colorsUsed ? h.colorsUsed : (b <= 8 ? (1u << b) : 0);
    if (b <= 8) {
        uint64_t count = std::min<uint64_t>(declared, 1u << b);
        // With no stated count, the pixel offset bounds the palette. If it starts at 54 and the
        // pixels at 118, only (118 - 54) / 4 = 16 entries are read.
        const bool offsetBounds = !h.colorsUsed && pixelOffset > paletteStart && pixelOffset <= data.size();
        const std::size_t limit = offsetBounds ? pixelOffset : data.size();
        // Keeps the unsigned subtraction below from wrapping.
        if (paletteStart > limit)
            throw Exception(DamagedFileText(options.kind));
        count = std::min<uint64_t>(count, (limit - paletteStart) / entrySize);
        r.Seek(paletteStart);
        palette.reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            const auto e = r.Take(entrySize);
            palette.push_back(qRgb(e[2], e[1], e[0]));
        }
    }

    // The pixel data: where the file header says, unless that offset points
    // into the headers, into a palette whose size the header states, or
    // past the end; then right after the palette.
    const uint64_t follows = paletteStart + declared * entrySize;
    uint64_t offset = pixelOffset ? pixelOffset : follows;
    if (pixelOffset && (pixelOffset < paletteStart || pixelOffset >= data.size() ||
                        (h.colorsUsed && pixelOffset < follows)))
        offset = follows;
    // Rows in the file are padded to 4 bytes. Ten pixels of 24 bits need 30 bytes and occupy 32.
    const uint64_t stride = (uint64_t(h.width) * b + 31) / 32 * 4;
    const uint64_t rowBytes = (uint64_t(h.width) * b + 7) / 8;
    if (!rleKind) {
        // The last row is counted without its padding, so a file that omits those final bytes
        // still loads.
        const uint64_t need = uint64_t(rows - 1) * stride + rowBytes;
        // If the pixels do not fit at the stated offset but do fit right behind the palette, the
        // latter place is used.
        if (offset + need > data.size() && follows != offset && follows + need <= data.size())
            offset = follows;
        if (offset + need > data.size())
            throw Exception(DamagedFileText(options.kind));
    } else if (offset >= data.size()) {
        throw Exception(DamagedFileText(options.kind));
    }

    DibResult result;
    TBitmap& bmp = result.bitmap;
    if (b <= 8)
        bmp.SetPalette(palette);
    bmp.Allocate(int(h.width), int(rows), format);
    uint8_t* top = bmp.ScanLine(0);
    const std::ptrdiff_t step = bmp.RowStride();
    const int width = int(h.width);

    if (rleKind) {
        // Needed because RLE data may leave pixels unwritten. It goes row by row since step is
        // signed and need not equal the byte count.
        for (int64_t y = 0; y < rows; ++y)
            std::memset(top + y * step, 0, bmp.ByteStride());
        r.Seek(std::size_t(offset));
        decodeRle(r, rleKind, width, rows, top, step, topDown);
        result.pixelEnd = r.Position();
    } else {
        const uint8_t* src = data.data() + offset;
        for (int64_t i = 0; i < rows; ++i) {
            uint8_t* dst = top + (topDown ? i : rows - 1 - i) * step;
            convertRow(kind, src + i * stride, dst, width, std::size_t(rowBytes), ch);
        }
        // Limited to the data size because the last row's padding may be absent.
        result.pixelEnd = std::size_t(std::min<uint64_t>(offset + stride * rows, data.size()));
    }
    // fileAlpha is set only together with pf32bit. Since it is reset here for everything but
    // icons, only an icon can return it as true.
    if (fileAlpha && !options.icon && format == TPixelFormat::pf32bit) {
        // A file whose alpha bytes are all zero did not mean them.
        OpaqueIfAlphaUnused(bmp);
        fileAlpha = false;
    }
    result.fileAlpha = fileAlpha;
    return result;
}

std::unique_ptr<TGraphic> LoadBmp(ByteView data, const QString&)
{
    static constexpr CursorErrors errors = CursorErrors::DamagedOrTruncated("BMP");
    ByteCursor r(data, errors);
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
        // The file header takes 14 bytes, with the pixel offset at byte 10; the DIB header comes
        // right after it.
        r.Seek(10);
        const uint32_t offset = r.U32LE();
        return std::make_unique<TBitmap>(DecodeDib(data, 14, offset, DibOptions()).bitmap);
    }
    // A packed DIB (clipboard format, .dib files) starts with its header.
    if (data.size() >= 4) {
        const uint32_t headerSize = r.U32LE();
        // A packed DIB has no signature, so its size field serves as one. This list is therefore
        // narrower than the range readHeader accepts.
        if (headerSize == 12 || headerSize == 16 || headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
            headerSize == 108 || headerSize == 124) {
            // The pixel offset 0 tells DecodeDib to look for the pixels right after the palette.
            return std::make_unique<TBitmap>(DecodeDib(data, 0, 0, DibOptions()).bitmap);
        }
    }
    throw Exception(QCoreApplication::translate("BmpReader", "Not a Windows bitmap file"));
}
