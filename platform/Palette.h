// SPDX-License-Identifier: MIT
// Colour tables: the nearest entry to a colour, grey ramps, and the
// widening of 5- and 6-bit channels to 8 bits. One rule for "nearest" serves
// every caller: the smallest squared distance in RGB, and of equally near
// entries the lowest index; an empty table gives index 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QRgb>

// Squared RGB distance between an entry and a colour.
inline int ColourDistance(QRgb entry, int r, int g, int b)
{
    const int dr = qRed(entry) - r, dg = qGreen(entry) - g, db = qBlue(entry) - b;
    return dr * dr + dg * dg + db * db;
}

// The entry of palette[0, count) nearest to (r, g, b), by a linear search.
inline int NearestIndex(const QRgb* palette, std::size_t count, int r, int g, int b)
{
    int best = 0;
    int bestDistance = INT32_MAX;
    for (std::size_t i = 0; i < count; ++i) {
        const int d = ColourDistance(palette[i], r, g, b);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
            if (d == 0)
                break; // nothing later can be nearer
        }
    }
    return best;
}

inline int NearestIndex(const std::vector<QRgb>& palette, int r, int g, int b)
{
    return NearestIndex(palette.data(), palette.size(), r, g, b);
}

// The same answer as NearestIndex for every colour, quicker over many
// pixels: each 4 x 4 x 4 cell of the colour cube keeps the few entries that
// can be nearest to any colour in it, worked out the first time a colour
// falls in the cell.
class NearestColourMap {
public:
    explicit NearestColourMap(const std::vector<QRgb>& palette); // at most 256 entries are used

    uint8_t Index(int r, int g, int b);
    // One row of 24-bit pixels (blue, green, red) to palette indices.
    void MapRow(const uint8_t* bgr, int width, uint8_t* out);

private:
    void buildCell(int cell);

    std::vector<QRgb> palette_;
    std::vector<int32_t> cellStart_; // -1 until the cell is built
    std::vector<uint16_t> cellCount_;
    std::vector<uint8_t> candidates_;
    // Recently mapped colours: photographs repeat nearby colours often.
    static constexpr int kCacheBits = 16;
    static constexpr uint32_t kCachedFlag = 0x01000000;
    std::vector<uint32_t> cacheKey_;
    std::vector<uint8_t> cacheIndex_;
};

// levels grey entries from black to white, entry i being i * 255 / (levels
// - 1) (levels from 2 to 256; 256 levels make entry i grey i).
std::vector<QRgb> GreyRamp(int levels);

// The table of 8-bit grey pictures: GreyRamp(256).
inline std::vector<QRgb> GreyPalette() { return GreyRamp(256); }

// A five-bit channel widened to eight bits, as the 15- and 16-bit pixel
// formats do; and the six-bit green channel of the 16-bit format.
inline uint8_t Expand5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }
inline uint8_t Expand6(unsigned v) { return uint8_t((v << 2) | (v >> 4)); }
