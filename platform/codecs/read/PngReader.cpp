// SPDX-License-Identifier: MIT
// PNG files through libpng, decoded straight into the bitmap rows.
//
// Formats: palette files keep their indices (1 bit -> pf1bit, 2 and 4 bits
// -> pf4bit, 8 bits -> pf8bit); grey -> pf8bit with a grey palette (1 bit ->
// pf1bit); RGB -> pf24bit; anything with transparency (alpha channel or a
// tRNS chunk) -> pf32bit with straight alpha. No gamma correction.
//
// libpng reports fatal errors by longjmp; the two functions that drive it
// hold no C++ object with a destructor, so the jump skips nothing.
// A file cut short raises an error.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/ColourProfile.h"
#include "platform/Orientation.h"
#include "platform/SizeLimit.h"
#include "platform/Palette.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/read/PhotoReading.h"
#include "platform/codecs/read/PngReader.h"

namespace {

struct PngInput {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos;
    char message[200];
};

extern "C" void onPngRead(png_structp png, png_bytep out, png_size_t count)
{
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (count > in->size - in->pos)
        png_error(png, "Damaged or truncated PNG file");
    std::memcpy(out, in->data + in->pos, count);
    in->pos += count;
}

extern "C" void onPngError(png_structp png, png_const_charp message)
{
    auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(in->message, sizeof in->message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

extern "C" void onPngWarning(png_structp, png_const_charp) {}

enum class Target { Mono, Index2, Index4, Index8, Grey8, Bgr24, Bgra32 };

struct PngDecoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngInput input{};
    Target target = Target::Bgr24;
    png_uint_32 width = 0, height = 0;
    std::size_t rowBytes = 0;

    PngDecoder() = default;
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;
    ~PngDecoder()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Reads the header chunks and sets up the transformations. False on error.
bool readHeader(PngDecoder* s)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_structp png = s->png;
    png_infop info = s->info;
    png_set_read_fn(png, &s->input, onPngRead);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, 8 << 20);
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);

    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &s->width, &s->height, &depth, &colour, &interlace, nullptr, nullptr);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // 16-bit grey is rounded to 8 bits, 16-bit colour keeps its high byte,
    // as the reference decodes do.
    if (depth == 16 && colour == PNG_COLOR_TYPE_GRAY)
        png_set_scale_16(png);
    else if (depth == 16)
        png_set_strip_16(png);

    switch (colour) {
    case PNG_COLOR_TYPE_PALETTE:
        if (trns) {
            png_set_palette_to_rgb(png);
            png_set_tRNS_to_alpha(png);
            png_set_bgr(png);
            s->target = Target::Bgra32;
        } else {
            s->target = depth == 1 ? Target::Mono : depth == 2 ? Target::Index2 : depth == 4 ? Target::Index4 : Target::Index8;
        }
        break;
    case PNG_COLOR_TYPE_GRAY:
        if (trns) {
            png_set_expand_gray_1_2_4_to_8(png);
            png_set_tRNS_to_alpha(png);
            png_set_gray_to_rgb(png);
            s->target = Target::Bgra32;
        } else if (depth == 1) {
            s->target = Target::Mono;
        } else {
            png_set_expand_gray_1_2_4_to_8(png);
            s->target = Target::Grey8;
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        s->target = Target::Bgra32;
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_bgr(png);
        if (trns) {
            png_set_tRNS_to_alpha(png);
            s->target = Target::Bgra32;
        } else {
            s->target = Target::Bgr24;
        }
        break;
    default: // RGB + alpha
        png_set_bgr(png);
        s->target = Target::Bgra32;
        break;
    }
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    s->rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readRows(PngDecoder* s, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_read_image(s->png, rows);
    return true;
}

TPixelFormat formatOf(Target t)
{
    switch (t) {
    case Target::Mono: return TPixelFormat::pf1bit;
    case Target::Index2:
    case Target::Index4: return TPixelFormat::pf4bit;
    case Target::Index8:
    case Target::Grey8: return TPixelFormat::pf8bit;
    case Target::Bgr24: return TPixelFormat::pf24bit;
    case Target::Bgra32: return TPixelFormat::pf32bit;
    }
    return TPixelFormat::pf24bit;
}

QString pngError(const PngDecoder& s) { return QString::fromUtf8(s.input.message); }

} // namespace

