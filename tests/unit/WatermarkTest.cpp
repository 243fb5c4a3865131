// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imaging/PixelRoutines.h"
#include "imaging/Placement.h"

namespace {

// Exercises watermark blending, scaling, sizing and placement on small pictures built in memory.
// The blend tests fill pictures with solid colours, call BlendWatermark and compare single pixels
// with results worked out by hand, so a change in rounding shows up as an off-by-one failure.
// BlendWatermark changes its first argument in place, so a test that needs an untouched picture
// builds a new one. Pixel bytes are written blue, green, red, with alpha fourth in 32-bit
// pictures.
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
    // The result is the weighted mean of picture and mark, rounded down: 33 percent of 255 over 10
    // is (10 * 67 + 255 * 33) / 100 = 90.85, so 90. The percentages 0, -4 and 250 act like 100 and
    // give the mark's own colour.
    for (const Case& c : {Case{30, 200, 0, 140}, Case{50, 255, 1, 128}, Case{33, 10, 255, 90}, Case{100, 17, 200, 200},
                          Case{0, 17, 200, 200}, Case{250, 17, 200, 200}, Case{-4, 17, 200, 200}}) {
        TBitmap d = solid(2, 2, c.dest, c.dest, c.dest);
        TBitmap w = solid(1, 1, c.mark, c.mark, c.mark);
        // A key of -1 means no transparent colour, although its low three bytes equal white: the
        // white mark of the 33 percent case must still be blended.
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
    // The extra bit in the key's top byte must not stop it from matching white. The middle pixel
    // misses the key by one in green and is blended: 177.5 in red and blue and 177 in green all
    // end as 177.
    ASSERT_TRUE(BlendWatermark(&d, &w, clWhite | 0x02000000, 0, 0, 50));
    EXPECT_EQ(d.PixelColor(0, 0), RGBColor(100, 100, 100));
    EXPECT_EQ(d.PixelColor(1, 0), RGBColor(177, 177, 177));
    EXPECT_EQ(d.PixelColor(2, 0), RGBColor(100, 100, 100));
}

TEST(BlendWatermark, HeightRules)
{
    TBitmap d = solid(4, 4, 10, 10, 10);
    TBitmap w = solid(2, 2, 250, 250, 250);
    // Two rows starting at row 3 would run past the last row of a picture four rows high, so the
    // call returns false and draws nothing. Starting at row 2 they just fit.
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
    // Unlike the height, the width may overhang. At -2 only the mark's column 2 lands, in picture
    // column 0; at 3 only its column 0 does. A mark wholly off to the right still counts as
    // success.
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
    // The highest bit is the leftmost pixel, so 0x0F makes pixels 0 to 3 black and 4 to 7 white.
    d.ScanLine(0)[0] = 0x0F;
    TBitmap w = solid(1, 1, 200, 0, 0);
    ASSERT_TRUE(BlendWatermark(&d, &w, -1, 4, 0, 50));
    EXPECT_EQ(d.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(d.PixelColor(4, 0), RGBColor(227, 127, 127));
    EXPECT_EQ(d.PixelColor(0, 0), RGBColor(0, 0, 0));
}

namespace {

// A one-pixel 32-bit watermark: red, green, blue, alpha.
TBitmap markPixel(int r, int g, int b, int a)
{
    TBitmap bmp;
    bmp.Allocate(1, 1, TPixelFormat::pf32bit);
    uint8_t* p = bmp.ScanLine(0);
    p[0] = uint8_t(b);
    p[1] = uint8_t(g);
    p[2] = uint8_t(r);
    p[3] = uint8_t(a);
    return bmp;
}

} // namespace

// picture + (mark - picture) * percent * alpha, in whole numbers: opaque
// gives the percentage rule, fully transparent leaves the picture.
TEST(BlendWatermark, ByAlphaPerChannel)
{
    struct Case { int percent, alpha, dest, mark, expected; };
    // Rounding goes down here too: 50 percent at alpha 128 takes 50.2 off 200 and leaves 149, and
    // even 1 percent at alpha 1 lowers 255 to 254.
    for (const Case& c : {Case{100, 255, 200, 0, 0}, Case{30, 255, 200, 0, 140}, Case{100, 0, 200, 0, 200},
                          Case{50, 0, 17, 255, 17}, Case{100, 128, 0, 255, 128}, Case{50, 128, 200, 0, 149},
                          Case{30, 51, 10, 255, 24}, Case{250, 255, 17, 200, 200}, Case{1, 1, 255, 0, 254}}) {
        TBitmap d = solid(2, 2, c.dest, c.dest, c.dest);
        TBitmap w = markPixel(c.mark, c.mark, c.mark, c.alpha);
        // The colour key does not apply to a watermark with alpha.
        ASSERT_TRUE(BlendWatermark(&d, &w, RGBColor(c.mark, c.mark, c.mark), 1, 1, c.percent));
        EXPECT_EQ(d.PixelColor(1, 1), RGBColor(c.expected, c.expected, c.expected))
            << c.percent << "% alpha " << c.alpha << " on " << c.dest;
        EXPECT_EQ(d.PixelColor(0, 0), RGBColor(c.dest, c.dest, c.dest));
    }
    // Channels blend apart.
    TBitmap d = solid(1, 1, 0, 100, 200);
    // Alpha 204 is 0.8 of 255, and half of that is a weight of 0.4: red 0 + 102, green 100 - 40,
    // blue 200 - 60.
    TBitmap w = markPixel(255, 0, 50, 204);
    ASSERT_TRUE(BlendWatermark(&d, &w, -1, 0, 0, 50));
    EXPECT_EQ(d.PixelColor(0, 0), RGBColor(102, 60, 140));
}

TEST(ScaleWatermark, KeepsTheAlpha)
{
    TBitmap mark;
    mark.Allocate(40, 20, TPixelFormat::pf32bit);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = mark.ScanLine(y) + 4 * x;
            p[0] = p[1] = p[2] = x < 20 ? 255 : 0;
            p[3] = x < 20 ? 0 : 255; // the left half clear white, the right opaque black
        }
    // Halving the size moves the border from column 20 to column 10, so columns 2 and 17 lie well
    // inside the clear and the opaque half.
    const auto scaled = ScaleWatermark(mark, 20, 10);
    ASSERT_EQ(scaled->PixelFormat(), TPixelFormat::pf32bit);
    ASSERT_EQ(scaled->Width(), 20);
    ASSERT_EQ(scaled->Height(), 10);
    EXPECT_EQ(scaled->ConstScanLine(5)[4 * 2 + 3], 0);
    EXPECT_EQ(scaled->ConstScanLine(5)[4 * 17 + 3], 255);
    // The clear white does not bleed into the black edge.
    for (int x = 8; x < 20; ++x)
        if (scaled->ConstScanLine(5)[4 * x + 3] > 0)
            EXPECT_LE(scaled->ConstScanLine(5)[4 * x], 2) << x;
    // A see-through colour becomes clear alpha, every other colour opaque.
    const auto keyed = KeyedToAlpha(solid(2, 1, 255, 255, 255), clWhite);
    EXPECT_EQ(keyed->ConstScanLine(0)[3], 0);
    TBitmap two = solid(2, 1, 255, 255, 255);
    two.ScanLine(0)[3 + 1] = 254;
    EXPECT_EQ(KeyedToAlpha(two, clWhite)->ConstScanLine(0)[4 + 3], 255);
    const auto opaque = ScaleWatermark(solid(40, 20, 9, 9, 9), 20, 10);
    EXPECT_EQ(opaque->PixelFormat(), TPixelFormat::pf24bit);
}

TEST(WatermarkSize, PercentOfThePicturesWidth)
{
    struct Case { int markW, markH, pictureW, percent, w, h; };
    // The height follows the mark's proportions: 25 percent of 6000 is 1500, and 50 * 1500 / 200 =
    // 375. Fractions are cut (33.3 to 33), percent 0 keeps the mark's own size, and neither side
    // falls below 1.
    for (const Case& c : {Case{200, 50, 1000, 20, 200, 50}, Case{200, 50, 6000, 25, 1500, 375},
                          Case{300, 100, 1000, 10, 100, 33}, Case{200, 50, 1000, 0, 200, 50},
                          Case{1000, 1, 100, 10, 10, 1}, Case{200, 50, 3, 1, 1, 1}}) {
        EXPECT_EQ(WatermarkSize(c.markW, c.markH, c.pictureW, c.percent), QSize(c.w, c.h))
            << c.markW << "x" << c.markH << " at " << c.percent << "% of " << c.pictureW;
    }
}

// The nine anchors with a margin, as the --at text reads them back, and
// where they put a 100 x 40 object on a 1000 x 600 picture.
TEST(Placement, NineAnchorsWithAMargin)
{
    struct Case { int column, row; const char* text; int x, y; };
    for (const Case& c : {Case{0, 0, "left+20,top+20", 20, 20}, Case{1, 0, "center,top+20", 450, 20},
                          Case{2, 0, "right-20,top+20", 880, 20}, Case{0, 1, "left+20,center", 20, 280},
                          Case{1, 1, "center,center", 450, 280}, Case{2, 1, "right-20,center", 880, 280},
                          Case{0, 2, "left+20,bottom-20", 20, 540}, Case{1, 2, "center,bottom-20", 450, 540},
                          Case{2, 2, "right-20,bottom-20", 880, 540}}) {
        // The margin counts inwards from an edge and is ignored by a centred axis: 1000 - 100 - 20
        // = 880 on the right, but (1000 - 100) / 2 = 450 in the middle.
        const Position p = AnchoredPosition(c.column, c.row, 20);
        EXPECT_EQ(PositionText(p), QString::fromLatin1(c.text));
        const Position read = ParsePosition(QString::fromLatin1(c.text));
        const TPoint at = read.resolve(1000, 600, 100, 40);
        EXPECT_EQ(at.X, c.x) << c.text;
        EXPECT_EQ(at.Y, c.y) << c.text;
    }
    // Bare numbers are offsets from the left and top, and both spellings of centre are read but
    // only one is written back.
    EXPECT_EQ(PositionText(ParsePosition(QStringLiteral("36,17"))), QStringLiteral("left+36,top+17"));
    EXPECT_EQ(PositionText(ParsePosition(QStringLiteral("left-5,centre+8"))), QStringLiteral("left-5,center+8"));
    for (const char* bad : {"left,top,0", "right-x,top", "middle,top", "left+20;top"})
        EXPECT_THROW(ParsePosition(QString::fromLatin1(bad)), Exception) << bad;
}
