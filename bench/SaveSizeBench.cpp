// SPDX-License-Identifier: MIT
// The save dialog's size estimate on 24-megapixel photograph-like pictures,
// smooth and detailed, beside its peer, the whole encode it stands for (no
// file kept), for JPEG, WebP and AVIF at quality 80. The estimate reports
// how far it is from the whole encode's size.
#include <benchmark/benchmark.h>

#include <QString>

#include "BenchPictures.h"
#include "platform/SaveSize.h"
#include "platform/Writers.h"

namespace {

const char* const kTypes[] = {"a.jpg", "a.webp", "a.avif"};

// range(0): the type; range(1): 0 the smooth picture, 1 the detailed one.
const TBitmap& picture(const benchmark::State& state) { return state.range(1) ? BenchDetailedPhoto() : BenchPhoto(); }

QString typeName(benchmark::State& state)
{
    const QString name = QString::fromLatin1(kTypes[state.range(0)]);
    state.SetLabel(name.mid(2).toStdString() + (state.range(1) ? " detailed" : " smooth"));
    return name;
}

void BM_SizeEstimate(benchmark::State& state)
{
    const TBitmap& b = picture(state);
    const QString name = typeName(state);
    std::uint64_t estimate = 0;
    for (auto _ : state)
        estimate = EstimatedFileSize(b, name, {});
    const double real = double(EncodedPictureSize(b, name, {}));
    state.counters["MB"] = double(estimate) / 1e6;
    state.counters["error %"] = (double(estimate) / real - 1.0) * 100.0;
}

void BM_SizeEncodeWhole(benchmark::State& state)
{
    const TBitmap& b = picture(state);
    const QString name = typeName(state);
    std::uint64_t size = 0;
    for (auto _ : state)
        size = EncodedPictureSize(b, name, {});
    state.counters["MB"] = double(size) / 1e6;
}

} // namespace

BENCHMARK(BM_SizeEstimate)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SizeEncodeWhole)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
