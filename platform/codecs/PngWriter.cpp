// PNG writer. Palette bitmaps keep their depth and palette, every other
// bitmap becomes 8-bit RGB without alpha. Not interlaced, compression level
// 7, the "sub" row filter only. The rows are filtered into one buffer (in
// bands on all cores) and deflated in one go with libdeflate, which is
// several times quicker than zlib at the same level.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <libdeflate.h>

#include "platform/Bitmap.h"
#include "platform/Colors.h"
#include "platform/Parallel.h"
#include "platform/Palette.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/WriterFormats.h"

namespace {

// Turns a bitmap into a complete PNG stream on an OutputFile. WritePngPhoto picks palette or RGB
// form, has one of the two row filters fill a shared buffer, compresses it whole, then sends the
// parts through writeChunk. The output is first touched after compression has succeeded, so a
// failure before that writes nothing. From there the order of the chunks is fixed by the PNG
// format.
constexpr int kCompressionLevel = 7;
constexpr std::size_t kIdatChunk = std::size_t(1) << 18;
constexpr uint8_t kSubFilter = 1;

struct Rgb {
    uint8_t red, green, blue;
};
static_assert(sizeof(Rgb) == 3, "PLTE entries are written as they lie in memory");

// The length field counts only the data, while the checksum covers the type and the data but not
// the length. The type must be four characters; data may be null when size is 0, as for IEND. The
// size has to fit the 32-bit length field.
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

// Packed rows with their unused low bits cleared; the sub filter works on
// whole bytes.
void filterIndexedRows(const TBitmap& b, int depth, uint8_t* out, int begin, int end)
{
    const std::size_t usedBits = std::size_t(b.Width()) * std::size_t(depth);
    const std::size_t bytes = (usedBits + 7) / 8;
    // Ten pixels at 1 bit use 10 bits, so 2 bytes; 10 % 8 = 2 gives the mask 0xC0, which keeps the
    // top two bits of the last byte. A row that fills its last byte keeps it whole.
    const uint8_t lastMask = usedBits % 8 ? uint8_t(0xFF << (8 - usedBits % 8)) : uint8_t(0xFF);
    const uint8_t* s0 = b.ConstScanLine(0);
    const std::ptrdiff_t stride = b.RowStride();
    for (int y = begin; y < end; ++y) {
        const uint8_t* s = s0 + stride * y;
        // A row's place follows from y alone, so bands handled by different threads never write to
        // the same bytes. The extra byte per row holds the filter type.
        uint8_t* d = out + (bytes + 1) * std::size_t(y);
        d[0] = kSubFilter;
        uint8_t previous = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const uint8_t v = i + 1 == bytes ? uint8_t(s[i] & lastMask) : s[i];
            // The difference wraps modulo 256: 5 after 250 is stored as 11, and a decoder gets
            // back 250 + 11 = 261, which is 5 in a byte.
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
        uint8_t* d = out + (bytes + 1) * std::size_t(y);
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

// Lets unique_ptr free the compressor through libdeflate, also when a later step throws.
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

} // namespace

void WritePng(const TBitmap& bitmap, OutputFile& out) { WritePngPhoto(bitmap, out, SaveOptions{}); }

void WritePngPhoto(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options)
{
    // PNG allows neither a zero width nor a zero height.
    if (bitmap.Empty())
        throw Exception("Cannot write an empty picture");
    TBitmap converted;
    const TBitmap* pixels = &bitmap;
    const TPixelFormat format = bitmap.PixelFormat();
    const bool indexed = format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
    const int depth = indexed ? BitsPerPixel(format) : 8;
    std::vector<Rgb> palette;
    if (indexed) {
        // One entry for every value a pixel can hold, 16 at 4 bits, so no index can point past
        // PLTE. Colours the bitmap lacks stay black; surplus ones are dropped.
        palette.resize(std::size_t(1) << depth, Rgb{0, 0, 0});
        const std::vector<QRgb>& colours = bitmap.Palette();
        for (std::size_t i = 0; i < palette.size() && i < colours.size(); ++i)
            palette[i] = Rgb{uint8_t(qRed(colours[i])), uint8_t(qGreen(colours[i])), uint8_t(qBlue(colours[i]))};
    } else if (format != TPixelFormat::pf24bit) {
        // The conversion works on a copy because the caller's bitmap is const; a 24-bit bitmap is
        // read in place. The copy lives until the function ends, so the pointer to it stays valid.
        converted = bitmap;
        converted.SetPixelFormat(TPixelFormat::pf24bit);
        pixels = &converted;
    }

    const int w = pixels->Width();
    const int h = pixels->Height();
    const std::size_t rowBytes = indexed ? (std::size_t(w) * std::size_t(depth) + 7) / 8 : std::size_t(w) * 3;
    // Five pixels at 4 bits take 20 bits, so 3 bytes, and 4 with the filter byte in front.
    const std::size_t filteredSize = (rowBytes + 1) * std::size_t(h);
    std::unique_ptr<uint8_t[]> filtered(new uint8_t[filteredSize]);
    // The sub filter looks only to the left within a row, so the bands may run in any order.
    ParallelRows(h, rowBytes, [&](int begin, int end) {
        if (indexed)
            filterIndexedRows(*pixels, depth, filtered.get(), begin, end);
        else
            filterRgbRows(*pixels, filtered.get(), begin, end);
    });

    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kCompressionLevel));
    if (!compressor)
        throw Exception("Out of memory");
    // The bound is the worst case for this input, so even rows that do not shrink fit the buffer.
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredSize);
    std::unique_ptr<uint8_t[]> compressed(new uint8_t[bound]);
    const std::size_t compressedSize =
        libdeflate_zlib_compress(compressor.get(), filtered.get(), filteredSize, compressed.get(), bound);
    if (compressedSize == 0)
        throw Exception("PNG error: compression failed");
    // Frees the uncompressed rows before writing, as only the compressed data is needed from here
    // on.
    filtered.reset();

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
    // A colour profile must come before both PLTE and IDAT, so this call cannot move further down.
    WritePngProfileChunk(out, options.photo.icc);
    if (indexed)
        writeChunk(out, "PLTE", reinterpret_cast<const uint8_t*>(palette.data()), palette.size() * 3);
    // tRNS has to follow PLTE and precede the first IDAT.
    if (bitmap.Transparent()) {
        const TColor colour = pixels->TransparentColor();
        if (indexed) {
            std::vector<QRgb> entries;
            for (const Rgb& e : palette)
                entries.push_back(qRgb(e.red, e.green, e.blue));
            const int index = NearestIndex(entries, GetRValue(colour), GetGValue(colour), GetBValue(colour));
            // Entries past the end of tRNS count as opaque, so the table stops at the transparent
            // one: index 3 gives 255, 255, 255, 0.
            std::vector<uint8_t> alphas(std::size_t(index) + 1, 255);
            alphas[std::size_t(index)] = 0;
            writeChunk(out, "tRNS", alphas.data(), alphas.size());
        } else {
            // For RGB the key is three 16-bit big-endian samples; at 8 bits per channel the high
            // bytes are zero.
            const uint8_t key[6] = {0, uint8_t(GetRValue(colour)), 0, uint8_t(GetGValue(colour)),
                                    0, uint8_t(GetBValue(colour))};
            writeChunk(out, "tRNS", key, sizeof key);
        }
    }
    // Decoders join the IDAT data into one stream, so the cuts may fall anywhere: 600000 bytes
    // become chunks of 262144, 262144 and 75712.
    for (std::size_t at = 0; at < compressedSize; at += kIdatChunk)
        writeChunk(out, "IDAT", compressed.get() + at, std::min(kIdatChunk, compressedSize - at));
    writeChunk(out, "IEND", nullptr, 0);
}
