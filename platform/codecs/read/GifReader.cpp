// SPDX-License-Identifier: MIT
// GIF files through giflib: the first image, placed on the logical screen
// (grown to hold the image if the image reaches past it), as an 8-bit
// palette bitmap. A transparent index makes the bitmap transparent with that
// entry's colour. Screen pixels the image does not cover take the
// transparent index when there is one, else index 0. A file without any
// colour table shows its indices as grey levels. Image data that ends
// early keeps the rows decoded so far.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/Colors.h"
#include "platform/SizeLimit.h"
#include "platform/Palette.h"
#include "platform/codecs/read/GifReader.h"

namespace {

// The colour the transparent index is keyed by: a colour no other entry
// holds, so that no opaque pixel turns see-through with it. White when it is
// free (the transparent pixels then lie on white even where the key is not
// looked at), else the nearest free colour below it.
QRgb uniqueKey(const std::vector<QRgb>& palette, int transparent)
{
    auto taken = [&](QRgb c) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (int(i) != transparent && (palette[i] & 0xFFFFFF) == (c & 0xFFFFFF))
                return true;
        return false;
    };
    // At most 256 entries: one of the first 257 near-whites is free.
    for (int n = 0;; ++n) {
        const QRgb c = qRgb(255 - n / 64, 255 - (n / 8) % 8, 255 - n % 8);
        if (!taken(c))
            return c;
    }
}

struct GifInput {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

extern "C" int onGifRead(GifFileType* gif, GifByteType* out, int count)
{
    auto* in = static_cast<GifInput*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(count, 0)), in->size - in->pos);
    std::memcpy(out, in->data + in->pos, n);
    in->pos += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

[[noreturn]] void gifFail(int code)
{
    const char* text = GifErrorString(code);
    throw Exception(QCoreApplication::translate("GifReader", "GIF error: %1").arg(QString::fromUtf8(text ? text : "damaged file")));
}

} // namespace

std::unique_ptr<TGraphic> LoadGif(ByteView data, const QString&)
{
    GifInput input{data.data(), data.size(), 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, onGifRead, &error));
    if (!gif)
        gifFail(error);
    GifFileType* g = gif.get();

    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(g, &type) == GIF_ERROR)
            gifFail(g->Error);
        if (type == TERMINATE_RECORD_TYPE)
            throw Exception(QCoreApplication::translate("GifReader", "GIF file holds no picture"));
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(g, &code, &block) == GIF_ERROR)
                gifFail(g->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &control);
            while (block)
                if (DGifGetExtensionNext(g, &block) == GIF_ERROR)
                    gifFail(g->Error);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            gifFail(D_GIF_ERR_WRONG_RECORD);
        break;
    }
    if (DGifGetImageDesc(g) == GIF_ERROR)
        gifFail(g->Error);

    const GifImageDesc& image = g->Image;
    const int64_t width = std::max<int64_t>(g->SWidth, int64_t(image.Left) + image.Width);
    const int64_t height = std::max<int64_t>(g->SHeight, int64_t(image.Top) + image.Height);
    if (width <= 0 || height <= 0 || image.Width < 0 || image.Height < 0)
        throw Exception(QCoreApplication::translate("GifReader", "Invalid GIF picture size (%1 x %2)").arg(width).arg(height));
    CheckPictureSize(width, height, 8);

    const ColorMapObject* map = image.ColorMap ? image.ColorMap : g->SColorMap;
    std::vector<QRgb> palette;
    if (map && map->Colors) {
        for (int i = 0; i < map->ColorCount; ++i)
            palette.push_back(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    } else {
        palette = GreyPalette();
    }

    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPalette(palette);
    bitmap->Allocate(int(width), int(height), TPixelFormat::pf8bit);
    const int transparent = control.TransparentColor;
    uint8_t* top = bitmap->ScanLine(0);
    const std::ptrdiff_t step = bitmap->RowStride();
    const uint8_t fill = transparent >= 0 ? uint8_t(transparent) : 0;
    for (int64_t y = 0; y < height; ++y)
        std::memset(top + y * step, fill, bitmap->ByteStride());

    if (image.Width > 0 && image.Height > 0) {
        // Interlaced images arrive in four passes of rows.
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        const int passes = image.Interlace ? 4 : 1;
        bool complete = true;
        for (int pass = 0; pass < passes && complete; ++pass) {
            const int first = image.Interlace ? kStart[pass] : 0;
            const int every = image.Interlace ? kStep[pass] : 1;
            for (int y = first; y < image.Height && complete; y += every) {
                uint8_t* row = top + (int64_t(image.Top) + y) * step + image.Left;
                if (DGifGetLine(g, row, image.Width) == GIF_ERROR) {
                    // Image data that simply runs out keeps what was decoded
                    // (the rest shows the screen fill); damaged data is refused.
                    if (g->Error != D_GIF_ERR_READ_FAILED)
                        gifFail(g->Error);
                    complete = false;
                    bitmap->SetDamaged(true);
                }
            }
        }
    }

    if (transparent >= 0) {
        const QRgb c = uniqueKey(palette, transparent);
        if (transparent < int(palette.size()) && palette[std::size_t(transparent)] != c) {
            palette[std::size_t(transparent)] = c;
            bitmap->SetPalette(palette);
        }
        bitmap->SetTransparent(true);
        bitmap->SetTransparentColor(RGBColor(qRed(c), qGreen(c), qBlue(c)));
    }
    return bitmap;
}