std::unique_ptr<TGraphic> LoadPng(ByteView data, const QString&)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0)
        throw Exception(QCoreApplication::translate("PngReader", "Not a PNG file"));

    // Every chunk must lie inside the file: libpng would first allocate
    // (and clear) the buffer for a chunk claiming gigabytes, then find the
    // file short.
    for (std::size_t p = 8; p + 8 <= data.size();) {
        const uint32_t length = ReadU32BE(&data[p]);
        if (length > data.size() - p - 8 || data.size() - p - 8 - length < 4)
            throw Exception(DamagedFileText("PNG"));
        if (std::memcmp(&data[p + 4], "IEND", 4) == 0)
            break;
        p += 12 + std::size_t(length);
    }

    // A size past the limit is refused with the text every reader gives
    // (libpng has limits of its own, with texts of its own).
    if (data.size() >= 24 && std::memcmp(&data[12], "IHDR", 4) == 0) {
        CheckPictureSize(int64_t(ReadU32BE(&data[16])), int64_t(ReadU32BE(&data[20])), 1);
    }

    PngDecoder s;
    s.input.data = data.data();
    s.input.size = data.size();
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.input, onPngError, onPngWarning);
    if (!s.png || !(s.info = png_create_info_struct(s.png)))
        throw Exception(QCoreApplication::translate("PngReader", "Out of memory"));
    if (!readHeader(&s))
        throw Exception(pngError(s));

    const TPixelFormat format = formatOf(s.target);
    CheckPictureSize(s.width, s.height, BitsPerPixel(format));
    TBitmap bitmap;
    if (s.target == Target::Mono && png_get_valid(s.png, s.info, PNG_INFO_PLTE) == 0) {
        bitmap.SetPalette({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    } else if (s.target == Target::Grey8) {
        bitmap.SetPalette(GreyPalette());
    } else if (format != TPixelFormat::pf24bit && format != TPixelFormat::pf32bit) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(s.png, s.info, &entries, &count);
        std::vector<QRgb> palette;
        for (int i = 0; i < count; ++i)
            palette.push_back(qRgb(entries[i].red, entries[i].green, entries[i].blue));
        bitmap.SetPalette(std::move(palette));
    }
    bitmap.Allocate(int(s.width), int(s.height), format);
    if (s.rowBytes > bitmap.ByteStride())
        throw Exception(QCoreApplication::translate("PngReader", "Damaged PNG file"));

    uint8_t* top = bitmap.ScanLine(0);
    const std::ptrdiff_t step = bitmap.RowStride();
    std::vector<png_bytep> rows(s.height);
    for (png_uint_32 y = 0; y < s.height; ++y)
        rows[y] = top + std::ptrdiff_t(y) * step;
    if (!readRows(&s, rows.data()))
        throw Exception(pngError(s));

    // 2-bit rows were read as they are; widen them in place to 4 bits.
    if (s.target == Target::Index2) {
        std::vector<uint8_t> packed(s.rowBytes);
        for (png_uint_32 y = 0; y < s.height; ++y) {
            std::memcpy(packed.data(), rows[y], s.rowBytes);
            for (png_uint_32 x = 0; x < s.width; x += 2) {
                const int b = packed[x >> 2] >> (4 - 2 * (x & 3));
                rows[y][x >> 1] = uint8_t((((b >> 2) & 3) << 4) | (b & 3));
            }
        }
    }
    PhotoInfo photo = ReadPngPhoto(data);
    const bool grey = (png_get_color_type(s.png, s.info) & PNG_COLOR_MASK_COLOR) == 0;
    SettleDecodedColour(bitmap, photo.icc, grey);
    auto result = std::make_unique<TBitmap>(Oriented(bitmap, ExifOrientation(photo.exif)));
    result->SetPhoto(photo);
    return result;
}
