// SPDX-License-Identifier: MIT
// The picture operations on a 6000 x 4000 photo-sized picture, beside a
// plain copy of the same bytes (the memory-bound floor) and, when libvips is
// present, libvips doing the same work on the same pixels in memory with
// one thread.
// glib's headers come before Qt's, whose "signals" keyword they would trip on.
#ifdef HAVE_VIPS
#include <vips/vips.h>
#endif

#include <algorithm>
#include <cstring>
#include <ctime>

#include <benchmark/benchmark.h>

#include "imaging/PixelRoutines.h"
#include "platform/Parallel.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth gradients with noise on top, so no kernel meets flat data only.
const TBitmap& photo()
{
    static const TBitmap picture = [] {
        TBitmap b;
        b.Allocate(kWidth, kHeight, TPixelFormat::pf24bit);
        uint32_t s = 12345;
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int x = 0; x < 3 * kWidth; ++x) {
                s = s * 1664525u + 1013904223u;
                row[x] = uint8_t((x / 7 + y / 5 + (s >> 27)) & 0xFF);
            }
        }
        return b;
    }();
    return picture;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Our operations run with the number of threads of the last argument.
class UseThreads {
public:
    explicit UseThreads(int threads) { SetWorkerThreads(threads); }
    ~UseThreads() { SetWorkerThreads(0); }
};

// Reports bytes per second and, as "process_cpu_ms", the CPU time of every
// thread of the process per iteration: libvips works in a thread of its own
// even with one thread of concurrency, so the benchmark's own CPU column
// would miss its work, and its real time includes the hand-offs.
class Measure {
public:
    explicit Measure(benchmark::State& state) : state_(state), start_(processCpuSeconds()) {}
    ~Measure()
    {
        const double iterations = double(std::max<int64_t>(state_.iterations(), 1));
        state_.counters["process_cpu_ms"] = (processCpuSeconds() - start_) * 1e3 / iterations;
        state_.SetBytesProcessed(int64_t(state_.iterations()) * kWidth * kHeight * 3);
    }

private:
    benchmark::State& state_;
    double start_;
};

void BM_Copy(benchmark::State& state)
{
    const TBitmap& source = photo();
    const Measure measure(state);
    for (auto _ : state) {
        TBitmap copy;
        copy.Allocate(kWidth, kHeight, TPixelFormat::pf24bit);
        std::memcpy(copy.ScanLine(0), source.ConstScanLine(0), source.ByteStride() * kHeight);
        benchmark::DoNotOptimize(copy.ConstScanLine(0));
    }
}

void BM_Resize(benchmark::State& state)
{
    TBitmap source = photo();
    const int width = int(state.range(0));
    const int height = int(int64_t(width) * kHeight / kWidth);
    const UseThreads threads(int(state.range(1)));
    const Measure measure(state);
    for (auto _ : state) {
        auto result = StretchToBitmap(&source, width, height, ResampleFilter::Lanczos3);
        benchmark::DoNotOptimize(result.get());
    }
}

void BM_Sharpen(benchmark::State& state)
{
    const UseThreads threads(int(state.range(0)));
    const Measure measure(state);
    for (auto _ : state) {
        TBitmap b = photo(); // shares the pixels: sharpening writes a new picture
        SharpenBitmap(&b, 2.0f);
        benchmark::DoNotOptimize(b.ConstScanLine(0));
    }
}

void BM_Contrast(benchmark::State& state)
{
    TBitmap b = photo();
    b.ScanLine(0); // a private copy, changed in place on every run
    const UseThreads threads(int(state.range(0)));
    const Measure measure(state);
    for (auto _ : state) {
        ContrastBitmap(&b, 15);
        benchmark::DoNotOptimize(b.ConstScanLine(0));
    }
}

void BM_Rotate(benchmark::State& state)
{
    TBitmap source = photo();
    const bool right = state.range(0) != 0;
    const UseThreads threads(int(state.range(1)));
    const Measure measure(state);
    for (auto _ : state) {
        auto result = right ? RotateRight90(&source) : RotateLeft90(&source);
        benchmark::DoNotOptimize(result.get());
    }
}

