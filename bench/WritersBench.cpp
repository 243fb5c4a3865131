// SPDX-License-Identifier: MIT
// The picture writers on a 24-megapixel photograph-like picture (smooth
// gradients plus noise), each writing a real file (fsync included) in the
// temporary folder, beside peers doing the same save: libpng with zlib
// (level 7, sub filter) and, when its command is installed, ImageMagick's
// GIF (one thread; its time includes reading a PPM copy of the picture). The GIF writer is also measured in its two colour
// steps: choosing the palette, and mapping every pixel to it.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

#include <avif/avif.h>
#include <png.h>
#include <webp/encode.h>

#include "BenchPictures.h"
#include "platform/Bitmap.h"
#include "platform/Parallel.h"
#include "platform/codecs/photo/AvifWriter.h"
#include "platform/codecs/write/OctreeQuantizer.h"
#include "platform/codecs/write/WriterFormats.h"
#include "platform/Writers.h"

namespace {

void writeFile(benchmark::State& state, const char* ext)
{
    const TBitmap& b = BenchPhoto();
    const QString name = QDir::tempPath() + QStringLiteral("/mervane-bench") + QLatin1String(ext);
    for (auto _ : state)
        WritePictureFile(b, name);
    state.counters["MB written"] = double(QFile(name).size()) / 1e6;
    state.counters["Mpx/s"] = benchmark::Counter(double(b.Width()) * b.Height() / 1e6 * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
    QFile::remove(name);
}

void BM_WriteJpeg(benchmark::State& state) { writeFile(state, ".jpg"); }
void writeWithThreads(benchmark::State& state, const char* ext)
{
    SetWorkerThreads(int(state.range(0)));
    writeFile(state, ext);
    SetWorkerThreads(0);
}

void BM_WritePng(benchmark::State& state) { writeWithThreads(state, ".png"); }
void BM_WriteGif(benchmark::State& state) { writeWithThreads(state, ".gif"); }

void BM_LibpngWrite(benchmark::State& state)
{
    const TBitmap& b = BenchPhoto();
    const QByteArray name = (QDir::tempPath() + QStringLiteral("/mervane-bench-libpng.png")).toLocal8Bit();
    for (auto _ : state) {
        FILE* file = std::fopen(name.constData(), "wb");
        if (!file) {
            state.SkipWithError("cannot create the file");
            return;
        }
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(file);
            state.SkipWithError("libpng failed");
            return;
        }
        png_init_io(png, file);
        png_set_compression_level(png, 7);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_IHDR(png, info, png_uint_32(b.Width()), png_uint_32(b.Height()), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        png_set_bgr(png);
        for (int y = 0; y < b.Height(); ++y)
            png_write_row(png, b.ConstScanLine(y));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fflush(file);
        fsync(fileno(file));
        std::fclose(file);
    }
    std::remove(name.constData());
}

void BM_MagickGif(benchmark::State& state)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        state.SkipWithError("ImageMagick is not installed");
        return;
    }
    const TBitmap& b = BenchPhoto();
    const QString ppm = QDir::tempPath() + QStringLiteral("/mervane-bench-peer.ppm");
    const QString gif = QDir::tempPath() + QStringLiteral("/mervane-bench-peer.gif");
    {
        QFile file(ppm);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot create the file");
            return;
        }
        file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(b.Width()).arg(b.Height()).toLatin1());
        QByteArray row(3 * b.Width(), '\0');
        for (int y = 0; y < b.Height(); ++y) {
            const uint8_t* s = b.ConstScanLine(y);
            for (int x = 0; x < b.Width(); ++x) {
                row[3 * x] = char(s[3 * x + 2]);
                row[3 * x + 1] = char(s[3 * x + 1]);
                row[3 * x + 2] = char(s[3 * x]);
            }
            file.write(row);
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(convert, {ppm, gif});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
    QFile::remove(ppm);
    QFile::remove(gif);
}
void BM_WriteBmp(benchmark::State& state) { writeFile(state, ".bmp"); }
void BM_WriteEmf(benchmark::State& state) { writeFile(state, ".emf"); }

void BM_GifPalette(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GifPalette(BenchPhoto()));
}

