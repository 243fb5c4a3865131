#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "Primitives.h"
#include "platform/SizeLimit.h"

namespace {

// Weights are fixed point with 22 fraction bits: 255 times the largest sum
// of positive weights any of the filters reaches stays inside 32 bits.
constexpr int kWeightBits = 22;
constexpr int32_t kWeightOne = int32_t(1) << kWeightBits;
constexpr int32_t kRounding = int32_t(1) << (kWeightBits - 1);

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

struct Contributor {
    int first;  // first source index
    int count;  // consecutive source indices from first
    int offset; // into Contributors::weights
};

// One entry a target pixel, weights of all entries in one array. Mirrored
// positions are folded onto the pixel they read, so every entry covers a
// run of consecutive source pixels and the inner loops need no index table.
struct Contributors {
    std::vector<Contributor> entries;
    std::vector<int32_t> weights;
};

Contributors buildContributors(int srcSize, int dstSize, const Filter& filter)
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

    Contributors result;
    result.entries.reserve(std::size_t(dstSize));
    std::vector<std::pair<int, double>> taps;
    std::vector<double> folded;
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
        const std::size_t offset = result.weights.size();
        int32_t sum = 0;
        std::size_t largest = offset;
        for (double w : folded) {
            const int32_t q = int32_t(std::lround(w / total * kWeightOne));
            result.weights.push_back(q);
            sum += q;
            if (std::abs(q) > std::abs(result.weights[largest]))
                largest = result.weights.size() - 1;
        }
        result.weights[largest] += kWeightOne - sum;

        // Drop the zero weights at both ends (a scale of 1 leaves one tap).
        std::size_t begin = offset;
        std::size_t end = result.weights.size();
        while (end - begin > 1 && result.weights[end - 1] == 0)
            --end;
        while (end - begin > 1 && result.weights[begin] == 0)
            ++begin;
        result.weights.erase(result.weights.begin() + std::ptrdiff_t(end), result.weights.end());
        result.weights.erase(result.weights.begin() + std::ptrdiff_t(offset),
                             result.weights.begin() + std::ptrdiff_t(begin));
        result.entries.push_back({lo + int(begin - offset), int(end - begin), int(offset)});
    }
    return result;
}

inline uint8_t toByte(int32_t accumulated)
{
    const int32_t v = accumulated >> kWeightBits;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// ---- the two passes; each works on a band of rows so bands can be split ----

struct Plane {
    const uint8_t* row0;
    std::ptrdiff_t stride;
    const uint8_t* row(int y) const { return row0 + stride * y; }
};

// Target rows [rowBegin, rowEnd) of the horizontal pass: same rows as the
// source, target width.
void resampleRows(const Plane& src, uint8_t* dst0, std::ptrdiff_t dstStride, const Contributors& across,
                  int rowBegin, int rowEnd)
{
    const int32_t* weights = across.weights.data();
    for (int y = rowBegin; y < rowEnd; ++y) {
        const uint8_t* s = src.row(y);
        uint8_t* d = dst0 + dstStride * y;
        for (const Contributor& c : across.entries) {
            const uint8_t* p = s + 3 * std::ptrdiff_t(c.first);
            const int32_t* w = weights + c.offset;
            int32_t b = kRounding, g = kRounding, r = kRounding;
            for (int t = 0; t < c.count; ++t, p += 3) {
                b += w[t] * p[0];
                g += w[t] * p[1];
                r += w[t] * p[2];
            }
            d[0] = toByte(b);
            d[1] = toByte(g);
            d[2] = toByte(r);
            d += 3;
        }
    }
}

// Target rows [rowBegin, rowEnd) of the vertical pass. Each target row is
// accumulated one source row at a time over a short run of bytes, so the
// sums stay in the first level cache and the inner loop vectorises.
void resampleColumns(const Plane& src, int rowBytes, uint8_t* dst0, std::ptrdiff_t dstStride,
                     const Contributors& down, int rowBegin, int rowEnd)
{
    constexpr int kChunk = 1024;
    int32_t acc[kChunk];
    const int32_t* weights = down.weights.data();
    for (int y = rowBegin; y < rowEnd; ++y) {
        const Contributor& c = down.entries[std::size_t(y)];
        const int32_t* w = weights + c.offset;
        uint8_t* d = dst0 + dstStride * y;
        for (int x0 = 0; x0 < rowBytes; x0 += kChunk) {
            const int n = std::min(kChunk, rowBytes - x0);
            std::fill(acc, acc + n, kRounding);
            for (int t = 0; t < c.count; ++t) {
                const uint8_t* s = src.row(c.first + t) + x0;
                const int32_t wt = w[t];
                for (int i = 0; i < n; ++i)
                    acc[i] += wt * s[i];
            }
            for (int i = 0; i < n; ++i)
                d[x0 + i] = toByte(acc[i]);
        }
    }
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
    const Contributors across = buildContributors(srcW, dstW, filter);
    const Contributors down = buildContributors(srcH, dstH, filter);

    TBitmap between;
    between.Allocate(dstW, srcH, TPixelFormat::pf24bit);
    resampleRows(Plane{source.ConstScanLine(0), source.RowStride()}, between.ScanLine(0), between.RowStride(),
                 across, 0, srcH);

    uint8_t* dst0 = target.ScanLine(0);
    resampleColumns(Plane{between.ConstScanLine(0), between.RowStride()}, 3 * dstW, dst0, target.RowStride(), down,
                    0, dstH);
    const std::size_t padding = target.ByteStride() - std::size_t(dstW) * 3;
    if (padding)
        for (int y = 0; y < dstH; ++y)
            std::memset(dst0 + target.RowStride() * y + 3 * dstW, 0, padding);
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
