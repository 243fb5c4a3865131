// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "imaging/PixelRoutines.h"

// Shows the direction of each turn on a picture small enough to check by hand: turning right
// brings the bottom left pixel d to the top left, turning left brings the top right pixel c there.
TEST(Rotate, ThreeByTwoExample)
{
    // Pixels a..f are 10..60; top row a b c, bottom row d e f.
    const TBitmap source = GreyBitmap(3, 2, [](int x, int y) { return 10 * (1 + x + 3 * y); });
    const int a = 10, b = 20, c = 30, d = 40, e = 50, f = 60;
    struct Case { bool right; int rows[3][2]; };
    for (const Case& k : {Case{true, {{d, a}, {e, b}, {f, c}}}, Case{false, {{c, f}, {b, e}, {a, d}}}}) {
        // The turns take a non-const pointer and may convert the bitmap they are given, so each
        // works on its own copy.
        TBitmap copy = source;
        const auto turned = k.right ? RotateRight90(&copy) : RotateLeft90(&copy);
        EXPECT_TRUE(SamePixels(*turned, GreyBitmap(2, 3, [&](int x, int y) { return k.rows[y][x]; })))
            << (k.right ? "right" : "left");
    }
}

TEST(Rotate, FollowsThePixelRuleAcrossTiles)
{
    TBitmap source = NoiseBitmap(150, 97);
    const auto right = RotateRight90(&source);
    const auto left = RotateLeft90(&source);
    // The sizes are asserted first because the loops below read the results by coordinates that
    // depend on them.
    ASSERT_EQ(right->Width(), 97);
    ASSERT_EQ(right->Height(), 150);
    ASSERT_EQ(left->Width(), 97);
    ASSERT_EQ(left->Height(), 150);
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 150; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                // Turning right sends (x, y) to (96 - y, x) and turning left to (y, 149 - x), so
                // the source's top left pixel ends at (96, 0) and at (0, 149).
                ASSERT_EQ(Channel(*right, 96 - y, x, ch), Channel(source, x, y, ch));
                ASSERT_EQ(Channel(*left, y, 149 - x, ch), Channel(source, x, y, ch));
            }
}

TEST(Rotate, TurnsUndoEachOther)
{
    const TBitmap source = NoiseBitmap(131, 70);
    TBitmap b = source;
    for (int i = 0; i < 4; ++i)
        b = *RotateRight90(&b);
    EXPECT_TRUE(SamePixels(b, source)) << "four right turns";
    b = *RotateRight90(&b);
    b = *RotateLeft90(&b);
    EXPECT_TRUE(SamePixels(b, source)) << "right then left";
}

// The two turns differ on purpose in what is expected here: the right turn hands the transparent
// flag on, the left one drops it. The source itself is left converted to 24 bits.
TEST(Rotate, TransparencyFormatAndEmpty)
{
    TBitmap b = NoiseBitmap(5, 3);
    b.SetPixelFormat(TPixelFormat::pf32bit);
    b.SetTransparent(true);
    const auto right = RotateRight90(&b);
    const auto left = RotateLeft90(&b);
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(right->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_TRUE(right->Transparent());
    EXPECT_FALSE(left->Transparent());

    TBitmap empty;
    // An empty bitmap gives an empty result that exists, while a null pointer gives a null result;
    // callers can tell the two apart.
    for (auto turn : {RotateRight90, RotateLeft90}) {
        const auto result = turn(&empty);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->Empty());
        EXPECT_EQ(result->Width(), 0);
        EXPECT_EQ(result->Height(), 0);
        EXPECT_FALSE(turn(nullptr));
    }
}