void BM_GifNearestColourMap(benchmark::State& state)
{
    const TBitmap& b = BenchPhoto();
    const std::vector<QRgb> palette = GifPalette(b);
    std::vector<uint8_t> row(std::size_t(b.Width()));
    for (auto _ : state) {
        NearestColourMap map(palette);
        for (int y = 0; y < b.Height(); ++y)
            map.MapRow(b.ConstScanLine(y), b.Width(), row.data());
        benchmark::DoNotOptimize(row.data());
    }
}

} // namespace

BENCHMARK(BM_WriteJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePng)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibpngWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteGif)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickGif)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifPalette)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifNearestColourMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteEmf)->Unit(benchmark::kMillisecond)->UseRealTime();

// WebP and AVIF at the writers' default settings, each beside its library
// called directly with the same settings in this process (libwebp's
// encoder at quality 80, method 4; libavif with libaom at the same speed,
// quantizer, tiles and threads), the peer's file written and flushed too.
namespace {

void writeAndSync(const QByteArray& name, const uint8_t* data, std::size_t size)
{
    FILE* file = std::fopen(name.constData(), "wb");
    if (!file)
        return;
    std::fwrite(data, 1, size, file);
    std::fflush(file);
    fsync(fileno(file));
    std::fclose(file);
}

void BM_WriteWebp(benchmark::State& state) { writeFile(state, ".webp"); }

void BM_LibwebpEncode(benchmark::State& state)
{
    const TBitmap& b = BenchPhoto();
    const QByteArray name = (QDir::tempPath() + QStringLiteral("/mervane-bench-libwebp.webp")).toLocal8Bit();
    for (auto _ : state) {
        WebPConfig config;
        WebPConfigInit(&config);
        config.quality = float(kDefaultQuality);
        config.method = 4;
        config.thread_level = 1;
        WebPPicture pic;
        WebPPictureInit(&pic);
        pic.width = b.Width();
        pic.height = b.Height();
        WebPPictureImportBGR(&pic, b.ConstScanLine(0), int(b.ByteStride()));
        WebPMemoryWriter memory;
        WebPMemoryWriterInit(&memory);
        pic.writer = WebPMemoryWrite;
        pic.custom_ptr = &memory;
        if (!WebPEncode(&config, &pic))
            state.SkipWithError("libwebp failed");
        WebPPictureFree(&pic);
        writeAndSync(name, memory.mem, memory.size);
        WebPMemoryWriterClear(&memory);
    }
    std::remove(name.constData());
}

void BM_WriteAvif(benchmark::State& state) { writeFile(state, ".avif"); }

void BM_LibavifEncode(benchmark::State& state)
{
    const TBitmap& b = BenchPhoto();
    const QByteArray name = (QDir::tempPath() + QStringLiteral("/mervane-bench-libavif.avif")).toLocal8Bit();
    const AvifTiling tiles = AvifTilesFor(b.Width(), b.Height());
    for (auto _ : state) {
        avifImage* image = avifImageCreate(uint32_t(b.Width()), uint32_t(b.Height()), 8, AVIF_PIXEL_FORMAT_YUV420);
        image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
        image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
        image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
        image->yuvRange = AVIF_RANGE_FULL;
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, image);
        rgb.format = AVIF_RGB_FORMAT_BGR;
        rgb.pixels = const_cast<uint8_t*>(b.ConstScanLine(0));
        rgb.rowBytes = uint32_t(b.ByteStride());
        avifImageRGBToYUV(image, &rgb);
        avifEncoder* encoder = avifEncoderCreate();
        encoder->maxThreads = 2;
        encoder->speed = kAvifSpeed;
        encoder->minQuantizer = encoder->maxQuantizer = AvifQuantizer(kDefaultQuality);
        encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
        encoder->tileColsLog2 = tiles.columnsLog2;
        encoder->tileRowsLog2 = tiles.rowsLog2;
        avifRWData output = AVIF_DATA_EMPTY;
        if (avifEncoderWrite(encoder, image, &output) != AVIF_RESULT_OK)
            state.SkipWithError("libavif failed");
        writeAndSync(name, output.data, output.size);
        avifRWDataFree(&output);
        avifEncoderDestroy(encoder);
        avifImageDestroy(image);
    }
    std::remove(name.constData());
}

} // namespace

BENCHMARK(BM_WriteWebp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibwebpEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteAvif)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibavifEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
