// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imaging/PixelRoutines.h"
#include "platform/Canvas.h"
#include "platform/Picture.h"

// Checks MulDiv's rounding and the rules of a bitmap: white when new, padded rows, checked row
// numbers, independent copies. Each test builds its own bitmaps, so none depends on another having
// run. In MulDiv, 301 * 500 / 1000 is 150.5 and gives 151, its negative gives -151, and a divisor
// of 0 gives -1.
TEST(MulDiv, RoundsHalfAwayFromZero)
{
    struct Case { int a, b, c, expected; };
    for (const Case& k : {Case{301, 500, 1000, 151}, Case{-301, 500, 1000, -151}, Case{1, 3, 10, 0},
                          Case{800, 1200, 1600, 600}, Case{5, 1, 0, -1}})
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
}

TEST(Bitmap, NewBitmapIsWhiteAndCopiesAreIndependent)
{
    auto b = NewBitmap24(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(b->PixelColor(x, y), clWhite);
    TBitmap copy;
    copy.Assign(*b);
    b->Canvas().Brush.Color = clRed;
    b->Canvas().FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(b->PixelColor(2, 2), clRed);
    EXPECT_EQ(copy.PixelColor(2, 2), clWhite);
    // The fill left row 9 alone, so this tests a write through the raw row pointer, which must not
    // reach the copy either.
    b->ScanLine(9)[0] = 0;
    EXPECT_EQ(copy.ConstScanLine(9)[0], 0xFF);
}

TEST(Bitmap, StrideAndRowErrors)
{
    auto b = NewBitmap24(5, 3);
    // Five pixels of 3 bytes are 15 bytes, padded to 16.
    EXPECT_EQ(b->ByteStride(), 16u);
    EXPECT_EQ(b->ScanLine(1) - b->ScanLine(0), b->RowStride());
    EXPECT_THROW(b->ScanLine(3), Exception);
    EXPECT_THROW(b->ScanLine(-1), Exception);
}

TEST(Bitmap, TransparentColourDefaultsToBottomLeftPixel)
{
    auto b = NewBitmap24(4, 4);
    b->Canvas().SetPixel(0, 3, clBlue);
    EXPECT_EQ(b->TransparentColor(), clBlue | 0x02000000);
    b->SetTransparentColor(clRed);
    EXPECT_EQ(b->TransparentColor(), clRed | 0x02000000);
}

TEST(Bitmap, RefusesImpossibleSizes)
{
    TBitmap b;
    EXPECT_THROW(b.SetSize(100000, 100000), Exception);
    EXPECT_TRUE(b.Empty());
}

TEST(Primitives, OutlineAndFill)
{
    auto b = NewBitmap24(10, 10);
    OutlineBitmap(b.get(), clRed, clBlue);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(b->PixelColor(i, 0), clBlue);
        EXPECT_EQ(b->PixelColor(i, 9), clBlue);
        EXPECT_EQ(b->PixelColor(0, i), clBlue);
        EXPECT_EQ(b->PixelColor(9, i), clBlue);
    }
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 9; ++x)
            ASSERT_EQ(b->PixelColor(x, y), clRed);
    auto c = NewBitmap24(10, 10);
    // A fill colour of 0 leaves the inside as it was, here white.
    OutlineBitmap(c.get(), 0, clBlue);
    EXPECT_EQ(c->PixelColor(5, 5), clWhite);
    // The width is the right edge, 106, not the 112 from -6 to 106.
    EXPECT_EQ(NewBitmap24Rect(Rect(-6, -3, 106, 35))->Width(), 106);
}
