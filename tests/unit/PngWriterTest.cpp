// Saved PNG files read back, by libpng itself and by our reader, as the
// pixels saved, and every row carries the sub filter.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "BitmapCheck.h"
#include "platform/codecs/PngReader.h"
#include "platform/codecs/Writers.h"

namespace {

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
        std::memset(row, 0, b.ByteStride());
        for (int x = 0; x < width; ++x) {
            const int index = (x * 7 + y * 3) % colours;
            const int bit = x * bits;
            row[bit / 8] |= uint8_t(index << (8 - bits - bit % 8));
        }
    }
    return b;
}

uint32_t be32(const QByteArray& a, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(a.constData() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The filter byte of every row, from the inflated IDAT data.
std::vector<uint8_t> rowFilters(const QByteArray& png, std::size_t rowBytes, int height)
{
    QByteArray idat;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const uint32_t length = be32(png, at);
        if (png.mid(at + 4, 4) == "IDAT")
            idat += png.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    std::vector<uint8_t> raw((rowBytes + 1) * std::size_t(height));
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.constData()), uLong(idat.size())) != Z_OK ||
        size != raw.size())
        return {};
    std::vector<uint8_t> filters;
    for (int y = 0; y < height; ++y)
        filters.push_back(raw[(rowBytes + 1) * std::size_t(y)]);
    return filters;
}

} // namespace

TEST(PngWriter, LibpngAndOurReaderGiveTheSavedPixels)
{
    struct Case {
        const char* name;
        TBitmap picture;
    };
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
        TBitmap expected = k.picture;
        expected.SetPixelFormat(TPixelFormat::pf24bit);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.constData(), std::size_t(png.size())));
        image.format = PNG_FORMAT_BGR;
        TBitmap decoded;
        decoded.Allocate(int(image.width), int(image.height), TPixelFormat::pf24bit);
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

        const int bits = k.picture.PixelFormat() == TPixelFormat::pf24bit ? 24 : BitsPerPixel(k.picture.PixelFormat());
        const std::size_t rowBytes = (std::size_t(k.picture.Width()) * std::size_t(bits) + 7) / 8;
        EXPECT_EQ(rowFilters(png, rowBytes, k.picture.Height()),
                  std::vector<uint8_t>(std::size_t(k.picture.Height()), 1));
    }
}
