// SPDX-License-Identifier: MIT
// Colour reduction for palette files: an octree quantiser that picks a
// palette for a picture. Mapping pixels onto it is NearestColourMap
// (platform/Palette.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QRgb>

#include "platform/Palette.h" // NearestColourMap, which maps pixels onto the palette chosen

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
