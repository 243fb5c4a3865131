// SPDX-License-Identifier: MIT
#include "BenchPictures.h"

#include <algorithm>
#include <vector>

namespace {

// Builds two synthetic 24-bit pictures, each made on the first call of its function and then
// returned by reference to the same object. The smooth one adds small per-byte noise to gradients;
// the detailed one first sums five layers of lattice noise into a float field, then blends that
// over gradients. Fixed seeds make the pixels the same in each run, so timings compare like with
// like.
constexpr int kWidth = 6000, kHeight = 4000;

uint32_t nextRandom(uint32_t& seed)
{
    // Unsigned arithmetic wraps modulo 2^32. The top byte, 0 to 255, is returned because the low
    // bits of such a generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
}

// Random values on a lattice of `cell`-pixel squares, interpolated
// bilinearly: texture of about that scale, from -amplitude to amplitude.
void addLatticeNoise(std::vector<float>& field, int cell, float amplitude, uint32_t seed)
{
    // Two extra points cover the right and lower neighbours: with cell 97, x = 5999 falls in cell
    // 61 and reads point 62, so 63 columns are needed.
    const int columns = kWidth / cell + 2, rows = kHeight / cell + 2;
    std::vector<float> lattice(std::size_t(columns) * rows);
    for (float& v : lattice)
        v = (float(nextRandom(seed)) / 127.5f - 1.f) * amplitude;
    for (int y = 0; y < kHeight; ++y) {
        const int ly = y / cell;
        const float fy = float(y % cell) / float(cell);
        const float* top = &lattice[std::size_t(ly) * columns];
        const float* bottom = top + columns;
        float* out = &field[std::size_t(y) * kWidth];
        for (int x = 0; x < kWidth; ++x) {
            const int lx = x / cell;
            const float fx = float(x % cell) / float(cell);
            const float upper = top[lx] + (top[lx + 1] - top[lx]) * fx;
            const float lower = bottom[lx] + (bottom[lx + 1] - bottom[lx]) * fx;
            // Adds to the field, so successive calls pile up layers.
            out[x] += upper + (lower - upper) * fy;
        }
    }
}

} // namespace

const TBitmap& BenchPhoto()
{
    static const TBitmap picture = [] {
        TBitmap b;
        b.Allocate(kWidth, kHeight, TPixelFormat::pf24bit);
        uint32_t seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const int v[3] = {30 + 190 * x / kWidth, 20 + 200 * y / kHeight,
                                  230 - 150 * (x + y) / (kWidth + kHeight)};
                for (int c = 0; c < 3; ++c) {
                    // The cast comes before the subtraction, which in unsigned arithmetic would
                    // wrap instead of giving -6 to 6.
                    const int n = int(nextRandom(seed) % 13) - 6;
                    row[3 * x + c] = uint8_t(std::clamp(v[c] + n, 0, 255));
                }
            }
        }
        return b;
    }();
    return picture;
}

const TBitmap& BenchDetailedPhoto()
{
    static const TBitmap picture = [] {
        std::vector<float> texture(std::size_t(kWidth) * kHeight, 0.f);
        const struct {
            int cell;
            float amplitude;
        } octaves[] = {{400, 50}, {97, 35}, {23, 25}, {6, 18}, {2, 10}};
        uint32_t seed = 777;
        for (const auto& o : octaves)
            addLatticeNoise(texture, o.cell, o.amplitude, seed++);
        TBitmap b;
        b.Allocate(kWidth, kHeight, TPixelFormat::pf24bit);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b.ScanLine(y);
            const float* t = &texture[std::size_t(y) * kWidth];
            // The top fifth is sky; below it the texture grows to full strength.
            const float strength = std::clamp((float(y) / kHeight - 0.2f) * 1.6f, 0.f, 1.f);
            // Strength is 0 down to row 800 and reaches 1 at row 3300: (0.825 - 0.2) * 1.6 = 1.
            for (int x = 0; x < kWidth; ++x) {
                const float base[3] = {60.f + 140.f * y / kHeight, 90.f + 60.f * x / kWidth,
                                       200.f - 120.f * y / kHeight};
                // One texture value moves all three channels, by different weights. The amplitudes
                // sum to 138, so the clamp is needed before narrowing to a byte.
                const float tint[3] = {1.f, 0.9f, 0.7f};
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = uint8_t(std::clamp(base[c] + t[x] * strength * tint[c], 0.f, 255.f));
            }
        }
        return b;
    }();
    return picture;
}
