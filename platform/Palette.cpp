// SPDX-License-Identifier: MIT
#include "platform/Palette.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kCellBits = 6; // cells per channel: 1 << kCellBits
constexpr int kCellShift = 8 - kCellBits;
constexpr int kCellSide = 1 << kCellShift;
constexpr int kCellMask = (1 << kCellBits) - 1;

int cellOf(int r, int g, int b)
{
    return ((r >> kCellShift) << (2 * kCellBits)) | ((g >> kCellShift) << kCellBits) | (b >> kCellShift);
}

} // namespace

std::vector<QRgb> GreyRamp(int levels)
{
    std::vector<QRgb> ramp(static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i) {
        const int v = i * 255 / (levels - 1);
        ramp[std::size_t(i)] = qRgb(v, v, v);
    }
    return ramp;
}

NearestColourMap::NearestColourMap(const std::vector<QRgb>& palette)
    : palette_(palette.begin(), palette.begin() + std::min<std::size_t>(palette.size(), 256)),
      cellStart_(std::size_t(1) << (3 * kCellBits), -1), cellCount_(std::size_t(1) << (3 * kCellBits), 0),
      cacheKey_(std::size_t(1) << kCacheBits, 0), cacheIndex_(std::size_t(1) << kCacheBits, 0)
{
}

// An entry can be nearest to some colour of the cell only when its least
// distance to the cell is no more than the greatest distance from the cell
// to the entry that is closest in that worst case.
void NearestColourMap::buildCell(int cell)
{
    const int lo[3] = {(cell >> (2 * kCellBits)) * kCellSide, ((cell >> kCellBits) & kCellMask) * kCellSide,
                       (cell & kCellMask) * kCellSide};
    auto channels = [](QRgb c) { return std::array<int, 3>{qRed(c), qGreen(c), qBlue(c)}; };
    int bound = INT32_MAX;
    for (QRgb entry : palette_) {
        const auto v = channels(entry);
        int far = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::max(std::abs(v[c] - lo[c]), std::abs(v[c] - (lo[c] + kCellSide - 1)));
            far += d * d;
        }
        bound = std::min(bound, far);
    }
    cellStart_[std::size_t(cell)] = int32_t(candidates_.size());
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const auto v = channels(palette_[i]);
        int near = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = v[c] < lo[c] ? lo[c] - v[c] : v[c] > lo[c] + kCellSide - 1 ? v[c] - (lo[c] + kCellSide - 1) : 0;
            near += d * d;
        }
        if (near <= bound)
            candidates_.push_back(uint8_t(i));
    }
    cellCount_[std::size_t(cell)] = uint16_t(candidates_.size() - std::size_t(cellStart_[std::size_t(cell)]));
}

uint8_t NearestColourMap::Index(int r, int g, int b)
{
    const int cell = cellOf(r, g, b);
    if (cellStart_[std::size_t(cell)] < 0)
        buildCell(cell);
    const uint8_t* c = candidates_.data() + cellStart_[std::size_t(cell)];
    const int n = cellCount_[std::size_t(cell)];
    // Distance and index in one key: the smallest key is the nearest entry,
    // and of equally near ones the lowest index, without a branch.
    uint32_t best = 0; // an empty palette maps everything to 0
    if (n)
        best = UINT32_MAX;
    for (int i = 0; i < n; ++i) {
        best = std::min(best, uint32_t(ColourDistance(palette_[c[i]], r, g, b)) << 8 | c[i]);
    }
    return uint8_t(best);
}

void NearestColourMap::MapRow(const uint8_t* bgr, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = bgr + 3 * x;
        const uint32_t key = uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)) | kCachedFlag;
        const std::size_t slot = (key * 2654435761u) >> (32 - kCacheBits);
        if (cacheKey_[slot] != key) {
            cacheKey_[slot] = key;
            cacheIndex_[slot] = Index(p[2], p[1], p[0]);
        }
        out[x] = cacheIndex_[slot];
    }
}
