// SPDX-License-Identifier: MIT
// Bringing a 24-megapixel photo into sRGB on load, beside LittleCMS alone
// converting the same pixels in one call on one thread: a grey photo through
// its gamma-1.8 profile (SettleDecodedColour, in row bands on the worker
// threads) and a PQ-coded one through the tone curve (ToneMappedToSrgb).
// Also what a CMYK file without a profile pays before its first row: the
// press profile's converter, shared, beside a LittleCMS transform built
// from that profile for each file.
#include <benchmark/benchmark.h>

#include <vector>

#include <lcms2.h>

#include "BenchPictures.h"
#include "platform/Bitmap.h"
#include "platform/ColourProfile.h"

namespace {

QByteArray greyProfile()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    QByteArray icc(qsizetype(size), '\0');
    cmsSaveProfileToMem(grey, icc.data(), &size);
    cmsCloseProfile(grey);
    cmsFreeToneCurve(curve);
    return icc;
}

// The photo with B = G = R, as a grey file is handed out.
const TBitmap& greyPhoto()
{
    static const TBitmap grey = [] {
        TBitmap b = BenchPhoto();
        b.SetPixelFormat(TPixelFormat::pf24bit);
        for (int y = 0; y < b.Height(); ++y) {
            uint8_t* p = b.ScanLine(y);
            for (int x = 0; x < b.Width(); ++x, p += 3)
                p[0] = p[2] = p[1];
        }
        return b;
    }();
    return grey;
}

void BM_GreyProfileToSrgb(benchmark::State& state)
{
    const QByteArray icc = greyProfile();
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap b = greyPhoto();
        QByteArray profile = icc;
        state.ResumeTiming();
        SettleDecodedColour(b, profile, true);
        benchmark::DoNotOptimize(b.ConstScanLine(0));
    }
}
BENCHMARK(BM_GreyProfileToSrgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LittleCmsGreyToSrgb(benchmark::State& state)
{
    const QByteArray icc = greyProfile();
    cmsHPROFILE grey = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const TBitmap& photo = greyPhoto();
    std::vector<uint8_t> in(std::size_t(photo.Width()) * std::size_t(photo.Height()));
    for (int y = 0; y < photo.Height(); ++y)
        for (int x = 0; x < photo.Width(); ++x)
            in[std::size_t(y) * std::size_t(photo.Width()) + std::size_t(x)] = photo.ConstScanLine(y)[3 * x];
    std::vector<uint8_t> out(in.size() * 3);
    cmsHTRANSFORM t = cmsCreateTransform(grey, TYPE_GRAY_8, srgb, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    for (auto _ : state) {
        cmsDoTransform(t, in.data(), out.data(), cmsUInt32Number(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(grey);
}
BENCHMARK(BM_LittleCmsGreyToSrgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToneMapPqToSrgb(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap b = BenchPhoto();
        state.ResumeTiming();
        ToneMappedToSrgb(b, 9, 16);
        benchmark::DoNotOptimize(b.ConstScanLine(0));
    }
}
BENCHMARK(BM_ToneMapPqToSrgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PressProfileConverter(benchmark::State& state)
{
    if (StandardCmykProfile().isEmpty()) {
        state.SkipWithError("the press profile is not installed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CmykToSrgb::Create(QByteArray(), true));
}
BENCHMARK(BM_PressProfileConverter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LittleCmsPressTransform(benchmark::State& state)
{
    const QByteArray& icc = StandardCmykProfile();
    if (icc.isEmpty()) {
        state.SkipWithError("the press profile is not installed");
        return;
    }
    for (auto _ : state) {
        cmsHPROFILE cmyk = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_8_REV, srgb, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
        benchmark::DoNotOptimize(t);
        cmsDeleteTransform(t);
        cmsCloseProfile(srgb);
        cmsCloseProfile(cmyk);
    }
}
BENCHMARK(BM_LittleCmsPressTransform)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
