// SPDX-License-Identifier: MIT
// Turning a 6000 x 4000 photo upright on load (the EXIF orientations):
// the mirrors (2, 4), the quarter turn a phone's portrait needs (6) and the
// transpose (5). The ratio lines set the quarter turn beside libvips'
// rot90 and the picture command's own turn, the mirror beside a plain copy.
#include <benchmark/benchmark.h>

#include "BenchPictures.h"
#include "platform/Orientation.h"
#include "platform/Parallel.h"

namespace {

void BM_Orient(benchmark::State& state)
{
    const TBitmap& source = BenchPhoto();
    const int orientation = int(state.range(0));
    SetWorkerThreads(int(state.range(1)));
    for (auto _ : state) {
        const TBitmap upright = Oriented(source, orientation);
        benchmark::DoNotOptimize(upright.ConstScanLine(0));
    }
    SetWorkerThreads(0);
    state.SetBytesProcessed(int64_t(state.iterations()) * source.Width() * source.Height() * 3);
}

BENCHMARK(BM_Orient)
    ->ArgNames({"orientation", "threads"})
    ->ArgsProduct({{2, 4, 5, 6}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
