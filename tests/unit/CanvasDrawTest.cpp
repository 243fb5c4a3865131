// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "imaging/PixelRoutines.h"
#include "platform/Canvas.h"

// Drawing a bitmap at its own size puts its pixels at the offset, clipped
// to the target, whichever way the copy is made.
TEST(CanvasDraw, PlacesAndClipsBitmaps)
{
    struct Case { int x, y; TPixelFormat format; bool transparent; };
    const TBitmap picture = NoiseBitmap(7, 5, 9);
    for (const Case& k : {Case{2, 1, TPixelFormat::pf24bit, false}, Case{-3, -2, TPixelFormat::pf24bit, false},
                          Case{8, 6, TPixelFormat::pf24bit, false}, Case{20, 0, TPixelFormat::pf24bit, false},
                          Case{0, -5, TPixelFormat::pf24bit, false}, Case{-3, 4, TPixelFormat::pf32bit, false},
                          Case{1, 2, TPixelFormat::pf24bit, true}}) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        TBitmap source = picture;
        source.SetPixelFormat(k.format);
        source.SetTransparent(k.transparent);
        source.SetTransparentColor(RGBColor(1, 2, 3)); // a colour the picture does not hold
        const TBitmap background = GreyBitmap(12, 9, [](int x, int y) { return 40 + x + 10 * y; });
        TBitmap target = background;
        target.Canvas().Draw(k.x, k.y, source);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) {
                const int sx = x - k.x, sy = y - k.y;
                const bool inside = sx >= 0 && sy >= 0 && sx < 7 && sy < 5;
                ASSERT_EQ(target.PixelColor(x, y), inside ? picture.PixelColor(sx, sy) : background.PixelColor(x, y))
                    << x << "," << y;
            }
    }
}

// A crop of a picture with transparency shows it as loading does: laid on
// white, whatever part of the picture is taken.
TEST(CanvasDraw, CropLaysTransparencyOnWhite)
{
    TBitmap translucent;
    translucent.Allocate(6, 4, TPixelFormat::pf32bit);
    for (int y = 0; y < 4; ++y) {
        uint8_t* row = translucent.ScanLine(y);
        for (int x = 0; x < 6; ++x) {
            row[4 * x] = uint8_t(40 * x);
            row[4 * x + 1] = uint8_t(60 * y);
            row[4 * x + 2] = 200;
            row[4 * x + 3] = uint8_t(x == 0 ? 0 : x == 5 ? 255 : 50 * x + 10 * y);
        }
    }
    TBitmap shown = translucent;
    shown.SetPixelFormat(TPixelFormat::pf24bit);
    const std::unique_ptr<TBitmap> whole = CropBitmap(translucent, Rect(0, 0, 6, 4));
    EXPECT_TRUE(SamePixels(*whole, shown));
    const std::unique_ptr<TBitmap> part = CropBitmap(translucent, Rect(-1, 1, 3, 3));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(part->PixelColor(x, y), x == 0 ? clWhite : shown.PixelColor(x - 1, y + 1)) << x << "," << y;
}
