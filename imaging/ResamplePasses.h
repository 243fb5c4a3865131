// SPDX-License-Identifier: MIT
// The inner loops of the resampler: a horizontal and a vertical pass over
// 24-bit rows, driven by contributor tables built once per axis. Each pass
// works on a band of target rows, so bands can go to different threads.
// A plain C++ version of every loop always exists; on processors with AVX2
// a vector version gives the same bytes faster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Weights are 14-bit fixed point: every weight of the filters fits in 16
// signed bits and 255 times their sum stays far inside 32 bits.
constexpr int kResampleWeightBits = 14;
constexpr int32_t kResampleWeightOne = int32_t(1) << kResampleWeightBits;

struct ResampleContributor {
    int first;      // first source pixel
    int count;      // consecutive source pixels from first
    int offset;     // of the first weight in ResampleAxis::weights
    int vectorTaps; // leading taps that whole 16-byte loads may read (horizontal pass)
};

// One entry for each target pixel of an axis; the weights of all entries in
// one array, each entry's summing to kResampleWeightOne.
struct ResampleAxis {
    std::vector<ResampleContributor> entries;
    std::vector<int16_t> weights;
};

// Rows of 24-bit pixels; row0 holds row number firstRow (a window of a
// larger picture holds only some of its rows).
struct ResamplePlane {
    const uint8_t* row0;
    std::ptrdiff_t stride;
    int firstRow = 0;
    const uint8_t* row(int y) const { return row0 + stride * (y - firstRow); }
};

// The horizontal pass for one axis: target rows [rowBegin, rowEnd) are the
// source rows of the same numbers resampled to the width of `across`. The
// loops are chosen and their weight tables laid out once, on construction;
// an object keeps scratch rows, so each thread needs its own.
class RowPass {
public:
    explicit RowPass(const ResampleAxis& across);
    void Run(const ResamplePlane& source, uint8_t* target0, std::ptrdiff_t targetStride, int rowBegin, int rowEnd);

private:
    enum class Loops { Plain, VectorPairs, VectorPlanes };
    const ResampleAxis& across_;
    Loops loops_;
    // VectorPlanes: the weights of each target pixel padded to groups of
    // 16, and three planes of 16-bit samples for each of two rows.
    std::vector<int> groupOffsets_;
    std::vector<int16_t> groupWeights_;
    std::vector<int16_t> planes_;
    int sourceWidth_ = 0;
};

// Target rows [rowBegin, rowEnd) of the vertical pass; rowBytes is three
// times the width.
void ResampleColumns(const ResamplePlane& source, int rowBytes, uint8_t* target0, std::ptrdiff_t targetStride,
                     const ResampleAxis& down, int rowBegin, int rowEnd);
