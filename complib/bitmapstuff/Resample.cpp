#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "Primitives.h"
#include "ResamplePasses.h"
#include "platform/Parallel.h"
#include "platform/SizeLimit.h"

namespace {

// ---- the filters, each a function of the distance in source pixels ----

double boxFilter(double x) { return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0; }

double triangleFilter(double x)
{
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

double hermiteFilter(double x)
{
    x = std::fabs(x);
    return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
}

double bellFilter(double x)
{
    x = std::fabs(x);
    if (x < 0.5)
        return 0.75 - x * x;
    if (x < 1.5) {
        x -= 1.5;
        return 0.5 * x * x;
    }
    return 0.0;
}

double bSplineFilter(double x)
{
    x = std::fabs(x);
    if (x < 1.0)
        return 0.5 * x * x * x - x * x + 2.0 / 3.0;
    if (x < 2.0) {
        x = 2.0 - x;
        return x * x * x / 6.0;
    }
    return 0.0;
}

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos3Filter(double x)
{
    return std::fabs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

// Mitchell-Netravali with B = C = 1/3.
double mitchellFilter(double x)
{
    constexpr double B = 1.0 / 3.0;
    constexpr double C = 1.0 / 3.0;
    x = std::fabs(x);
    const double x2 = x * x;
    if (x < 1.0)
        return ((12.0 - 9.0 * B - 6.0 * C) * x2 * x + (-18.0 + 12.0 * B + 6.0 * C) * x2 + (6.0 - 2.0 * B)) / 6.0;
    if (x < 2.0)
        return ((-B - 6.0 * C) * x2 * x + (6.0 * B + 30.0 * C) * x2 + (-12.0 * B - 48.0 * C) * x + (8.0 * B + 24.0 * C)) /
               6.0;
    return 0.0;
}

struct Filter {
    double (*weight)(double);
    double radius;
};

constexpr Filter kFilters[kFilterCount] = {
    {boxFilter, 0.5},     {triangleFilter, 1.0}, {hermiteFilter, 1.0},  {bellFilter, 1.5},
    {bSplineFilter, 2.0}, {lanczos3Filter, 3.0}, {mitchellFilter, 2.0},
};

// ---- which source pixels feed each target pixel of one axis ----

// Positions beyond an edge are reflected about the edge pixel, as often as
// it takes (a wide kernel on a short axis may reach past both ends).
int mirror(int64_t j, int size)
{
    if (size == 1)
        return 0;
    const int64_t period = 2 * int64_t(size - 1);
    int64_t m = j % period;
    if (m < 0)
        m += period;
    return int(m < size ? m : period - m);
}

// One entry a target pixel. Mirrored positions are folded onto the pixel
// they read, so every entry covers a run of consecutive source pixels and
// the inner loops need no index table. Runs are padded with zero weights to
// a multiple of `tapMultiple` where the picture allows, for the vector loops.
ResampleAxis buildAxis(int srcSize, int dstSize, const Filter& filter, int tapMultiple)
{
    // The first and last pixels line up: scale (dst - 1) / (src - 1) and
    // target i centred on source i / scale. That has no meaning when either
    // side is a single pixel; there the plain ratio dst / src is the scale
    // and pixel centres line up, target i on source (i + 0.5) / scale - 0.5,
    // so a single target pixel sits on the middle of the source and a single
    // source pixel fills the whole target.
    const bool singlePixelAxis = srcSize == 1 || dstSize == 1;
    const double scale = singlePixelAxis ? double(dstSize) / srcSize : double(dstSize - 1) / (srcSize - 1);
    // Shrinking widens the kernel so that every source pixel contributes.
    const double widen = scale < 1.0 ? scale : 1.0;
    const double support = filter.radius / widen;

    ResampleAxis axis;
    axis.entries.reserve(std::size_t(dstSize));
    std::vector<std::pair<int, double>> taps;
    std::vector<double> folded;
    std::vector<int32_t> quantised;
    for (int i = 0; i < dstSize; ++i) {
        const double center = singlePixelAxis ? (i + 0.5) / scale - 0.5 : i / scale;
        const int64_t left = int64_t(std::floor(center - support));
        const int64_t right = int64_t(std::ceil(center + support));
        taps.clear();
        int lo = srcSize;
        int hi = -1;
        double total = 0.0;
        for (int64_t j = left; j <= right; ++j) {
            const double w = filter.weight((center - double(j)) * widen) * widen;
            if (w == 0.0)
                continue;
            const int n = mirror(j, srcSize);
            taps.emplace_back(n, w);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            total += w;
        }
        if (taps.empty() || total == 0.0) {
            // Cannot happen with these filters; the nearest pixel is the safe answer.
            taps.assign(1, {mirror(std::llround(center), srcSize), 1.0});
            lo = hi = taps[0].first;
            total = 1.0;
        }
        folded.assign(std::size_t(hi - lo + 1), 0.0);
        for (const auto& [n, w] : taps)
            folded[std::size_t(n - lo)] += w;

        // Normalise to a sum of exactly one, so flat areas stay flat.
        quantised.clear();
        int32_t sum = 0;
        std::size_t largest = 0;
        for (double w : folded) {
            const double q = std::nearbyint(w / total * kResampleWeightOne);
            if (std::fabs(q) > 30000.0)
                throw Exception("Resampling weights out of range");
            quantised.push_back(int32_t(q));
            sum += quantised.back();
            if (std::abs(quantised.back()) > std::abs(quantised[largest]))
                largest = quantised.size() - 1;
        }
        quantised[largest] += kResampleWeightOne - sum;

        // Drop zero weights at both ends (a scale of 1 leaves one tap), then
        // pad with zero weights, at the end or else at the start.
        std::size_t begin = 0;
        std::size_t end = quantised.size();
        while (end - begin > 1 && quantised[end - 1] == 0)
            --end;
        while (end - begin > 1 && quantised[begin] == 0)
            ++begin;
        int first = lo + int(begin);
        int count = int(end - begin);
        const int padded = (count + tapMultiple - 1) / tapMultiple * tapMultiple;
        int before = 0;
        if (padded <= srcSize) {
            before = std::max(0, first + padded - srcSize);
            first -= before;
            count = padded;
        }
        const int offset = int(axis.weights.size());
        axis.weights.insert(axis.weights.end(), std::size_t(before), int16_t(0));
        for (std::size_t k = begin; k < end; ++k)
            axis.weights.push_back(int16_t(quantised[k]));
        axis.weights.resize(std::size_t(offset + count), int16_t(0));

        // Whole 16-byte loads from pixel first + t read 16 / 3 pixels.
        int vectorTaps = count & ~3;
        while (vectorTaps > 0 && 3 * (first + vectorTaps - 4) + 16 > 3 * srcSize)
            vectorTaps -= 4;
        axis.entries.push_back({first, count, offset, vectorTaps});
    }
    return axis;
}

// Resamples a 24-bit source into a 24-bit target of its own size: rows
// first into an intermediate of the target width and the source height,
// then columns.
void resample(const TBitmap& source, TBitmap& target, const Filter& filter)
{
    const int srcW = source.Width();
    const int srcH = source.Height();
    const int dstW = target.Width();
    const int dstH = target.Height();
    const ResampleAxis across = buildAxis(srcW, dstW, filter, 4);
    const ResampleAxis down = buildAxis(srcH, dstH, filter, 2);

    TBitmap between;
    between.Allocate(dstW, srcH, TPixelFormat::pf24bit);
    const ResamplePlane sourcePlane{source.ConstScanLine(0), source.RowStride()};
    uint8_t* between0 = between.ScanLine(0);
    const std::ptrdiff_t betweenStride = between.RowStride();
    // Work estimate of a row: its taps times its bytes.
    const std::size_t acrossTaps = across.weights.size() / std::size_t(std::max(dstW, 1));
    ParallelRows(srcH, acrossTaps * 3 * std::size_t(dstW), [&](int begin, int end) {
        ResampleRows(sourcePlane, between0, betweenStride, across, begin, end);
    });

    const ResamplePlane betweenPlane{between.ConstScanLine(0), betweenStride};
    uint8_t* dst0 = target.ScanLine(0);
    const std::ptrdiff_t dstStride = target.RowStride();
    const std::size_t padding = target.ByteStride() - std::size_t(dstW) * 3;
    const std::size_t downTaps = down.weights.size() / std::size_t(std::max(dstH, 1));
    ParallelRows(dstH, downTaps * 3 * std::size_t(dstW), [&](int begin, int end) {
        ResampleColumns(betweenPlane, 3 * dstW, dst0, dstStride, down, begin, end);
        if (padding)
            for (int y = begin; y < end; ++y)
                std::memset(dst0 + dstStride * y + 3 * dstW, 0, padding);
    });
}

} // namespace

std::unique_ptr<TBitmap> StretchToBitmap(TGraphic* graphic, int width, int height, uint8_t filter)
{
    if (!graphic)
        return nullptr;
    if (filter >= kFilterCount)
        throw Exception(QStringLiteral("Unknown resampling filter (%1)").arg(filter));
    CheckPictureSize(width, height, 24);

    // The resampler reads a 24-bit bitmap: a bitmap is switched in place,
    // any other graphic gives its own conversion.
    TBitmap converted;
    TBitmap* source = dynamic_cast<TBitmap*>(graphic);
    if (!source) {
        converted.Assign(*graphic);
        source = &converted;
    }
    source->SetPixelFormat(TPixelFormat::pf24bit);

    if (source->Empty() || width == 0 || height == 0) {
        auto result = NewBitmap24(width, height);
        result->SetPalette(graphic->Palette());
        return result;
    }
    auto result = std::make_unique<TBitmap>();
    result->SetPalette(graphic->Palette());
    result->Allocate(width, height, TPixelFormat::pf24bit);
    resample(*source, *result, kFilters[filter]);
    return result;
}

std::unique_ptr<TBitmap> ResizeGraphic(TGraphic* graphic, const TRect& target, uint8_t filter)
{
    if (!graphic || graphic->Empty())
        return nullptr;
    return StretchToBitmap(graphic, target.Right, target.Bottom, filter);
}

void FitRect(const TGraphic* graphic, int maxDimension, TRect& rect)
{
    TRect bounds;
    GraphicBounds(graphic, bounds);
    const int32_t w = bounds.Right;
    const int32_t h = bounds.Bottom;
    rect.Left = 0;
    rect.Top = 0;
    if (maxDimension != 0 && maxDimension <= w && maxDimension <= h) {
        if (w > h) {
            rect.Right = maxDimension;
            rect.Bottom = MulDiv(maxDimension, h, w);
        } else {
            rect.Bottom = maxDimension;
            rect.Right = MulDiv(maxDimension, w, h);
        }
    } else {
        rect.Right = w;
        rect.Bottom = h;
    }
    if (IsRectEmpty(rect))
        InflateRect(rect, 1, 1);
}
