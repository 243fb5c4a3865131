// SPDX-License-Identifier: MIT
// Saved PNG files read back, by libpng itself and by our reader, as the
// pixels saved, and every row carries the sub filter. Large pictures,
// deflated in pieces on several threads, make one valid stream, the same
// bytes whatever the thread count, and hardly larger than one stream.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include "BitmapCheck.h"
#include "platform/Parallel.h"
#include "platform/codecs/read/PngReader.h"
#include "platform/Writers.h"

namespace {

// Draws a slanted pattern of palette indices, packed as the format stores them. The colour count
// must fit the format's bits, since a larger index would spill into the neighbouring pixel.
TBitmap paletteBitmap(int width, int height, TPixelFormat format, int colours)
{
    TBitmap b;
    b.Allocate(width, height, format);
    std::vector<QRgb> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(qRgb(i * 37 % 256, 255 - i * 11 % 256, i * 101 % 256));
    b.SetPalette(palette);
    const int bits = BitsPerPixel(format);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        // Pixels are put in with OR below, so each byte has to start at zero; this clears the
        // padding too.
        std::memset(row, 0, b.ByteStride());
        for (int x = 0; x < width; ++x) {
            const int index = (x * 7 + y * 3) % colours;
            const int bit = x * bits;
            // The leftmost pixel takes the highest bits. With 4 bits, x = 0 shifts by 4 and x = 1
            // by 0, both in byte 0; with 1 bit, x = 9 goes to byte 1 with a shift of 6.
            row[bit / 8] |= uint8_t(index << (8 - bits - bit % 8));
        }
    }
    return b;
}

// Reads the big-endian numbers of PNG. The caller makes sure that four bytes are there, as idatOf
// does with its loop condition.
uint32_t be32(const QByteArray& a, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(a.constData() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The IDAT data of a PNG file, still deflated.
QByteArray idatOf(const QByteArray& png)
{
    QByteArray idat;
    // Chunks start after the 8-byte signature, and each has 12 bytes around its data: length, type
    // and CRC. An IHDR with 13 data bytes at 8 is thus followed by a chunk at 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const uint32_t length = be32(png, at);
        if (png.mid(at + 4, 4) == "IDAT")
            idat += png.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    return idat;
}

// The filtered rows, inflated by zlib; empty when that fails.
std::vector<uint8_t> filteredRows(const QByteArray& png, std::size_t rowBytes, int height)
{
    const QByteArray idat = idatOf(png);
    // Each row has one filter byte in front of its pixel bytes.
    std::vector<uint8_t> raw((rowBytes + 1) * std::size_t(height));
    uLongf size = uLongf(raw.size());
    // The size goes in as the room available and comes back as the bytes written. Too much data
    // makes uncompress fail, but too little still returns Z_OK, so the size is compared as well.
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.constData()), uLong(idat.size())) != Z_OK ||
        size != raw.size())
        return {};
    return raw;
}

// The filter byte of every row, from the inflated IDAT data.
std::vector<uint8_t> rowFilters(const QByteArray& png, std::size_t rowBytes, int height)
{
    const std::vector<uint8_t> raw = filteredRows(png, rowBytes, height);
    if (raw.empty())
        return {};
    std::vector<uint8_t> filters;
    for (int y = 0; y < height; ++y)
        filters.push_back(raw[(rowBytes + 1) * std::size_t(y)]);
    return filters;
}

// Pixels that deflate cannot shrink: it stores them.
TBitmap randomBitmap(int width, int height)
{
    TBitmap b;
    b.Allocate(width, height, TPixelFormat::pf24bit);
    uint32_t s = 7;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < 3 * width; ++x) {
            // The fixed seed and the wrapping 32-bit arithmetic give the same picture on every
            // run. The top byte is taken because the low bits of such a generator repeat after
            // short periods.
            s = s * 1664525u + 1013904223u;
            row[x] = uint8_t(s >> 24);
        }
    }
    return b;
}

// libpng and our reader both read the saved pixels from the file.
void expectSavedPixels(const QByteArray& png, const TBitmap& picture, const QString& name)
{
    TBitmap expected = picture;
    // Palette pictures are turned into colours, so that all comparisons below are between 24-bit
    // bitmaps.
    expected.SetPixelFormat(TPixelFormat::pf24bit);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A failed ASSERT leaves only this helper; the calling test goes on with its remaining checks.
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.constData(), std::size_t(png.size())));
    // The bitmaps hold blue first, so libpng is asked for that order and can write straight into
    // the rows.
    image.format = PNG_FORMAT_BGR;
    TBitmap decoded;
    decoded.Allocate(int(image.width), int(image.height), TPixelFormat::pf24bit);
    // The bitmap's own stride is passed because its rows may be padded. libpng counts it in
    // components, which are bytes here.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.ScanLine(0), png_int_32(decoded.RowStride()),
                                      nullptr))
        << image.message;
    EXPECT_TRUE(SamePixels(decoded, expected));

    const auto ours = LoadPng(ByteView(reinterpret_cast<const uint8_t*>(png.constData()), std::size_t(png.size())),
                              name);
    ASSERT_TRUE(ours);
    TBitmap read;
    read.Assign(*ours);
    read.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_TRUE(SamePixels(read, expected));
}

} // namespace

