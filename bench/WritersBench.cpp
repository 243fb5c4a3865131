// The picture writers on a 24-megapixel photograph-like picture (smooth
// gradients plus noise), each writing a real file (fsync included) in the
// temporary folder. The GIF writer is also measured in its two colour
// steps: choosing the palette, and mapping every pixel to it.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "platform/Bitmap.h"
#include "platform/codecs/OctreeQuantizer.h"
#include "platform/codecs/WriterFormats.h"
#include "platform/codecs/Writers.h"

namespace {

const TBitmap& photo()
{
    static const TBitmap picture = [] {
        const int width = 6000, height = 4000;
        TBitmap b;
        b.Allocate(width, height, TPixelFormat::pf24bit);
        uint32_t seed = 12345;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                const int v[3] = {30 + 190 * x / width, 20 + 200 * y / height,
                                  230 - 150 * (x + y) / (width + height)};
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    const int n = int((seed >> 24) % 13) - 6;
                    row[3 * x + c] = uint8_t(std::clamp(v[c] + n, 0, 255));
                }
            }
        }
        return b;
    }();
    return picture;
}

void writeFile(benchmark::State& state, const char* ext)
{
    const TBitmap& b = photo();
    const QString name = QDir::tempPath() + QStringLiteral("/mervane-bench") + QLatin1String(ext);
    for (auto _ : state)
        WritePictureFile(b, name);
    state.counters["MB written"] = double(QFile(name).size()) / 1e6;
    state.counters["Mpx/s"] = benchmark::Counter(double(b.Width()) * b.Height() / 1e6 * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
    QFile::remove(name);
}

void BM_WriteJpeg(benchmark::State& state) { writeFile(state, ".jpg"); }
void BM_WritePng(benchmark::State& state) { writeFile(state, ".png"); }
void BM_WriteGif(benchmark::State& state) { writeFile(state, ".gif"); }
void BM_WriteBmp(benchmark::State& state) { writeFile(state, ".bmp"); }
void BM_WriteEmf(benchmark::State& state) { writeFile(state, ".emf"); }

void BM_GifPalette(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GifPalette(photo()));
}

void BM_GifNearestColourMap(benchmark::State& state)
{
    const TBitmap& b = photo();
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
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteGif)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifPalette)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifNearestColourMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteEmf)->Unit(benchmark::kMillisecond)->UseRealTime();
