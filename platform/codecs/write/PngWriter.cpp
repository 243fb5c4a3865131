// SPDX-License-Identifier: MIT
// PNG writer. Palette bitmaps keep their depth and palette, every other
// bitmap becomes 8-bit RGB without alpha. Not interlaced, compression level
// 7, the "sub" row filter only.
//
// The rows are filtered and deflated in pieces of about 2 MB, each on its
// own with libdeflate (several times quicker than zlib at the same level),
// the pieces spread over the cores. Every piece but the last is made to end
// on a byte boundary without ending the stream, so the pieces laid end to
// end are one deflate stream, and their Adler-32 sums combine into the one
// of the whole. Where pieces begin depends on the picture alone: the file
// is the same whatever the number of threads.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/Colors.h"
#include "platform/Parallel.h"
#include "platform/Palette.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/write/ExifEdit.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/write/WriterFormats.h"

namespace {

constexpr int kCompressionLevel = 7;
constexpr std::size_t kIdatChunk = std::size_t(1) << 18;
// Filtered bytes deflated as one piece. Each piece starts without the
// previous one's 32 KB history; at this size that costs about 0.1 % of the
// file.
constexpr std::size_t kPieceBytes = std::size_t(1) << 21;
// Room kept around the deflated bytes of a piece: the zlib header before
// the first, the empty stored block after every other piece (up to 5
// bytes) or the Adler-32 sum after the last.
constexpr std::size_t kPieceHead = 2;
constexpr std::size_t kPieceTail = 5;
constexpr uint8_t kSubFilter = 1;

struct Rgb {
    uint8_t red, green, blue;
};
static_assert(sizeof(Rgb) == 3, "PLTE entries are written as they lie in memory");

void writeChunk(OutputFile& out, const char* type, const uint8_t* data, std::size_t size)
{
    uint8_t head[8];
    WriteU32BE(head, uint32_t(size));
    std::memcpy(head + 4, type, 4);
    out.Write(head, 8);
    if (size)
        out.Write(data, size);
    uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (size)
        crc = libdeflate_crc32(crc, data, size);
    uint8_t tail[4];
    WriteU32BE(tail, crc);
    out.Write(tail, 4);
}

// Rows [begin, end) filtered to out, one after the other, each with its
// filter byte first.

// Packed rows with their unused low bits cleared; the sub filter works on
// whole bytes.
void filterIndexedRows(const TBitmap& b, int depth, uint8_t* out, int begin, int end)
{
    const std::size_t usedBits = std::size_t(b.Width()) * std::size_t(depth);
    const std::size_t bytes = (usedBits + 7) / 8;
    const uint8_t lastMask = usedBits % 8 ? uint8_t(0xFF << (8 - usedBits % 8)) : uint8_t(0xFF);
    const uint8_t* s0 = b.ConstScanLine(0);
    const std::ptrdiff_t stride = b.RowStride();
    for (int y = begin; y < end; ++y) {
        const uint8_t* s = s0 + stride * y;
        uint8_t* d = out + (bytes + 1) * std::size_t(y - begin);
        d[0] = kSubFilter;
        uint8_t previous = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const uint8_t v = i + 1 == bytes ? uint8_t(s[i] & lastMask) : s[i];
            d[i + 1] = uint8_t(v - previous);
            previous = v;
        }
    }
}

