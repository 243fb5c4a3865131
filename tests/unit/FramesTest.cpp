// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "imaging/PixelRoutines.h"

namespace {

// Draws three kinds of frame around a noise picture and checks the result pixel by pixel. Rows of
// a table go through one helper that picks the frame routine, which changes the bitmap in place.
// The expected picture is then rebuilt apart from it, by a Lanczos3 stretch of the untouched
// source plus a fill and edge colour. A second test covers frames too wide for the picture, which
// must throw and leave the bitmap as it was.
enum class Kind { Plain, Top, Bottom };

// The band reaches only the Top and Bottom calls, so Plain cases pass 0.
void applyFrame(Kind kind, TBitmap& b, TColor frame, TColor border, int band, int width)
{
    switch (kind) {
    case Kind::Plain: FrameImage(&b, frame, border, width); break;
    case Kind::Top: FrameWithTopSpace(&b, frame, border, band, width); break;
    case Kind::Bottom: FrameWithBottomSpace(&b, frame, border, band, width); break;
    }
}

} // namespace

TEST(Frames, GeometryAndColours)
{
    struct Case {
        const char* name;
        Kind kind;
        int width, band;
        TColor frame, border;
        int resultW, resultH;
        TRect inner; // position and size of the shrunk picture (Right, Bottom as width, height)
    };
    // For 100 x 80, width 5 and band 32, the bottom kind shrinks the picture to 90 x 70 and is 5 +
    // 70 + 32 = 107 high. The top band replaces the upper frame side, so only 5 rows are lost: 32
    // + 75 + 5 = 112. A negative width shifts the picture without shrinking it.
    const Case cases[] = {
        {"plain", Kind::Plain, 5, 0, clWhite, clGray, 100, 80, Rect(5, 5, 90, 70)},
        {"bottom band", Kind::Bottom, 5, 32, clWhite, clGray, 100, 107, Rect(5, 5, 90, 70)},
        {"top band", Kind::Top, 5, 32, clWhite, clGray, 100, 112, Rect(5, 32, 90, 75)},
        {"no border line", Kind::Plain, 5, 0, clRed, 0, 100, 80, Rect(5, 5, 90, 70)},
        {"black frame", Kind::Bottom, 4, 20, 0, 0, 100, 96, Rect(4, 4, 92, 72)},
        {"black frame colour keeps white", Kind::Top, 3, 10, 0, clBlue, 100, 90, Rect(3, 10, 94, 77)},
        {"width 0 plain", Kind::Plain, 0, 0, clWhite, clGray, 100, 80, Rect(0, 0, 100, 80)},
        {"width 0 bottom", Kind::Bottom, 0, 32, clWhite, clGray, 100, 112, Rect(0, 0, 100, 80)},
        {"width 0 top", Kind::Top, 0, 32, clWhite, clGray, 100, 112, Rect(0, 32, 100, 80)},
        {"nothing left inside", Kind::Plain, 40, 0, clLime, clRed, 100, 80, Rect(40, 40, 20, 0)},
        {"negative width", Kind::Plain, -3, 0, clWhite, clGray, 100, 80, Rect(-3, -3, 100, 80)},
    };
    const TBitmap source = NoiseBitmap(100, 80, 3);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TBitmap b = source;
        // Set so that the check below proves framing clears it.
        b.SetTransparent(true);
        applyFrame(k.kind, b, k.frame, k.border, k.band, k.width);
        ASSERT_EQ(b.Width(), k.resultW);
        ASSERT_EQ(b.Height(), k.resultH);
        EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_FALSE(b.Transparent());

        TBitmap copy = source;
        const auto inner = StretchToBitmap(&copy, k.inner.Right, k.inner.Bottom, ResampleFilter::Lanczos3);
        // A black frame turns white only when there is a border colour; with border 0 the frame
        // colour is used as given.
        const TColor fill = k.border == 0 ? k.frame : k.frame == 0 ? clWhite : k.frame;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const int ix = x - k.inner.Left, iy = y - k.inner.Top;
                // The picture wins over the edge line, so at width 0 it reaches the very edge.
                // With an inner height of 0 this is never true and the stretched bitmap is not
                // read.
                if (ix >= 0 && iy >= 0 && ix < k.inner.Right && iy < k.inner.Bottom) {
                    ASSERT_EQ(b.PixelColor(x, y), inner->PixelColor(ix, iy)) << x << "," << y;
                } else {
                    const bool ring = x == 0 || y == 0 || x == b.Width() - 1 || y == b.Height() - 1;
                    ASSERT_EQ(b.PixelColor(x, y), ring && k.border != 0 ? k.border : fill) << x << "," << y;
                }
            }
    }
    // A frame of width 0 resamples the picture at its own size: the same pixels.
    TBitmap b = source;
    FrameImage(&b, clWhite, clGray, 0);
    EXPECT_TRUE(SamePixels(b, source));
}

TEST(Frames, TooWideFrameChangesNothing)
{
    struct Case { Kind kind; int width, band; };
    // Each is just too wide: 80 - 2 x 41 = -2 rows, 80 - 81 = -1 row for the top kind, and 100 - 2
    // x 51 = -2 columns. Width 40 above, leaving 0 rows, is still accepted.
    for (const Case& k : {Case{Kind::Plain, 41, 0}, Case{Kind::Bottom, 41, 32}, Case{Kind::Top, 81, 32},
                          Case{Kind::Top, 51, 32}}) {
        const TBitmap source = NoiseBitmap(100, 80, 5);
        TBitmap b = source;
        b.SetTransparent(true);
        EXPECT_THROW(applyFrame(k.kind, b, clWhite, clGray, k.band, k.width), Exception) << k.width;
        EXPECT_TRUE(b.Transparent());
        EXPECT_TRUE(SamePixels(b, source));
    }
    // A null bitmap must be let through without an exception.
    FrameImage(nullptr, clWhite, clGray, 5);
}
