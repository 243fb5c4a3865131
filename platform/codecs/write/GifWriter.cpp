// SPDX-License-Identifier: MIT
// GIF writer: giflib does the LZW coding. Palette bitmaps keep their own
// palette; every other bitmap is reduced to 256 colours: the 20 static
// colours of the classic system palette at entries 0-9 and 246-255, and
// 236 colours chosen for the picture by octree quantisation in between.
// Each pixel takes the nearest palette colour, without dithering.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/Colors.h"
#include "platform/Palette.h"
#include "platform/codecs/write/OctreeQuantizer.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/write/WriterFormats.h"

namespace {

// WriteGif sends 1, 4 and 8-bit bitmaps through writePaletteBitmap and turns others into 24-bit
// rows, which are mapped onto the palette built by GifPalette. Both paths drive GifEncoder in the
// same order: Begin once, PutRow for each row from the top, then End. The encoded bytes reach the
// OutputFile through the Sink, which also holds the text of a failed write until the encoder can
// throw it. The 236 is what 256 entries leave beside the 20 static ones.
constexpr int kPictureColours = 236;

// The order matters: GifPalette puts the first ten at the front of the palette and the last ten at
// its end.
const std::array<QRgb, 20> kStaticColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
    qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(192, 220, 192), qRgb(166, 202, 240),
    qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),
    qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)};

// Handed to giflib as user data, so it must outlive the GifEncoder, whose destructor may still
// write through it.
struct Sink {
    OutputFile* out;
    QString error;
};

// An exception must not unwind through giflib's C frames, so its text is kept in the sink and 0 is
// returned. giflib takes the short count as a write error, and fail() then throws the kept text.
int writeData(GifFileType* gif, const GifByteType* data, int size)
{
    auto* sink = static_cast<Sink*>(gif->UserData);
    try {
        sink->out->Write(data, std::size_t(size));
        return size;
    } catch (const std::exception& e) {
        sink->error = QString::fromUtf8(e.what());
        return 0;
    }
}

class GifEncoder {
public:
    explicit GifEncoder(Sink& sink) : sink_(sink)
    {
        int error = 0;
        gif_ = EGifOpen(&sink, writeData, &error);
        if (!gif_)
            throw Exception(QCoreApplication::translate("GifWriter", "GIF error: %1").arg(QString::fromLatin1(GifErrorString(error))));
    }
    ~GifEncoder()
    {
        // Reached with an open handle only when something threw before End; the result is ignored
        // because a destructor must not throw.
        if (gif_)
            EGifCloseFile(gif_, nullptr);
    }
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    void Begin(int width, int height, const std::vector<QRgb>& palette, int bits, int transparentIndex)
    {
        // giflib accepts only colour maps whose size is a power of two, so a shorter palette is
        // padded with black: 10 colours at 4 bits give 16 entries, the last 6 black.
        std::vector<GifColorType> colours(std::size_t(1) << bits, GifColorType{0, 0, 0});
        for (std::size_t i = 0; i < colours.size() && i < palette.size(); ++i)
            colours[i] = GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                      GifByteType(qBlue(palette[i]))};
        ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
        if (!map)
            throw Exception(QCoreApplication::translate("GifWriter", "Out of memory"));
        // The extension for transparency needs GIF89a. The version goes out with the screen
        // descriptor, so it must be set first.
        EGifSetGifVersion(gif_, transparentIndex >= 0);
        const int result = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
        // giflib has made its own copy of the map; freeing ours before the check avoids a leak
        // when check throws.
        GifFreeMapObject(map);
        check(result);
        // A graphics control block applies to the image that follows it, so it must precede the
        // image descriptor.
        if (transparentIndex >= 0) {
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparentIndex};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension));
        }
        check(EGifPutImageDesc(gif_, 0, 0, width, height, false, nullptr));
    }
    // giflib masks the indices in place, so the row must be ours.
    void PutRow(uint8_t* indices, int width) { check(EGifPutLine(gif_, indices, width)); }
    void End()
    {
        int error = 0;
        GifFileType* gif = gif_;
        // EGifCloseFile releases the handle even when it fails, so the member is cleared first to
        // keep the destructor from closing it again. For the same reason the error code comes back
        // through a local, not from gif_->Error.
        gif_ = nullptr;
        if (EGifCloseFile(gif, &error) != GIF_OK)
            fail(error);
    }

