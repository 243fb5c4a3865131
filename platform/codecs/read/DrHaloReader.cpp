// SPDX-License-Identifier: MIT
#include "platform/codecs/read/DrHaloReader.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"

namespace {

constexpr const char* kFamily = "Dr. Halo";
constexpr CursorErrors kErrors = CursorErrors::DamagedFile(kFamily);
constexpr std::size_t kPaletteHeader = 40;
constexpr std::size_t kPaletteBlock = 512;

// The palette file beside the picture: same base name, .pal in any case.
QString paletteFileFor(const QString& fileName)
{
    if (fileName.isEmpty())
        return QString();
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QStringList candidates = info.dir().entryList({base + QStringLiteral(".*")}, QDir::Files);
    QString found;
    for (const QString& name : candidates) {
        const QFileInfo c(name);
        if (c.suffix().compare(QLatin1String("pal"), Qt::CaseInsensitive) != 0)
            continue;
        if (c.completeBaseName() == base)
            return info.dir().filePath(name);
        if (found.isEmpty() && c.completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
            found = info.dir().filePath(name);
    }
    return found;
}

} // namespace

std::vector<QRgb> ReadDrHaloPalette(ByteView data)
{
    // A 40-byte header ("AH", sizes, the largest index and the largest level
    // of each primary), then R, G, B triples of 16-bit levels packed in
    // 512-byte blocks that no triple straddles.
    if (data.size() < kPaletteHeader || data[0] != 'A' || data[1] != 'H')
        return {};
    ByteCursor in(data, kErrors);
    in.Seek(12);
    const int maxIndex = in.U16LE();
    const int maxLevel[3] = {in.U16LE(), in.U16LE(), in.U16LE()};
    if (maxIndex > 255 || maxLevel[0] == 0 || maxLevel[1] == 0 || maxLevel[2] == 0)
        return {};
    std::vector<QRgb> pal(256, qRgb(0, 0, 0));
    std::size_t pos = kPaletteHeader;
    for (int i = 0; i <= maxIndex; ++i) {
        if (pos % kPaletteBlock + 6 > kPaletteBlock)
            pos = (pos / kPaletteBlock + 1) * kPaletteBlock;
        if (pos + 6 > data.size())
            return {};
        int level[3];
        for (int c = 0; c < 3; ++c) {
            const int v = std::min(data[pos + 2 * c] | (data[pos + 2 * c + 1] << 8), maxLevel[c]);
            level[c] = (v * 255 + maxLevel[c] / 2) / maxLevel[c];
        }
        pal[std::size_t(i)] = qRgb(level[0], level[1], level[2]);
        pos += 6;
    }
    return pal;
}

std::unique_ptr<TGraphic> LoadDrHalo(ByteView data, const QString& fileName)
{
    ByteCursor in(data, kErrors);
    const int width = in.U16LE();
    const int height = in.U16LE();
    in.Skip(2);
    if (width == 0 || height == 0)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the picture has no pixels"));
    CheckPictureSize(width, height, 8);

    std::vector<QRgb> pal;
    const QString palName = paletteFileFor(fileName);
    if (!palName.isEmpty()) {
        QFile f(palName);
        if (f.open(QIODevice::ReadOnly) && f.size() <= 1 << 20) {
            const QByteArray bytes = f.readAll();
            pal = ReadDrHaloPalette(ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
        }
    }
    // Without a usable palette the indices show as grey levels.
    if (pal.empty())
        pal = GreyPalette();

    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPalette(std::move(pal));
    bitmap->Allocate(width, height, TPixelFormat::pf8bit);
    uint8_t* line = bitmap->ScanLine(0);
    const std::ptrdiff_t stride = bitmap->RowStride();
    for (int y = 0; y < height; ++y, line += stride) {
        // Each row: its byte count, then packets: 0 ends the row, a count
        // with the top bit set repeats the next byte, any other count is
        // followed by that many literal bytes.
        const int rowLength = in.U16LE();
        ByteCursor row(in.Take(rowLength), kErrors);
        int x = 0;
        while (row.Remaining() > 0) {
            const int c = row.U8();
            if (c == 0)
                break;
            const int n = c & 0x7F;
            const int put = std::min(n, width - x);
            if (c & 0x80) {
                const uint8_t v = row.U8();
                std::memset(line + x, v, std::size_t(put));
            } else {
                std::memcpy(line + x, row.Take(n).data(), std::size_t(put));
            }
            x += put;
        }
        // A short row leaves the rest at index 0.
        std::memset(line + x, 0, std::size_t(width - x));
    }
    return bitmap;
}
