// SPDX-License-Identifier: MIT
#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numbers>
#include <vector>

#include <QCoreApplication>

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
                throw Exception(QCoreApplication::translate("Resample", "Resampling weights out of range"));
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

// The rows of the horizontal pass that one band of target rows reads, kept
// in a small window that slides down the source: a row is computed when a
// target row first needs it and dropped once the target rows have passed
// it. No intermediate picture of the whole height is ever held, and the
// rows are still in cache when the vertical pass reads them.
class RowWindow {
public:
    RowWindow(const ResamplePlane& source, const ResampleAxis& across, int capacity)
        : source_(source), pass_(across), rowBytes_(std::ptrdiff_t(across.entries.size()) * 3),
          capacity_(capacity), rows_(std::size_t(capacity) * std::size_t(rowBytes_))
    {
    }

    // Makes rows [first, first + count) of the horizontal pass available.
    ResamplePlane Cover(int first, int count)
    {
        const int end = first + count;
        if (first < lo_ || first > hi_) {
            lo_ = hi_ = first; // not a continuation: start afresh
        } else if (end - lo_ > capacity_) {
            // Drop the rows above `first`, keeping those still needed.
            std::memmove(rows_.data(), rowAt(first), std::size_t(hi_ - first) * std::size_t(rowBytes_));
            lo_ = first;
        }
        if (end > hi_) {
            const ResamplePlane from{source_.row(hi_), source_.stride, 0};
            pass_.Run(from, rowAt(hi_), rowBytes_, 0, end - hi_);
            hi_ = end;
        }
        return ResamplePlane{rows_.data(), rowBytes_, lo_};
    }

private:
    uint8_t* rowAt(int y) { return rows_.data() + std::ptrdiff_t(y - lo_) * rowBytes_; }

    ResamplePlane source_;
    RowPass pass_;
    std::ptrdiff_t rowBytes_;
    int capacity_;
    std::vector<uint8_t> rows_;
    int lo_ = 0;
    int hi_ = 0;
};

// Rows of 24-bit pixels to write: a whole bitmap or an area of one.
struct TargetArea {
    uint8_t* row0;
    std::ptrdiff_t stride;
    int width, height;
};

// Resamples a 24-bit source into a 24-bit target area: rows across, then
// columns down, one band of target rows at a time.
void resample(const TBitmap& source, const TargetArea& target, const Filter& filter)
{
    const int srcW = source.Width();
    const int srcH = source.Height();
    const int dstW = target.width;
    const int dstH = target.height;
    const ResampleAxis across = buildAxis(srcW, dstW, filter, 4);
    const ResampleAxis down = buildAxis(srcH, dstH, filter, 2);

    int widest = 1;
    for (const ResampleContributor& c : down.entries)
        widest = std::max(widest, c.count);
    // Room for the rows of several target rows, so that dropping rows
    // (moving the kept ones up) happens rarely.
    const int capacity = std::min(srcH, 2 * widest + 16);

    const ResamplePlane sourcePlane{source.ConstScanLine(0), source.RowStride()};
    uint8_t* dst0 = target.row0;
    const std::ptrdiff_t dstStride = target.stride;
    // Work estimate of a target row: its share of the horizontal pass and
    // its own vertical taps, times the bytes of a row.
    const std::size_t acrossTaps = across.weights.size() / std::size_t(std::max(dstW, 1));
    const std::size_t downTaps = down.weights.size() / std::size_t(std::max(dstH, 1));
    const std::size_t rowWork =
        (downTaps + acrossTaps * std::size_t(std::max(1, srcH / std::max(dstH, 1)))) * 3 * std::size_t(dstW);
    ParallelRows(dstH, rowWork, [&](int begin, int end) {
        RowWindow window(sourcePlane, across, capacity);
        for (int y = begin; y < end; ++y) {
            const ResampleContributor& c = down.entries[std::size_t(y)];
            ResampleColumns(window.Cover(c.first, c.count), 3 * dstW, dst0, dstStride, down, y, y + 1);
        }
    });
}

