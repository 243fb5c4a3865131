// SPDX-License-Identifier: MIT
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "imaging/PixelRoutines.h"
#include "imaging/Vectorise.h"

namespace {

// One picture for the sharpening test, given as functions from a position to a grey level: what
// goes in and what must come out.
struct SharpenCase {
    const char* name;
    int width, height;
    std::function<int(int, int)> input;
    std::function<int(int, int)> expected;
};

} // namespace

// With alpha 2 the expected values agree with v + 0.8 * (v - m), where m is the mean of the four
// direct neighbours: for the bright centre 150 + 0.8 * (150 - 100) = 190. Pixels on the border
// keep their value.
TEST(Sharpen, KnownResults)
{
    // Both bounds are excluded, so for a height of 6, inside(y, 0, 5) holds for rows 1 to 4 and
    // leaves out the two border rows.
    const auto inside = [](int v, int lo, int hi) { return v > lo && v < hi; };
    const std::vector<SharpenCase> cases = {
        {"3x3 bright centre", 3, 3, [](int x, int y) { return x == 1 && y == 1 ? 150 : 100; },
         [](int x, int y) { return x == 1 && y == 1 ? 190 : 100; }},
        {"flat 0", 6, 5, [](int, int) { return 0; }, [](int, int) { return 0; }},
        {"flat 77", 6, 5, [](int, int) { return 77; }, [](int, int) { return 77; }},
        {"flat 255", 6, 5, [](int, int) { return 255; }, [](int, int) { return 255; }},
        {"vertical edge", 10, 6, [](int x, int) { return x < 5 ? 100 : 150; },
         [&](int x, int y) {
             // Left of the edge the neighbours are 100, 100, 100 and 150 with a mean of 112.5, so
             // 100 - 0.8 * 12.5 = 90; the other side gains the same 10.
             if (inside(y, 0, 5) && x == 4)
                 return 90;
             if (inside(y, 0, 5) && x == 5)
                 return 160;
             return x < 5 ? 100 : 150;
         }},
        {"single bright pixel", 7, 7, [](int x, int y) { return x == 3 && y == 3 ? 200 : 100; },
         [](int x, int y) {
             // The sum is 200 + 0.8 * 100 = 280, which must be clamped and not wrap round to 24.
             if (x == 3 && y == 3)
                 return 255;
             // A direct neighbour has a mean of 125 and falls to 100 - 0.8 * 25 = 80; the diagonal
             // ones do not touch the bright pixel and stay at 100.
             return std::abs(x - 3) + std::abs(y - 3) == 1 ? 80 : 100;
         }},
    };
    for (const SharpenCase& k : cases) {
        SCOPED_TRACE(k.name);
        TBitmap b = GreyBitmap(k.width, k.height, k.input);
        // Set beforehand so that the check after the call shows that sharpening clears the flag.
        b.SetTransparent(true);
        SharpenBitmap(&b, 2.0f);
        EXPECT_FALSE(b.Transparent());
        EXPECT_TRUE(SamePixels(b, GreyBitmap(k.width, k.height, k.expected)));
    }
}

TEST(Sharpen, ChannelsAreIndependentAndOtherFormatsConverted)
{
    TBitmap b = GreyBitmap(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 150 : 100; });
    // Byte 3 of row 1 is the first byte of pixel 1. With this channel flat it must stay at 100
    // while the other two rise to 190.
    b.ScanLine(1)[3] = 100; // blue of the centre flat
    SharpenBitmap(&b, 2.0f);
    EXPECT_EQ(Channel(b, 1, 1, 0), 100);
    EXPECT_EQ(Channel(b, 1, 1, 1), 190);
    EXPECT_EQ(Channel(b, 1, 1, 2), 190);

    TBitmap grey = GreyBitmap(4, 4, [](int, int) { return 255; });
    grey.SetPixelFormat(TPixelFormat::pf8bit);
    SharpenBitmap(&grey, 2.0f);
    EXPECT_EQ(grey.PixelFormat(), TPixelFormat::pf24bit);
}

TEST(Sharpen, RefusesBeforeChangingAnything)
{
    struct Case { int width, height; float alpha; const char* message; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The 2x10 picture with alpha 7 breaks both rules and fixes their order: the size is reported
    // first. NaN needs its own case because every ordered comparison with it is false, so a test
    // for alpha <= 1 or alpha >= 6 would let it through.
    for (const Case& k : {Case{2, 10, 2.0f, "Bitmap must be at least 3x3"}, Case{10, 2, 2.0f, "Bitmap must be at least 3x3"},
                          Case{0, 0, 2.0f, "Bitmap must be at least 3x3"}, Case{2, 10, 7.0f, "Bitmap must be at least 3x3"},
                          Case{5, 5, 1.0f, "Alpha must be >1 and <6"}, Case{5, 5, 6.0f, "Alpha must be >1 and <6"},
                          Case{5, 5, 0.5f, "Alpha must be >1 and <6"}, Case{5, 5, nan, "Alpha must be >1 and <6"}}) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " alpha " << k.alpha);
        TBitmap b = NoiseBitmap(k.width, k.height);
        // Sharpening converts other formats to 24 bits, so starting from 32 bits reveals a
        // conversion done before the arguments were checked.
        b.SetPixelFormat(TPixelFormat::pf32bit);
        const TBitmap before = b;
        try {
            SharpenBitmap(&b, k.alpha);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), k.message);
        }
        EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf32bit);
        // Converted only after the format has been checked; both sides go through the same
        // conversion, so the pixels can be compared.
        b.SetPixelFormat(TPixelFormat::pf24bit);
        TBitmap expected = before;
        expected.SetPixelFormat(TPixelFormat::pf24bit);
        EXPECT_TRUE(SamePixels(b, expected));
    }
}