// A watermark covering the whole picture at 30 %: a colour-keyed 24-bit
// one (argument 0) beside one blended by its alpha (1), whose pixels run
// over every alpha value.
void BM_Watermark(benchmark::State& state)
{
    const bool alpha = state.range(0) != 0;
    TBitmap mark;
    mark.Allocate(kWidth, kHeight, alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    const int bytes = alpha ? 4 : 3;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = mark.ScanLine(y);
        for (int x = 0; x < kWidth * bytes; ++x)
            row[x] = uint8_t((x * 7 + y) & 0xFF);
    }
    TBitmap b = photo();
    b.ScanLine(0); // a private copy, blended into on every run
    const Measure measure(state);
    for (auto _ : state) {
        BlendWatermark(&b, &mark, alpha ? -1 : TColor(0x02FFFFFF), 0, 0, 30);
        benchmark::DoNotOptimize(b.ConstScanLine(0));
    }
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Watermark)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize)
    ->ArgNames({"width", "threads"})
    ->ArgsProduct({{800, 3000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Sharpen)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Contrast)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate)
    ->ArgNames({"right", "threads"})
    ->ArgsProduct({{1, 0}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef HAVE_VIPS

// One thread, no operation cache (a cached result would time nothing), and
// the picture's own bytes wrapped without copying.
VipsImage* vipsPhoto()
{
    static const bool started = [] {
        if (VIPS_INIT("mervane_bench"))
            return false;
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        return true;
    }();
    if (!started)
        return nullptr;
    const TBitmap& p = photo();
    return vips_image_new_from_memory(p.ConstScanLine(0), p.ByteStride() * kHeight, kWidth, kHeight, 3,
                                      VIPS_FORMAT_UCHAR);
}

// Runs one libvips pipeline per iteration and writes its result to memory.
template <typename Build> void runVips(benchmark::State& state, Build build)
{
    VipsImage* in = vipsPhoto();
    if (!in) {
        state.SkipWithError("libvips did not start");
        return;
    }
    const Measure measure(state);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (build(in, &out)) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        std::size_t size = 0;
        void* pixels = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
        g_object_unref(out);
    }
    g_object_unref(in);
}

void BM_VipsCopy(benchmark::State& state)
{
    runVips(state, [](VipsImage* in, VipsImage** out) { return vips_copy(in, out, nullptr); });
}

void BM_VipsResize(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(int64_t(width) * kHeight / kWidth);
    const double hshrink = double(kWidth) / width;
    const double vshrink = double(kHeight) / height;
    runVips(state, [&](VipsImage* in, VipsImage** out) {
        return vips_reduce(in, out, hshrink, vshrink, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
    });
}

void BM_VipsSharpen(benchmark::State& state)
{
    // The same five-point cross: 1.8 at the centre, -0.2 at each neighbour.
    VipsImage* mask = vips_image_new_matrixv(3, 3, 0.0, -1.0, 0.0, -1.0, 9.0, -1.0, 0.0, -1.0, 0.0);
    vips_image_set_double(mask, "scale", 5.0);
    runVips(state, [&](VipsImage* in, VipsImage** out) {
        return vips_conv(in, out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
    });
    g_object_unref(mask);
}

void BM_VipsContrast(benchmark::State& state)
{
    static uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = ClampByte(v > 127 ? v + (v - 127) * 38 / 255 : v - (127 - v) * 38 / 255);
    VipsImage* lut = vips_image_new_from_memory(table, sizeof table, 256, 1, 1, VIPS_FORMAT_UCHAR);
    runVips(state, [&](VipsImage* in, VipsImage** out) { return vips_maplut(in, out, lut, nullptr); });
    g_object_unref(lut);
}

void BM_VipsRotate(benchmark::State& state)
{
    const bool right = state.range(0) != 0;
    runVips(state, [&](VipsImage* in, VipsImage** out) {
        return right ? vips_rot90(in, out, nullptr) : vips_rot270(in, out, nullptr);
    });
}

BENCHMARK(BM_VipsCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsResize)->Arg(800)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsSharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsContrast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsRotate)->ArgName("right")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