TEST(PngWriter, LibpngAndOurReaderGiveTheSavedPixels)
{
    struct Case {
        const char* name;
        TBitmap picture;
    };
    // The small sizes include rows that end inside a byte: 17 pixels of 4 bits are 68 bits, and 3
    // pixels of 1 bit fill less than one byte.
    const Case cases[] = {
        {"rgb 1x1", NoiseBitmap(1, 1, 1)},
        {"rgb 3x2", NoiseBitmap(3, 2, 2)},
        {"rgb 17x17", NoiseBitmap(17, 17, 3)},
        {"rgb 1001x3", NoiseBitmap(1001, 3, 4)},
        {"8-bit 17x5", paletteBitmap(17, 5, TPixelFormat::pf8bit, 200)},
        {"4-bit 17x3", paletteBitmap(17, 3, TPixelFormat::pf4bit, 16)},
        {"1-bit 1001x2", paletteBitmap(1001, 2, TPixelFormat::pf1bit, 2)},
        {"1-bit 3x1", paletteBitmap(3, 1, TPixelFormat::pf1bit, 2)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("saved.png"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WritePictureFile(k.picture, name);
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray png = file.readAll();
        expectSavedPixels(png, k.picture, name);

        const int bits = k.picture.PixelFormat() == TPixelFormat::pf24bit ? 24 : BitsPerPixel(k.picture.PixelFormat());
        // PNG rows are rounded up to whole bytes only, without the bitmap's padding: 1001 pixels
        // of 1 bit take 126 bytes.
        const std::size_t rowBytes = (std::size_t(k.picture.Width()) * std::size_t(bits) + 7) / 8;
        // Filter type 1 is Sub in the PNG standard; the first row must have it too.
        EXPECT_EQ(rowFilters(png, rowBytes, k.picture.Height()),
                  std::vector<uint8_t>(std::size_t(k.picture.Height()), 1));
    }
}

TEST(PngWriter, PiecesOnSeveralThreadsMakeOneStream)
{
    struct Case {
        const char* name;
        TBitmap picture;
    };
    // Each picture gives over two million bytes of filtered rows. The 1-bit one has 8188 pixel
    // bytes and a filter byte per row, so 300 rows make 2456700.
    const Case cases[] = {
        {"photo-like, three pieces", NoiseBitmap(1200, 1300, 5)},
        {"incompressible, stored blocks", randomBitmap(1000, 800)},
        {"8-bit palette", paletteBitmap(2200, 1000, TPixelFormat::pf8bit, 256)},
        {"1-bit, the widest rows", paletteBitmap(65500, 300, TPixelFormat::pf1bit, 2)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("saved.png"));
    // Saves with the given number of threads, sets the count back to 0 and returns the file's
    // bytes. A file that cannot be opened gives an empty array, which expectSavedPixels then
    // rejects for the one-thread save.
    const auto saved = [&](const TBitmap& picture, int threads) {
        SetWorkerThreads(threads);
        WritePictureFile(picture, name);
        SetWorkerThreads(0);
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The file saved with one thread is the reference for the other thread counts, and the
        // only one decoded, since the others must equal it byte for byte.
        const QByteArray png = saved(k.picture, 1);
        for (int threads : {2, 3})
            EXPECT_TRUE(saved(k.picture, threads) == png) << threads << " threads";
        expectSavedPixels(png, k.picture, name);

        // Within 1 % of the same rows deflated as one stream.
        const int bits = k.picture.PixelFormat() == TPixelFormat::pf24bit ? 24 : BitsPerPixel(k.picture.PixelFormat());
        const std::size_t rowBytes = (std::size_t(k.picture.Width()) * std::size_t(bits) + 7) / 8;
        // Deflating the rows taken from the file itself leaves the filtering out of the
        // comparison, so only the way they were deflated can differ.
        const std::vector<uint8_t> raw = filteredRows(png, rowBytes, k.picture.Height());
        ASSERT_FALSE(raw.empty());
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(7);
        // With a buffer of the bound's size the compressor cannot run out of room, which it would
        // report as a size of 0.
        std::vector<uint8_t> single(libdeflate_zlib_compress_bound(compressor, raw.size()));
        const std::size_t singleSize =
            libdeflate_zlib_compress(compressor, raw.data(), raw.size(), single.data(), single.size());
        libdeflate_free_compressor(compressor);
        ASSERT_GT(singleSize, 0u);
        const QByteArray idat = idatOf(png);
        EXPECT_LE(double(idat.size()), double(singleSize) * 1.01) << "one stream: " << singleSize;
        // Equal bytes would mean that the picture went through as one stream, and the checks above
        // would then say nothing about joining pieces.
        EXPECT_NE(idat, QByteArray(reinterpret_cast<const char*>(single.data()), qsizetype(singleSize)))
            << "not split in pieces";
    }
}
