// SPDX-License-Identifier: MIT
#include "platform/codecs/write/OctreeQuantizer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace {

// While pixels are added the tree is kept to this many leaves: enough to
// see the whole picture before the final choice, small enough to stay in
// the cache.
constexpr int kWorkingLeaves = 4096;

} // namespace

OctreeQuantizer::OctreeQuantizer(int maxColours) : maxColours_(std::max(1, maxColours))
{
    nodes_.reserve(2 * kWorkingLeaves);
    newNode(0);
}

int32_t OctreeQuantizer::newNode(int level)
{
    int32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = int32_t(nodes_.size());
        nodes_.emplace_back();
    }
    Node& n = nodes_[std::size_t(index)];
    n = Node{};
    n.level = uint8_t(level);
    n.leaf = level == 8;
    if (n.leaf)
        ++leaves_;
    else
        reducible_[level].push_back(index);
    return index;
}

void OctreeQuantizer::add(int r, int g, int b, uint32_t count)
{
    // Most walks start at the remembered node of level 3 for the top three
    // bits of each channel; 0 (the root) means not remembered.
    const int top = ((r >> 5) << 6) | ((g >> 5) << 3) | (b >> 5);
    int32_t node = shortcut_[top];
    int level = 3;
    if (!node)
        level = 0;
    for (; !nodes_[std::size_t(node)].leaf; ++level) {
        if (level == 3)
            shortcut_[top] = node;
        const int shift = 7 - level;
        const int slot = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
        int32_t child = nodes_[std::size_t(node)].child[slot];
        if (!child) {
            child = newNode(level + 1);
            nodes_[std::size_t(node)].child[slot] = child;
        }
        node = child;
    }
    Node& leaf = nodes_[std::size_t(node)];
    leaf.red += uint64_t(r) * count;
    leaf.green += uint64_t(g) * count;
    leaf.blue += uint64_t(b) * count;
    leaf.count += count;
    if (leaves_ > kWorkingLeaves)
        foldDeepest(false);
}

void OctreeQuantizer::AddRow(const uint8_t* bgr, int width)
{
    // Runs of one colour go in as one weighted colour.
    int x = 0;
    while (x < width) {
        const uint8_t* p = bgr + 3 * x;
        int run = 1;
        while (x + run < width && p[3 * run] == p[0] && p[3 * run + 1] == p[1] && p[3 * run + 2] == p[2])
            ++run;
        add(p[2], p[1], p[0], uint32_t(run));
        x += run;
    }
}

// Merges the children of an inner node, all of them leaves, into it.
void OctreeQuantizer::fold(int32_t index)
{
    Node& n = nodes_[std::size_t(index)];
    for (int32_t& c : n.child) {
        if (!c)
            continue;
        const Node& leaf = nodes_[std::size_t(c)];
        n.red += leaf.red;
        n.green += leaf.green;
        n.blue += leaf.blue;
        n.count += leaf.count;
        free_.push_back(c);
        --leaves_;
        c = 0;
    }
    n.leaf = true;
    ++leaves_;
    // Folding above level 3 frees nodes the shortcuts may point to.
    if (n.level < 3)
        shortcut_.fill(0);
}

// Folds one inner node of the deepest level that has any; the deepest
// inner nodes have only leaves below them. During the build the most
// recent one is taken (cheap); for the final palette the one that covers
// the fewest pixels, so rare colours give way first.
void OctreeQuantizer::foldDeepest(bool smallest)
{
    for (int level = 7; level >= 0; --level) {
        std::vector<int32_t>& list = reducible_[level];
        if (list.empty())
            continue;
        std::size_t pick = list.size() - 1;
        if (smallest) {
            uint64_t best = UINT64_MAX;
            for (std::size_t i = 0; i < list.size(); ++i) {
                uint64_t pixels = 0;
                for (int32_t c : nodes_[std::size_t(list[i])].child)
                    if (c)
                        pixels += nodes_[std::size_t(c)].count;
                if (pixels < best) {
                    best = pixels;
                    pick = i;
                }
            }
        }
        const int32_t node = list[pick];
        list[pick] = list.back();
        list.pop_back();
        fold(node);
        return;
    }
}

std::vector<QRgb> OctreeQuantizer::Palette()
{
    while (leaves_ > maxColours_)
        foldDeepest(true);
    std::vector<QRgb> palette;
    std::vector<int32_t> stack{0};
    while (!stack.empty()) {
        const Node& n = nodes_[std::size_t(stack.back())];
        stack.pop_back();
        if (n.leaf) {
            if (n.count) {
                const uint64_t half = n.count / 2;
                palette.push_back(qRgb(int((n.red + half) / n.count), int((n.green + half) / n.count),
                                       int((n.blue + half) / n.count)));
            }
            continue;
        }
        for (int slot = 7; slot >= 0; --slot)
            if (n.child[slot])
                stack.push_back(n.child[slot]);
    }
    return palette;
}
