// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imaging/PixelRoutines.h"

namespace {

TBitmap solid(int w, int h, int r, int g, int b)
{
    TBitmap bmp;
    bmp.Allocate(w, h, TPixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bmp.ScanLine(y) + 3 * x;
            p[0] = uint8_t(b);
            p[1] = uint8_t(g);
            p[2] = uint8_t(r);
        }
    return bmp;
}

} // namespace

TEST(BlendWatermark, IntegerArithmeticPerChannel)
{
    struct Case { int percent, dest, mark, expected; };
    for (const Case& c : {Case{30, 200, 0, 140}, Case{50, 255, 1, 128}, Case{33, 10, 255, 90}, Case{100, 17, 200, 200},
                          Case{0, 17, 200, 200}, Case{250, 17, 200, 200}, Case{-4, 17, 200, 200}}) {
        TBitmap d = solid(2, 2, c.dest, c.dest, c.dest);
        TBitmap w = solid(1, 1, c.mark, c.mark, c.mark);
        ASSERT_TRUE(BlendWatermark(&d, &w, -1, 1, 1, c.percent));
        EXPECT_EQ(d.PixelColor(1, 1), RGBColor(c.expected, c.expected, c.expected)) << c.percent << "% " << c.dest;
        EXPECT_EQ(d.PixelColor(0, 0), RGBColor(c.dest, c.dest, c.dest));
    }
}

TEST(BlendWatermark, SkipsOnlyExactlyTheTransparentColour)
{
    TBitmap d = solid(3, 1, 100, 100, 100);
    TBitmap w = solid(3, 1, 255, 255, 255);
    w.ScanLine(0)[3 * 1 + 1] = 254; // green differs in one channel
    ASSERT_TRUE(BlendWatermark(&d, &w, clWhite | 0x02000000, 0, 0, 50));
    EXPECT_EQ(d.PixelColor(0, 0), RGBColor(100, 100, 100));
    EXPECT_EQ(d.PixelColor(1, 0), RGBColor(177, 177, 177));
    EXPECT_EQ(d.PixelColor(2, 0), RGBColor(100, 100, 100));
}

TEST(BlendWatermark, HeightRules)
{
    TBitmap d = solid(4, 4, 10, 10, 10);
    TBitmap w = solid(2, 2, 250, 250, 250);
    EXPECT_FALSE(BlendWatermark(&d, &w, -1, 0, 3, 100));
    EXPECT_EQ(d.PixelColor(0, 3), RGBColor(10, 10, 10));
    EXPECT_TRUE(BlendWatermark(&d, &w, -1, 0, 2, 100));
    EXPECT_EQ(d.PixelColor(0, 3), RGBColor(250, 250, 250));
    TBitmap fresh = solid(4, 4, 10, 10, 10);
    EXPECT_THROW(BlendWatermark(&fresh, &w, -1, 0, -1, 100), Exception);
    EXPECT_EQ(fresh.PixelColor(0, 0), RGBColor(10, 10, 10));
}

TEST(BlendWatermark, ClipsAtTheLeftAndRightEdges)
{
    TBitmap d = solid(4, 1, 0, 0, 0);
    TBitmap w = GradientBitmap(3, 1);
    ASSERT_TRUE(BlendWatermark(&d, &w, -1, -2, 0, 100));
    EXPECT_EQ(d.PixelColor(0, 0), w.PixelColor(2, 0));
    EXPECT_EQ(d.PixelColor(1, 0), RGBColor(0, 0, 0));
    ASSERT_TRUE(BlendWatermark(&d, &w, -1, 3, 0, 100));
    EXPECT_EQ(d.PixelColor(3, 0), w.PixelColor(0, 0));
    ASSERT_TRUE(BlendWatermark(&d, &w, -1, 10, 0, 100));
}

TEST(BlendWatermark, SwitchesPaletteBitmapsTo24Bits)
{
    TBitmap d;
    d.SetPalette({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    d.Allocate(8, 1, TPixelFormat::pf1bit);
    d.ScanLine(0)[0] = 0x0F;
    TBitmap w = solid(1, 1, 200, 0, 0);
    ASSERT_TRUE(BlendWatermark(&d, &w, -1, 4, 0, 50));
    EXPECT_EQ(d.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(d.PixelColor(4, 0), RGBColor(227, 127, 127));
    EXPECT_EQ(d.PixelColor(0, 0), RGBColor(0, 0, 0));
}
