// SPDX-License-Identifier: MIT
// Windows BMP writer: the bitmap's own pixel format and palette, rows
// bottom-up as the format stores them.
#include <cstring>
#include <vector>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/write/WriterFormats.h"

void WriteBmp(const TBitmap& bitmap, OutputFile& out)
{
    const TPixelFormat format = bitmap.PixelFormat();
    const int bits = BitsPerPixel(format);
    const int width = bitmap.Width(), height = bitmap.Height();
    const bool bitfields = format == TPixelFormat::pf16bit;
    const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
    const uint32_t headerBytes = 14 + 40 + (bitfields ? 12 : 0) + colours * 4;
    const std::size_t stride = BitmapStride(width, bits);
    const std::size_t imageBytes = stride * std::size_t(height);
    if (imageBytes + headerBytes > 0xFFFFFFFFu)
        throw Exception(QCoreApplication::translate("BmpWriter", "Picture too large for a BMP file"));

    out.Put16('B' | ('M' << 8));
    out.Put32(uint32_t(headerBytes + imageBytes));
    out.Put32(0);
    out.Put32(headerBytes);
    out.Put32(40);
    out.Put32(uint32_t(width));
    out.Put32(uint32_t(height)); // positive: bottom-up rows
    out.Put16(1);
    out.Put16(uint16_t(bits));
    out.Put32(bitfields ? 3 : 0); // BI_BITFIELDS for 5-6-5, else BI_RGB (5-5-5 at 16 bits)
    out.Put32(uint32_t(imageBytes));
    out.Put32(3780); // 96 dots per inch
    out.Put32(3780);
    out.Put32(colours);
    out.Put32(0);
    if (bitfields) {
        out.Put32(0xF800);
        out.Put32(0x07E0);
        out.Put32(0x001F);
    }
    const std::vector<QRgb>& palette = bitmap.Palette();
    for (uint32_t i = 0; i < colours; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        const uint8_t entry[4] = {uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0};
        out.Write(entry, 4);
    }

    // Row padding and the unused bits of a last partial byte go out as
    // zeros, never as whatever the store held there.
    const std::size_t usedBits = std::size_t(width) * std::size_t(bits);
    const std::size_t usedBytes = (usedBits + 7) / 8;
    const uint8_t lastMask = usedBits % 8 ? uint8_t(0xFF << (8 - usedBits % 8)) : uint8_t(0xFF);
    std::vector<uint8_t> row(stride, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::memcpy(row.data(), bitmap.ConstScanLine(y), usedBytes);
        if (usedBytes)
            row[usedBytes - 1] &= lastMask;
        out.Write(row.data(), stride);
    }
}

void TBitmap::SaveToFile(const QString& fileName) const
{
    OutputFile out(fileName);
    WriteBmp(*this, out);
    out.Commit();
}