// The horizontal pass of a picture read from the top down, into a picture
// of the source's height and the target's width. Rows are read a chunk at a
// time into a few slots that are passed and reused, so the source is never
// held whole. Whoever works takes the next job: reading into a free slot
// (one reader at a time, reading first so that it never pauses) or passing
// a read chunk; with two workers the reading and the passes overlap, with
// one they take turns. Nobody waits for work that no one has taken.
class StreamedRowPass {
public:
    StreamedRowPass(int sourceWidth, int sourceHeight, const RowReader& read, uint8_t* target0,
                    std::ptrdiff_t targetStride)
        : read_(read), height_(sourceHeight), rowBytes_(3 * std::ptrdiff_t(sourceWidth)),
          slotRows_(std::make_unique_for_overwrite<uint8_t[]>(std::size_t(kSlots * kChunk) * std::size_t(rowBytes_))),
          target0_(target0), targetStride_(targetStride)
    {
    }

    // Works until every row is passed or the reader failed (rethrown by
    // the caller of the workers).
    void Work(RowPass& pass)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (failed_ || passed_ == height_)
                return;
            Slot* slot = nullptr;
            if (!reading_ && next_ < height_ && (slot = find(State::Free))) {
                reading_ = true;
                slot->state = State::Reading;
                slot->first = next_;
                slot->count = std::min(kChunk, height_ - next_);
                next_ += slot->count;
                lock.unlock();
                try {
                    if (read_(rowsOf(*slot), rowBytes_, slot->count) != slot->count)
                        throw Exception(QCoreApplication::translate("Resample", "The picture ended before its last row"));
                } catch (...) {
                    lock.lock();
                    failed_ = true;
                    ready_.notify_all();
                    throw;
                }
                lock.lock();
                reading_ = false;
                slot->state = State::Read;
            } else if ((slot = find(State::Read))) {
                slot->state = State::Passing;
                lock.unlock();
                pass.Run(ResamplePlane{rowsOf(*slot), rowBytes_, 0}, target0_ + targetStride_ * slot->first,
                         targetStride_, 0, slot->count);
                lock.lock();
                passed_ += slot->count;
                slot->state = State::Free;
            } else {
                ready_.wait(lock);
                continue;
            }
            ready_.notify_all();
        }
    }

private:
    static constexpr int kSlots = 4;
    static constexpr int kChunk = 16;
    enum class State { Free, Reading, Read, Passing };
    struct Slot {
        State state = State::Free;
        int first = 0;
        int count = 0;
    };

    Slot* find(State state)
    {
        for (Slot& s : slots_)
            if (s.state == state)
                return &s;
        return nullptr;
    }
    uint8_t* rowsOf(const Slot& slot)
    {
        return slotRows_.get() + std::ptrdiff_t(&slot - slots_) * kChunk * rowBytes_;
    }

    const RowReader& read_;
    const int height_;
    const std::ptrdiff_t rowBytes_;
    const std::unique_ptr<uint8_t[]> slotRows_;
    uint8_t* const target0_;
    const std::ptrdiff_t targetStride_;

    std::mutex mutex_;
    std::condition_variable ready_;
    Slot slots_[kSlots];
    bool reading_ = false;
    bool failed_ = false;
    int next_ = 0;   // the first row not yet given to a reader
    int passed_ = 0; // rows through the horizontal pass
};

// A 24-bit target of exactly width x height, its row padding cleared.
std::unique_ptr<TBitmap> newTarget(int width, int height, const TGraphic* paletteFrom)
{
    auto result = std::make_unique<TBitmap>();
    if (paletteFrom)
        result->SetPalette(paletteFrom->Palette());
    result->Allocate(width, height, TPixelFormat::pf24bit);
    const std::size_t padding = result->ByteStride() - std::size_t(width) * 3;
    if (padding)
        for (int y = 0; y < height; ++y)
            std::memset(result->ScanLine(y) + 3 * std::size_t(width), 0, padding);
    return result;
}

// The resampler reads a 24-bit bitmap: a bitmap is switched in place, any
// other graphic gives its own conversion (kept in `converted`).
TBitmap* source24(TGraphic* graphic, TBitmap& converted)
{
    TBitmap* source = dynamic_cast<TBitmap*>(graphic);
    if (!source) {
        converted.Assign(*graphic);
        source = &converted;
    }
    source->SetPixelFormat(TPixelFormat::pf24bit);
    return source;
}

