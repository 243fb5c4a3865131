// SPDX-License-Identifier: MIT
// Windows icons and cursors (.ico, .cur): the directory's best entry (the
// largest, then the deepest; of equals the last), coded either as a DIB
// with an AND mask below its pixels or as a PNG file. The result is a TIcon
// holding 32-bit pixels with straight alpha.
#include <cstring>

#include <QCoreApplication>

#include "platform/Icon.h"
#include "platform/codecs/ByteCursor.h"
#include "platform/codecs/read/DibDecoder.h"
#include "platform/codecs/read/IcoReader.h"
#include "platform/codecs/read/PngReader.h"

namespace {

constexpr const char* kKind = "icon";
constexpr CursorErrors kIconErrors = CursorErrors::DamagedOrTruncated(kKind);

struct Entry {
    std::size_t offset = 0;
    std::size_t size = 0;
    int64_t area = 0;
    int depth = 0;
};

// Applies the 1-bit AND mask (1 = transparent) that follows the colour
// pixels. Rows the file lacks stay opaque.
void applyAndMask(QImage& image, ByteView entry, std::size_t maskOffset)
{
    const int w = image.width(), h = image.height();
    const std::size_t stride = std::size_t((w + 31) / 32) * 4;
    for (int y = 0; y < h; ++y) {
        const std::size_t rowStart = maskOffset + std::size_t(h - 1 - y) * stride;
        if (rowStart > entry.size() || entry.size() - rowStart < stride)
            continue;
        const uint8_t* mask = entry.data() + rowStart;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            if ((mask[x >> 3] >> (7 - (x & 7))) & 1)
                line[x] = 0;
    }
}

bool alphaUsed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]))
                return true;
    }
    return false;
}

QImage decodeEntry(ByteView entry, const QString& fileName)
{
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (entry.size() >= 8 && std::memcmp(entry.data(), kPng, 8) == 0) {
        const auto graphic = LoadPng(entry, fileName);
        const auto* bitmap = dynamic_cast<const TBitmap*>(graphic.get());
        if (!bitmap)
            throw Exception(DamagedFileText(kKind));
        return bitmap->ToImage().convertToFormat(QImage::Format_ARGB32);
    }
    DibOptions options;
    options.kind = kKind;
    options.icon = true;
    const DibResult dib = DecodeDib(entry, 0, 0, options);
    QImage image = dib.bitmap.ToImage().convertToFormat(QImage::Format_ARGB32);
    // 32-bit entries carry alpha; one whose alpha is all zero relies on its mask.
    if (!dib.fileAlpha || !alphaUsed(image)) {
        if (dib.fileAlpha) {
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    line[x] |= 0xFF000000u;
            }
        }
        applyAndMask(image, entry, dib.pixelEnd);
    }
    return image;
}

} // namespace

std::unique_ptr<TGraphic> LoadIcon(ByteView data, const QString& fileName)
{
    ByteCursor r(data, kIconErrors);
    const uint16_t reserved = r.U16LE();
    const uint16_t type = r.U16LE();
    const uint16_t count = r.U16LE();
    if (reserved != 0 || (type != 1 && type != 2))
        throw Exception(QCoreApplication::translate("IcoReader", "Not an icon file"));
    if (count == 0)
        throw Exception(QCoreApplication::translate("IcoReader", "The icon file holds no picture"));
    r.Need(std::size_t(count) * 16);

    Entry best;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const int w = r.U8(), h = r.U8(), colours = r.U8();
        r.Skip(3);
        const int bits = r.U16LE();
        const uint32_t size = r.U32LE();
        const uint32_t offset = r.U32LE();
        if (offset >= data.size() || size == 0)
            continue;
        Entry e;
        e.offset = offset;
        // Some writers get the length wrong: take what the file holds.
        e.size = std::min<std::size_t>(size, data.size() - offset);
        e.area = int64_t(w ? w : 256) * (h ? h : 256);
        // Cursors keep the hot spot where icons keep the depth.
        e.depth = type == 1 ? bits : 0;
        for (int c = colours - 1; !e.depth && c > 0; c >>= 1)
            ++e.depth;
        if (!found || e.area > best.area || (e.area == best.area && e.depth >= best.depth)) {
            best = e;
            found = true;
        }
    }
    if (!found)
        throw Exception(DamagedFileText(kKind));
    return std::make_unique<TIcon>(decodeEntry(data.subspan(best.offset, best.size), fileName));
}