// B, G, R rows become R, G, B, each byte less the same byte of the pixel
// before.
void filterRgbRows(const TBitmap& b, uint8_t* out, int begin, int end)
{
    const int w = b.Width();
    const std::size_t bytes = std::size_t(w) * 3;
    const uint8_t* s0 = b.ConstScanLine(0);
    const std::ptrdiff_t stride = b.RowStride();
    for (int y = begin; y < end; ++y) {
        const uint8_t* s = s0 + stride * y;
        uint8_t* d = out + (bytes + 1) * std::size_t(y - begin);
        d[0] = kSubFilter;
        ++d;
        uint8_t pr = 0, pg = 0, pb = 0;
        for (int x = 0; x < w; ++x, s += 3, d += 3) {
            const uint8_t bl = s[0], g = s[1], r = s[2];
            d[0] = uint8_t(r - pr);
            d[1] = uint8_t(g - pg);
            d[2] = uint8_t(bl - pb);
            pr = r;
            pg = g;
            pb = bl;
        }
    }
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// The deflated bytes of some rows: data[0, size) holds the piece, with
// kPieceHead bytes of room before it and kPieceTail after.
struct Piece {
    std::unique_ptr<uint8_t[]> buffer;
    std::size_t size = 0;    // deflated bytes, after the room at the front
    std::size_t rawSize = 0; // filtered bytes it holds
    uint32_t adler = 1;      // of those filtered bytes
    uint8_t* data() const { return buffer.get() + kPieceHead; }
};

// The zlib header libdeflate writes at this level, so that a picture of one
// piece is the stream libdeflate_zlib_compress makes.
void putZlibHeader(uint8_t* at)
{
    const unsigned levelHint = kCompressionLevel < 2 ? 0 : kCompressionLevel < 6 ? 1 : kCompressionLevel == 6 ? 2 : 3;
    unsigned header = (0x78u << 8) | (levelHint << 6);
    header += 31 - header % 31;
    at[0] = uint8_t(header >> 8);
    at[1] = uint8_t(header);
}

// A complete raw deflate stream made open-ended: the final-block bit of its
// last block is cleared and an empty stored block brings it to a byte
// boundary, so that the next piece's first block follows. Where that bit
// lies is found by running zlib's inflater block by block over the piece.
// Writes up to kPieceTail bytes past size and returns the new size.
std::size_t makeOpenEnded(uint8_t* data, std::size_t size)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        throw Exception(QCoreApplication::translate("PngWriter", "Out of memory"));
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&z};
    z.next_in = data;
    z.avail_in = uInt(size);
    uint8_t sink[1 << 15];
    std::size_t finalByte = 0;
    uint8_t finalBit = 1;
    int padding = -1;
    while (padding < 0) {
        z.next_out = sink;
        z.avail_out = sizeof sink;
        const int status = inflate(&z, Z_BLOCK);
        if (status != Z_OK && !(status == Z_BUF_ERROR && z.avail_out == 0))
            throw Exception(QCoreApplication::translate("PngWriter", "PNG error: compression failed"));
        if (!(z.data_type & 128))
            continue; // output full mid-block
        const int unusedBits = z.data_type & 7;
        if (z.data_type & 64) {
            padding = unusedBits; // after the last block
        } else if (unusedBits) {
            // The next block's header starts in the byte last taken.
            finalByte = std::size_t(z.next_in - data) - 1;
            finalBit = uint8_t(0x100 >> unusedBits);
        } else {
            finalByte = std::size_t(z.next_in - data);
            finalBit = 1;
        }
    }
    if (std::size_t(z.next_in - data) != size || !(data[finalByte] & finalBit))
        throw Exception(QCoreApplication::translate("PngWriter", "PNG error: compression failed"));
    data[finalByte] &= uint8_t(~finalBit);
    // The stored block's three header bits (not final, stored) are zeros:
    // the last byte's zero padding holds them when it has room, else a
    // zero byte. Then its length, 0, and the length's complement.
    if (padding < 3)
        data[size++] = 0;
    static const uint8_t emptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::memcpy(data + size, emptyStored, sizeof emptyStored);
    return size + sizeof emptyStored;
}

// Filters and deflates the rows [begin, end) into a piece, through the
// scratch buffer for the filtered rows.
template <class Filter>
Piece deflatePiece(libdeflate_compressor* compressor, const Filter& filter, std::size_t rowBytes, int begin, int end,
                   std::vector<uint8_t>& scratch, bool last)
{
    Piece p;
    p.rawSize = (rowBytes + 1) * std::size_t(end - begin);
    scratch.resize(p.rawSize);
    filter(scratch.data(), begin, end);
    p.adler = uint32_t(libdeflate_adler32(1, scratch.data(), p.rawSize));
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor, p.rawSize);
    p.buffer.reset(new uint8_t[kPieceHead + bound + kPieceTail]);
    p.size = libdeflate_deflate_compress(compressor, scratch.data(), p.rawSize, p.data(), bound);
    if (p.size == 0)
        throw Exception(QCoreApplication::translate("PngWriter", "PNG error: compression failed"));
    if (!last)
        p.size = makeOpenEnded(p.data(), p.size);
    return p;
}

// Filters and deflates `height` rows of rowBytes, given filter(out, begin,
// end) writing the filtered rows [begin, end) to out, into one zlib stream
// split in pieces: the zlib header before the first piece's data, the
// Adler-32 sum after the last's.
template <class Filter>
std::vector<Piece> deflateRows(const Filter& filter, std::size_t rowBytes, int height)
{
    const int rowsPerPiece = int(std::clamp<std::size_t>(kPieceBytes / (rowBytes + 1), 1, std::size_t(height)));
    const int pieceCount = (height + rowsPerPiece - 1) / rowsPerPiece;
    std::vector<Piece> pieces(static_cast<std::size_t>(pieceCount));
    ParallelRows(pieceCount, std::size_t(rowsPerPiece) * (rowBytes + 1), [&](int first, int last) {
        const Compressor compressor(libdeflate_alloc_compressor(kCompressionLevel));
        if (!compressor)
            throw Exception(QCoreApplication::translate("PngWriter", "Out of memory"));
        std::vector<uint8_t> scratch;
        for (int i = first; i < last; ++i)
            pieces[std::size_t(i)] =
                deflatePiece(compressor.get(), filter, rowBytes, i * rowsPerPiece,
                             std::min(height, (i + 1) * rowsPerPiece), scratch, i + 1 == pieceCount);
    });
    uLong adler = pieces[0].adler;
    for (std::size_t i = 1; i < pieces.size(); ++i)
        adler = adler32_combine64(adler, pieces[i].adler, z_off64_t(pieces[i].rawSize));
    putZlibHeader(pieces.front().buffer.get());
    Piece& tail = pieces.back();
    WriteU32BE(tail.data() + tail.size, uint32_t(adler));
    return pieces;
}

