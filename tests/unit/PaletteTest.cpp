// SPDX-License-Identifier: MIT
// The palette module: the nearest entry (smallest squared RGB distance, the
// lowest index of equally near ones), the quick map that must agree with it
// everywhere, grey ramps and the widening of 5- and 6-bit channels.
#include <gtest/gtest.h>

#include "platform/Palette.h"

namespace {

TEST(Palette, NearestIndexTakesTheLowestOfEquallyNearEntries)
{
    const std::vector<QRgb> pal = {qRgb(0, 0, 0), qRgb(10, 0, 0), qRgb(0, 10, 0), qRgb(10, 0, 0), qRgb(255, 255, 255)};
    const struct {
        const char* what;
        int r, g, b;
        int expected;
    } cases[] = {
        {"exact black", 0, 0, 0, 0},
        {"exact duplicate: the first copy", 10, 0, 0, 1},
        {"half-way between black and red", 5, 0, 0, 0},
        {"as near red as green", 10, 10, 0, 1},
        {"as near black as red and green", 5, 5, 0, 0},
        {"white", 250, 250, 250, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NearestIndex(pal, c.r, c.g, c.b), c.expected);
        NearestColourMap map(pal);
        EXPECT_EQ(map.Index(c.r, c.g, c.b), c.expected);
    }
    EXPECT_EQ(NearestIndex(nullptr, 0, 1, 2, 3), 0);
    NearestColourMap empty(std::vector<QRgb>{});
    EXPECT_EQ(empty.Index(1, 2, 3), 0);
}

TEST(Palette, TheQuickMapAgreesWithTheLinearSearch)
{
    // A palette with many ties: the 40 greys and a coarse colour cube.
    std::vector<QRgb> pal = GreyRamp(40);
    for (int r = 0; r < 256; r += 85)
        for (int g = 0; g < 256; g += 85)
            for (int b = 0; b < 256; b += 85)
                pal.push_back(qRgb(r, g, b));
    NearestColourMap map(pal);
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7)
                ASSERT_EQ(map.Index(r, g, b), NearestIndex(pal, r, g, b)) << r << ' ' << g << ' ' << b;
}

TEST(Palette, GreyRampsAndChannelWidening)
{
    const std::vector<QRgb> grey = GreyPalette();
    ASSERT_EQ(grey.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(grey[std::size_t(i)], qRgb(i, i, i));
    EXPECT_EQ(GreyRamp(2), (std::vector<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(GreyRamp(16)[1], qRgb(17, 17, 17));
    EXPECT_EQ(GreyRamp(40)[1], qRgb(6, 6, 6));

    const struct {
        unsigned in;
        int five, six;
    } widths[] = {{0, 0, 0}, {1, 8, 4}, {16, 132, 65}, {31, 255, 125}, {63, -1, 255}};
    for (const auto& w : widths) {
        if (w.five >= 0) {
            EXPECT_EQ(Expand5(w.in), w.five) << w.in;
        }
        EXPECT_EQ(Expand6(w.in), w.six) << w.in;
    }
}

} // namespace