private:
    void check(int result)
    {
        if (result != GIF_OK)
            fail(gif_->Error);
    }
    [[noreturn]] void fail(int error)
    {
        // The output file's own message says more than giflib's general write error, so it wins.
        if (!sink_.error.isEmpty())
            throw Exception(sink_.error);
        throw Exception(QCoreApplication::translate("GifWriter", "GIF error: %1").arg(QString::fromLatin1(GifErrorString(error))));
    }

    Sink& sink_;
    GifFileType* gif_ = nullptr;
};

void writePaletteBitmap(const TBitmap& bitmap, GifEncoder& gif)
{
    const int bits = BitsPerPixel(bitmap.PixelFormat());
    const int width = bitmap.Width();
    const std::vector<QRgb>& palette = bitmap.Palette();
    int transparent = -1;
    if (bitmap.Transparent()) {
        const TColor c = bitmap.TransparentColor();
        // The search stops at the entries a pixel can address and the palette really has, so the
        // black padding added by Begin is never chosen.
        transparent = NearestIndex(palette.data(), std::min(std::size_t(1) << bits, palette.size()), GetRValue(c),
                                   GetGValue(c), GetBValue(c));
    }
    gif.Begin(width, bitmap.Height(), palette, bits, transparent);
    std::vector<uint8_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* src = bitmap.ConstScanLine(y);
        if (bits == 8)
            std::memcpy(row.data(), src, row.size());
        else if (bits == 4)
            for (int x = 0; x < width; ++x)
                row[std::size_t(x)] = uint8_t((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4));
        else
            for (int x = 0; x < width; ++x)
                row[std::size_t(x)] = uint8_t((src[x >> 3] >> (7 - (x & 7))) & 1);
        gif.PutRow(row.data(), width);
    }
}

} // namespace

std::vector<QRgb> GifPalette(const TBitmap& rgb)
{
    OctreeQuantizer quantizer(kPictureColours);
    for (int y = 0; y < rgb.Height(); ++y)
        quantizer.AddRow(rgb.ConstScanLine(y), rgb.Width());
    const std::vector<QRgb> chosen = quantizer.Palette();
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    std::copy(kStaticColours.begin(), kStaticColours.begin() + 10, palette.begin());
    // At most 236 colours come back, so they end at entry 245 or earlier. With 100 chosen, entries
    // 10 to 109 are filled and 110 to 245 stay black.
    std::copy(chosen.begin(), chosen.end(), palette.begin() + 10);
    std::copy(kStaticColours.begin() + 10, kStaticColours.end(), palette.begin() + 246);
    return palette;
}

void WriteGif(const TBitmap& bitmap, OutputFile& out)
{
    if (bitmap.Empty())
        throw Exception(QCoreApplication::translate("GifWriter", "Cannot write an empty picture"));
    Sink sink{&out, QString()};
    GifEncoder gif(sink);
    const TPixelFormat format = bitmap.PixelFormat();
    if (format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit) {
        writePaletteBitmap(bitmap, gif);
        gif.End();
        return;
    }
    // Declared out here because rgb may refer to it until the last row is written.
    TBitmap converted;
    const TBitmap* rgb = &As24Bit(bitmap, converted);
    const std::vector<QRgb> palette = GifPalette(*rgb);
    NearestColourMap map(palette);
    int transparent = -1;
    if (bitmap.Transparent()) {
        const TColor c = rgb->TransparentColor();
        // Looked up in the same map as the pixels, so the index refers to the palette given to
        // Begin.
        transparent = map.Index(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    const int width = rgb->Width();
    gif.Begin(width, rgb->Height(), palette, 8, transparent);
    std::vector<uint8_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < rgb->Height(); ++y) {
        map.MapRow(rgb->ConstScanLine(y), width, row.data());
        gif.PutRow(row.data(), width);
    }
    gif.End();
}