// The pieces as IDAT chunks of at most kIdatChunk bytes, with the zlib
// header in the first and the sum in the last.
void writeIdat(OutputFile& out, const std::vector<Piece>& pieces)
{
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const uint8_t* begin = i == 0 ? pieces[i].buffer.get() : pieces[i].data();
        const uint8_t* end = pieces[i].data() + pieces[i].size + (i + 1 == pieces.size() ? 4 : 0);
        for (const uint8_t* at = begin; at < end; at += kIdatChunk)
            writeChunk(out, "IDAT", at, std::min<std::size_t>(kIdatChunk, std::size_t(end - at)));
    }
}

// EXIF as eXIf and XMP as the iTXt chunk "XML:com.adobe.xmp" (uncompressed,
// no language), as the policy keeps them.
void writeMetadata(OutputFile& out, const SaveOptions& options, int width, int height)
{
    const SavedMetadata metadata = MetadataForFile(options.photo, width, height, options.metadata);
    if (!metadata.exif.isEmpty())
        writeChunk(out, "eXIf", reinterpret_cast<const uint8_t*>(metadata.exif.constData()), std::size_t(metadata.exif.size()));
    if (!metadata.xmp.isEmpty()) {
        const QByteArray text = QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + metadata.xmp;
        writeChunk(out, "iTXt", reinterpret_cast<const uint8_t*>(text.constData()), std::size_t(text.size()));
    }
}

} // namespace

void WritePng(const TBitmap& bitmap, OutputFile& out) { WritePngPhoto(bitmap, out, SaveOptions{}); }

void WritePngPhoto(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options)
{
    if (bitmap.Empty())
        throw Exception(QCoreApplication::translate("PngWriter", "Cannot write an empty picture"));
    TBitmap converted;
    const TBitmap* pixels = &bitmap;
    const TPixelFormat format = bitmap.PixelFormat();
    const bool indexed = format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
    const int depth = indexed ? BitsPerPixel(format) : 8;
    std::vector<Rgb> palette;
    if (indexed) {
        palette.resize(std::size_t(1) << depth, Rgb{0, 0, 0});
        const std::vector<QRgb>& colours = bitmap.Palette();
        for (std::size_t i = 0; i < palette.size() && i < colours.size(); ++i)
            palette[i] = Rgb{uint8_t(qRed(colours[i])), uint8_t(qGreen(colours[i])), uint8_t(qBlue(colours[i]))};
    } else if (format != TPixelFormat::pf24bit) {
        converted = bitmap;
        converted.SetPixelFormat(TPixelFormat::pf24bit);
        pixels = &converted;
    }

    const int w = pixels->Width();
    const int h = pixels->Height();
    const std::size_t rowBytes = indexed ? (std::size_t(w) * std::size_t(depth) + 7) / 8 : std::size_t(w) * 3;
    const auto filter = [&](uint8_t* to, int begin, int end) {
        if (indexed)
            filterIndexedRows(*pixels, depth, to, begin, end);
        else
            filterRgbRows(*pixels, to, begin, end);
    };
    const std::vector<Piece> pieces = deflateRows(filter, rowBytes, h);

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.Write(signature, sizeof signature);
    uint8_t header[13];
    WriteU32BE(header, uint32_t(w));
    WriteU32BE(header + 4, uint32_t(h));
    header[8] = uint8_t(depth);
    header[9] = indexed ? 3 : 2; // palette or RGB
    header[10] = 0;              // deflate
    header[11] = 0;              // adaptive filtering
    header[12] = 0;              // not interlaced
    writeChunk(out, "IHDR", header, sizeof header);
    WritePngProfileChunk(out, options.photo.icc);
    writeMetadata(out, options, w, h);
    if (indexed)
        writeChunk(out, "PLTE", reinterpret_cast<const uint8_t*>(palette.data()), palette.size() * 3);
    if (bitmap.Transparent()) {
        const TColor colour = pixels->TransparentColor();
        if (indexed) {
            std::vector<QRgb> entries;
            for (const Rgb& e : palette)
                entries.push_back(qRgb(e.red, e.green, e.blue));
            const int index = NearestIndex(entries, GetRValue(colour), GetGValue(colour), GetBValue(colour));
            std::vector<uint8_t> alphas(std::size_t(index) + 1, 255);
            alphas[std::size_t(index)] = 0;
            writeChunk(out, "tRNS", alphas.data(), alphas.size());
        } else {
            const uint8_t key[6] = {0, uint8_t(GetRValue(colour)), 0, uint8_t(GetGValue(colour)),
                                    0, uint8_t(GetBValue(colour))};
            writeChunk(out, "tRNS", key, sizeof key);
        }
    }
    writeIdat(out, pieces);
    writeChunk(out, "IEND", nullptr, 0);
}
