#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "complib/bitmapstuff.h"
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