// The values agree with moving v away from 127 by |v - 127| * amount / 100, cut to a whole number
// and clamped: for 50 and 15, 77 * 0.15 = 11.55 gives 39. A negative amount moves v towards 127.
TEST(Contrast, ByteTable)
{
    struct Case { int amount, from, to, expected; };
    const Case cases[] = {
        {15, 0, 16, 0},     {15, 50, 50, 39},   {15, 100, 100, 96},  {15, 127, 128, -1},
        {15, 150, 150, 153}, {15, 200, 200, 210}, {15, 239, 255, 255},
        {-10, 0, 0, 12},    {-10, 50, 50, 57},  {-10, 100, 100, 102}, {-10, 127, 128, -1},
        {-10, 150, 150, 148}, {-10, 200, 200, 193}, {-10, 255, 255, 243},
        {0, 0, 255, -1},
    };
    // Pixel v holds v in all three channels; -1 expects the value unchanged.
    for (int amount : {15, -10, 0}) {
        // The picture is 256 wide so that the column is the value itself. The checks read the
        // second row, which also shows that the work goes beyond the first.
        TBitmap b = GreyBitmap(256, 2, [](int x, int) { return x; });
        ContrastBitmap(&b, amount);
        for (const Case& k : cases) {
            if (k.amount != amount)
                continue;
            for (int v = k.from; v <= k.to; ++v)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(Channel(b, v, 1, c), k.expected < 0 ? v : k.expected) << "amount " << amount << " v " << v;
        }
    }
}

TEST(Contrast, EachByteAloneAndPaddingUntouched)
{
    struct Case { int amount; uint8_t blue, green, red; };
    for (const Case& k : {Case{15, 0, 127, 255}, Case{-10, 12, 127, 243}}) {
        TBitmap b;
        b.Allocate(1, 1, TPixelFormat::pf24bit);
        // The pointer is used again after the call, so the test also requires the change to be
        // made in place.
        uint8_t* row = b.ScanLine(0);
        row[0] = 0;
        row[1] = 127;
        row[2] = 255;
        // A row of one pixel takes three bytes; the fourth is padding, and the marker shows
        // whether the loop runs past the last pixel.
        row[3] = 0xAB;
        b.SetTransparent(true);
        ContrastBitmap(&b, k.amount);
        EXPECT_EQ(row[0], k.blue);
        EXPECT_EQ(row[1], k.green);
        EXPECT_EQ(row[2], k.red);
        EXPECT_EQ(row[3], 0xAB);
        EXPECT_TRUE(b.Transparent());
    }
}

TEST(Contrast, CopyKeptAsideDoesNotChange)
{
    TBitmap b = NoiseBitmap(20, 10);
    const TBitmap kept = b;
    // Made afresh from the same arguments instead of copied, so it would still be right if b and
    // kept wrongly shared their pixels.
    const TBitmap original = NoiseBitmap(20, 10);
    ContrastBitmap(&b, 15);
    EXPECT_TRUE(SamePixels(kept, original));
    // Guards against passing for the wrong reason: the contrast change must really have altered b.
    EXPECT_FALSE(SamePixels(b, original));
}

TEST(Contrast, VectorLoopsGiveThePlainLoopsBytes)
{
    // The rows hold 3 to 3003 bytes, some shorter than one 16-byte vector, and 21 and 22 pixels
    // give 63 and 66 bytes, either side of 64. At amount 300 the shift reaches three times the
    // distance from 127, far past the byte range, so the clamping is compared as well.
    for (const int width : {1, 2, 3, 17, 21, 22, 1001})
        for (const int amount : {15, -10, 300}) {
            TBitmap fast = NoiseBitmap(width, 3, uint32_t(width));
            TBitmap plain = fast;
            ContrastBitmap(&fast, amount);
            UseVectorLoops(VectorLoops::Plain);
            ContrastBitmap(&plain, amount);
            UseVectorLoops(VectorLoops::Fastest);
            EXPECT_TRUE(SamePixels(fast, plain)) << "width " << width << " amount " << amount;
        }
}