void checkFilter(ResampleFilter filter)
{
    if (int(filter) >= kFilterCount)
        throw Exception(QCoreApplication::translate("Resample", "Unknown resampling filter (%1)").arg(int(filter)));
}

} // namespace

std::unique_ptr<TBitmap> StretchToBitmap(TGraphic* graphic, int width, int height, ResampleFilter filter)
{
    if (!graphic)
        return nullptr;
    checkFilter(filter);
    CheckPictureSize(width, height, 24);
    TBitmap converted;
    TBitmap* source = source24(graphic, converted);

    if (source->Empty() || width == 0 || height == 0) {
        auto result = NewBitmap24(width, height);
        result->SetPalette(graphic->Palette());
        return result;
    }
    auto result = newTarget(width, height, graphic);
    resample(*source, {result->ScanLine(0), result->RowStride(), width, height}, kFilters[int(filter)]);
    return result;
}

std::unique_ptr<TBitmap> StretchRowsToBitmap(int sourceWidth, int sourceHeight, const RowReader& read, int width,
                                             int height, ResampleFilter filter)
{
    checkFilter(filter);
    CheckPictureSize(width, height, 24);
    if (sourceWidth <= 0 || sourceHeight <= 0 || width == 0 || height == 0)
        return NewBitmap24(width, height);
    const Filter& f = kFilters[int(filter)];
    const ResampleAxis across = buildAxis(sourceWidth, width, f, 4);
    const ResampleAxis down = buildAxis(sourceHeight, height, f, 2);

    // Rows across: the source's height at the target's width.
    const std::ptrdiff_t acrossBytes = 3 * std::ptrdiff_t(width);
    const auto rows = std::make_unique_for_overwrite<uint8_t[]>(std::size_t(sourceHeight) * std::size_t(acrossBytes));
    StreamedRowPass streamed(sourceWidth, sourceHeight, read, rows.get(), acrossBytes);
    // Two workers at most: one reads, the other passes.
    const std::size_t hugeWork = std::size_t(1) << 40;
    ParallelRows(2, hugeWork, [&](int, int) {
        RowPass pass(across);
        streamed.Work(pass);
    });

    // Then columns down, in bands of target rows.
    auto result = newTarget(width, height, nullptr);
    const std::size_t downTaps = down.weights.size() / std::size_t(height);
    ParallelRows(height, downTaps * std::size_t(acrossBytes), [&](int begin, int end) {
        ResampleColumns(ResamplePlane{rows.get(), acrossBytes, 0}, int(acrossBytes), result->ScanLine(0),
                        result->RowStride(), down, begin, end);
    });
    return result;
}

void StretchIntoBitmap(TGraphic* graphic, TBitmap& target, const TRect& area, ResampleFilter filter)
{
    checkFilter(filter);
    if (target.PixelFormat() != TPixelFormat::pf24bit || area.Left < 0 || area.Top < 0 ||
        area.Right > target.Width() || area.Bottom > target.Height())
        throw Exception(QCoreApplication::translate("Resample", "The resampling target must be an area of a 24-bit bitmap"));
    if (!graphic || graphic->Empty() || IsRectEmpty(area))
        return;
    TBitmap converted;
    TBitmap* source = source24(graphic, converted);
    resample(*source,
             {target.ScanLine(area.Top) + 3 * std::ptrdiff_t(area.Left), target.RowStride(), area.Right - area.Left,
              area.Bottom - area.Top},
             kFilters[int(filter)]);
}

std::unique_ptr<TBitmap> ResizeGraphic(TGraphic* graphic, const TRect& target, ResampleFilter filter)
{
    if (!graphic || graphic->Empty())
        return nullptr;
    return StretchToBitmap(graphic, target.Right, target.Bottom, filter);
}

void FitRect(const TGraphic* graphic, int maxDimension, TRect& rect)
{
    TRect bounds;
    GraphicBounds(graphic, bounds);
    rect = FitSize(bounds.Right, bounds.Bottom, maxDimension);
}

TRect FitSize(int width, int height, int maxDimension)
{
    const int32_t w = width;
    const int32_t h = height;
    TRect rect{};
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
    return rect;
}
