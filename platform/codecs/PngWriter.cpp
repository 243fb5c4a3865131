// PNG writer: libpng. Palette bitmaps keep their depth and palette, every
// other bitmap becomes 8-bit RGB without alpha. Not interlaced,
// compression level 7, the "sub" row filter only.
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "../Bitmap.h"
#include "../Colors.h"
#include "OutputFile.h"
#include "WriterFormats.h"

namespace {

constexpr int kCompressionLevel = 7;

// Everything the encoder needs; set up before libpng can jump, so that a
// jump out of the library skips no destructor.
struct PngJob {
    const TBitmap* pixels = nullptr;
    bool indexed = false;
    int depth = 8;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;  // tRNS of a palette image
    png_color_16 key{};             // tRNS of an RGB image
    bool transparent = false;
    std::vector<png_byte> row;      // a packed row with its unused bits cleared
    OutputFile* out = nullptr;
    QString error;
};

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    if (job->error.isEmpty())
        job->error = QStringLiteral("PNG error: %1").arg(QString::fromLatin1(message));
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void writeData(png_structp png, png_bytep data, png_size_t size)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    bool written = true;
    try {
        job->out->Write(data, size);
    } catch (const std::exception& e) {
        job->error = QString::fromUtf8(e.what());
        written = false;
    }
    if (!written)
        png_error(png, "write failed");
}

void flushData(png_structp) {}

// The palette entry that stands for a colour: an exact match first, else
// the nearest.
int paletteIndex(const std::vector<png_color>& palette, TColor colour)
{
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    int best = 0, bestDistance = INT32_MAX;
    for (int i = 0; i < int(palette.size()); ++i) {
        const int dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void encode(png_structp png, png_infop info, PngJob& job)
{
    if (setjmp(png_jmpbuf(png)))
        throw Exception(job.error);
    const TBitmap& b = *job.pixels;
    png_set_write_fn(png, &job, writeData, flushData);
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_buffer_size(png, 1 << 18);
    png_set_IHDR(png, info, png_uint_32(b.Width()), png_uint_32(b.Height()), job.depth,
                 job.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (job.indexed)
        png_set_PLTE(png, info, job.palette.data(), int(job.palette.size()));
    if (job.transparent) {
        if (job.indexed)
            png_set_tRNS(png, info, job.alphas.data(), int(job.alphas.size()), nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &job.key);
    }
    png_write_info(png, info);
    if (job.indexed) {
        const std::size_t usedBits = std::size_t(b.Width()) * std::size_t(job.depth);
        const std::size_t bytes = (usedBits + 7) / 8;
        const png_byte lastMask = usedBits % 8 ? png_byte(0xFF << (8 - usedBits % 8)) : png_byte(0xFF);
        for (int y = 0; y < b.Height(); ++y) {
            std::memcpy(job.row.data(), b.ConstScanLine(y), bytes);
            job.row[bytes - 1] &= lastMask;
            png_write_row(png, job.row.data());
        }
    } else {
        png_set_bgr(png);
        for (int y = 0; y < b.Height(); ++y)
            png_write_row(png, b.ConstScanLine(y));
    }
    png_write_end(png, info);
}

struct PngWriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteStruct() { png_destroy_write_struct(&png, &info); }
};

} // namespace

void WritePng(const TBitmap& bitmap, OutputFile& out)
{
    if (bitmap.Empty())
        throw Exception("Cannot write an empty picture");
    PngJob job;
    job.out = &out;
    TBitmap converted;
    job.pixels = &bitmap;
    const TPixelFormat format = bitmap.PixelFormat();
    job.indexed = format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
    if (job.indexed) {
        job.depth = BitsPerPixel(format);
        job.palette.resize(std::size_t(1) << job.depth, png_color{0, 0, 0});
        const std::vector<QRgb>& palette = bitmap.Palette();
        for (std::size_t i = 0; i < job.palette.size() && i < palette.size(); ++i)
            job.palette[i] = png_color{png_byte(qRed(palette[i])), png_byte(qGreen(palette[i])), png_byte(qBlue(palette[i]))};
        job.row.resize(bitmap.ByteStride());
    } else if (format != TPixelFormat::pf24bit) {
        converted = bitmap;
        converted.SetPixelFormat(TPixelFormat::pf24bit);
        job.pixels = &converted;
    }
    if (bitmap.Transparent()) {
        job.transparent = true;
        const TColor colour = job.pixels->TransparentColor();
        if (job.indexed) {
            const int index = paletteIndex(job.palette, colour);
            job.alphas.assign(std::size_t(index) + 1, 255);
            job.alphas[std::size_t(index)] = 0;
        } else {
            job.key.red = png_uint_16(GetRValue(colour));
            job.key.green = png_uint_16(GetGValue(colour));
            job.key.blue = png_uint_16(GetBValue(colour));
        }
    }

    PngWriteStruct s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info)
        throw Exception("Out of memory");
    encode(s.png, s.info, job);
}
