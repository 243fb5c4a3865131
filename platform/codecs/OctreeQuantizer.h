// Colour reduction for palette files: an octree quantiser that picks a
// palette for a picture, and an exact nearest-colour map onto a palette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QRgb>

// Octree colour quantisation with 8 bits per channel. Every pixel is added
// once; while the tree grows, its deepest branches are folded so that it
// holds a few thousand leaves at most, and Palette() folds the smallest
// deepest branches until no more than the wanted number of colours remain.
class OctreeQuantizer {
public:
    explicit OctreeQuantizer(int maxColours);

    // One row of 24-bit pixels (blue, green, red).
    void AddRow(const uint8_t* bgr, int width);
    // The mean colour of each leaf, at most maxColours of them.
    std::vector<QRgb> Palette();

private:
    struct Node {
        int32_t child[8];
        uint64_t red, green, blue, count;
        uint8_t level;
        bool leaf;
    };
    int32_t newNode(int level);
    void fold(int32_t node);
    void foldDeepest(bool smallest);
    void add(int r, int g, int b, uint32_t count);

    int maxColours_;
    int leaves_ = 0;
    std::vector<Node> nodes_;
    std::vector<int32_t> free_;
    std::vector<int32_t> reducible_[8]; // inner nodes of each level
    std::array<int32_t, 512> shortcut_{};  // nodes of level 3 by the top bits of r, g, b
};

// Maps colours to the palette entry nearest in RGB (squared distance; the
// lowest index wins a tie). The search is exact: each 4 x 4 x 4 cell of the
// colour cube keeps the few entries that can be nearest to any colour in it,
// worked out the first time a colour falls in the cell.
class NearestColourMap {
public:
    explicit NearestColourMap(const std::vector<QRgb>& palette); // at most 256 entries

    uint8_t Index(int r, int g, int b);
    // One row of 24-bit pixels to palette indices.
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
