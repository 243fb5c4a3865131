// Windows BMP writer: the bitmap's own pixel format and palette, rows
// bottom-up as the format stores them.
#include <cstring>
#include <vector>

#include <QSaveFile>

#include "../Bitmap.h"
#include "../SizeLimit.h"

namespace {

// Low byte first. Bits above the lower 16 are dropped.
void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

} // namespace

void TBitmap::SaveToFile(const QString& fileName) const
{
    const int bits = BitsPerPixel(format_);
    const bool bitfields = format_ == TPixelFormat::pf16bit;
    // Only indexed pictures have a colour table: 16 entries at 4 bits, 256 at 8.
    const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
    // The pixels start here. At 8 bits that is 14 + 40 + 256 * 4 = 1078.
    const uint32_t headerBytes = 14 + 40 + (bitfields ? 12 : 0) + colours * 4;
    const std::size_t stride = BitmapStride(width_, bits);
    const std::size_t imageBytes = stride * std::size_t(height_);
    // The size field in the header holds 32 bits, so a larger picture is refused before the file
    // is opened.
    if (imageBytes + headerBytes > 0xFFFFFFFFu)
        throw Exception("Picture too large for a BMP file");

    std::vector<uint8_t> header;
    header.reserve(headerBytes);
    header.push_back('B');
    header.push_back('M');
    put32(header, uint32_t(headerBytes + imageBytes));
    put32(header, 0);
    put32(header, headerBytes);
    put32(header, 40);
    put32(header, uint32_t(width_));
    // A positive height means bottom-up rows, which the writing loop below must match.
    put32(header, uint32_t(height_));
    put16(header, 1);
    put16(header, uint16_t(bits));
    put32(header, bitfields ? 3 : 0);
    put32(header, uint32_t(imageBytes));
    put32(header, 3780); // 96 dots per inch
    put32(header, 3780);
    put32(header, colours);
    put32(header, 0);
    if (bitfields) {
        put32(header, 0xF800);
        put32(header, 0x07E0);
        put32(header, 0x001F);
    }
    // A palette shorter than the table is padded with black, so the header keeps the length
    // already announced in headerBytes.
    for (uint32_t i = 0; i < colours; ++i) {
        const QRgb c = i < palette_.size() ? palette_[i] : qRgb(0, 0, 0);
        header.push_back(uint8_t(qBlue(c)));
        header.push_back(uint8_t(qGreen(c)));
        header.push_back(uint8_t(qRed(c)));
        header.push_back(0);
    }

    // QSaveFile writes to a temporary file. Leaving by an exception before commit discards it and
    // keeps the old target.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    bool ok = file.write(reinterpret_cast<const char*>(header.data()), qint64(header.size())) == qint64(header.size());
    for (int y = height_ - 1; ok && y >= 0; --y)
        ok = file.write(reinterpret_cast<const char*>(ConstScanLine(y)), qint64(stride)) == qint64(stride);
    if (!ok || !file.commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}
