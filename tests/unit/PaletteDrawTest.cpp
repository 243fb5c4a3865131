// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>

#include "BitmapCheck.h"
#include "imaging/PixelRoutines.h"
#include "platform/Canvas.h"
#include "platform/Palette.h"

namespace {

// The palette index of pixel (x, y) in any palette format.
int IndexAt(const TBitmap& b, int x, int y)
{
    // The index is read from the packed row, so the lookup never passes through a colour, and two
    // entries of the same colour stay distinct.
    const uint8_t* row = b.ConstScanLine(y);
    switch (BitsPerPixel(b.PixelFormat())) {
    case 8: return row[x];
    // Two pixels share a byte, the even x in the high half: x = 5 is the low half of byte 2.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    // The leftmost pixel is the top bit: x = 10 is in byte 1, shifted down by 7 - 2 = 5. Any depth
    // other than 8 or 4 is taken as 1 bit.
    default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

// The counterpart of IndexAt, with the same packing; the other pixels in the byte keep their bits.
// In 4-bit rows i must be 0 to 15, as a larger value at an odd x would spill into the neighbour's
// half. In 1-bit rows any non-zero i sets the bit.
void SetIndexAt(TBitmap& b, int x, int y, int i)
{
    uint8_t* row = b.ScanLine(y);
    switch (BitsPerPixel(b.PixelFormat())) {
    case 8: row[x] = uint8_t(i); break;
    case 4: row[x >> 1] = uint8_t((x & 1) ? (row[x >> 1] & 0xF0) | i : (row[x >> 1] & 0x0F) | (i << 4)); break;
    default: row[x >> 3] = uint8_t((row[x >> 3] & ~(0x80 >> (x & 7))) | (i ? 0x80 >> (x & 7) : 0)); break;
    }
}

std::vector<QRgb> ColourfulPalette(int count)
{
    std::vector<QRgb> pal;
    uint32_t s = 7;
    for (int i = 0; i < count; ++i) {
        // The unsigned arithmetic wraps at 32 bits, so every run gets the same table. Only the
        // upper three bytes become channels, since the low bits of such a generator repeat
        // soonest.
        s = s * 1664525u + 1013904223u;
        pal.push_back(qRgb(int(s >> 24), int((s >> 16) & 0xFF), int((s >> 8) & 0xFF)));
    }
    return pal;
}

// A picture of busy content in a palette format.
TBitmap PalettePicture(TPixelFormat format, const std::vector<QRgb>& palette)
{
    TBitmap b = NoiseBitmap(150, 90, 3);
    // The palette has to be there before the format changes, so that the conversion can use it.
    // Without one, the table is left to SetPixelFormat.
    if (!palette.empty())
        b.SetPalette(palette);
    b.SetPixelFormat(format);
    return b;
}

} // namespace

// Drawing on a palette picture is drawing in true colour with every changed
// pixel taking its nearest entry, and every other index kept: the same
// indices as each drawing step done on a 32-bit copy of the whole picture,
// for each palette format and each kind of drawing, near the edges too.
TEST(PaletteDraw, ChangedPixelsTakeTheNearestEntry)
{
    struct Format { const char* name; TPixelFormat format; std::vector<QRgb> palette; };
    const Format formats[] = {
        {"8-bit own table", TPixelFormat::pf8bit, ColourfulPalette(200)},
        {"8-bit default table", TPixelFormat::pf8bit, {}},
        {"4-bit", TPixelFormat::pf4bit, {}},
        {"1-bit", TPixelFormat::pf1bit, {}},
    };
    TFont font;
    font.SetName(QStringLiteral("Liberation Sans"));
    font.SetHeight(-27);
    font.SetColor(RGBColor(200, 40, 30));
    TBitmap mark = NoiseBitmap(30, 20, 5);
    mark.SetTransparent(true);
    // Taking the colour of a pixel in the bitmap itself makes sure at least that one is
    // transparent.
    mark.SetTransparentColor(mark.PixelColor(0, 0));
    const TBitmap other = NoiseBitmap(40, 30, 11);
    // Each step is one drawing operation, setting all it uses: the rule
    // holds operation by operation.
    auto text = [&](int x, int y, TColor colour, bool filled) {
        // Captured by value: the step runs long after this call's parameters are gone.
        return [=](TCanvas& c) {
            c.Font = font;
            c.Font.SetColor(colour);
            c.Brush.Style = filled ? TBrushStyle::bsSolid : TBrushStyle::bsClear;
            c.Brush.Color = RGBColor(10, 220, 90);
            c.TextOut(x, y, QStringLiteral("Summer Wj"));
        };
    };
    using Step = std::function<void(TCanvas&)>;
    struct Drawing { const char* name; std::vector<Step> steps; };
    // The picture is 150 x 90, so several of these cross its edges: the fill, for one, starts at x
    // = -5 and ends at y = 100.
    const Drawing drawings[] = {
        {"raised title in a frame",
         {text(21, 26, cl3DDkShadow, false), text(19, 24, cl3DLight, false), text(20, 25, font.Color(), false),
          [&](TCanvas& c) { DrawTitleFrame(c, 20, 25, 110, 32, font.Color()); }}},
        {"title over the top-left corner", {text(-14, -9, font.Color(), false)}},
        {"title over the bottom-right corner", {text(120, 75, font.Color(), false)}},
        {"title on a filled cell", {text(30, 40, font.Color(), true)}},
        {"fill and thick rectangle",
         {[](TCanvas& c) {
              c.Brush.Style = TBrushStyle::bsSolid;
              c.Brush.Color = RGBColor(250, 250, 0);
              c.FillRect(Rect(-5, 60, 40, 100));
          },
          [](TCanvas& c) {
              c.Pen.Width = 3;
              c.Pen.Color = RGBColor(0, 0, 255);
              c.Brush.Style = TBrushStyle::bsClear;
              c.Rectangle(Rect(50, 10, 140, 80));
          }}},
        {"pixel", {[](TCanvas& c) { c.SetPixel(149, 0, RGBColor(1, 254, 3)); }}},
        {"transparent bitmap", {[&](TCanvas& c) { c.Draw(130, 5, mark); }}},
        {"stretched copy",
         {[&](TCanvas& c) {
             // The 40 x 30 source becomes 80 x 45, doubled across but only half as large again
             // down.
             c.CopyRect(Rect(10, 50, 90, 95), const_cast<TBitmap&>(other).Canvas(), Rect(0, 0, 40, 30));
         }}},
    };
    for (const Format& f : formats) {
        const TBitmap original = PalettePicture(f.format, f.palette);
        for (const Drawing& d : drawings) {
            SCOPED_TRACE(testing::Message() << f.name << ", " << d.name);
            TBitmap expected = original;
            TBitmap drawn = original;
            int changed = 0;
            for (const Step& step : d.steps) {
                // The step in true colour on the picture as it now is.
                TBitmap truecolour = expected;
                truecolour.SetPixelFormat(TPixelFormat::pf32bit);
                // Taken after the conversion, so that the comparison below sees only what the step
                // changed.
                const TBitmap untouched = truecolour;
                step(truecolour.Canvas());
                for (int y = 0; y < expected.Height(); ++y)
                    for (int x = 0; x < expected.Width(); ++x) {
                        const TColor c = truecolour.PixelColor(x, y);
                        // A pixel painted in the colour it already had counts as unchanged and
                        // keeps its index, even if a lower entry has the same colour.
                        if (c == untouched.PixelColor(x, y))
                            continue;
                        ++changed;
                        const int i = NearestIndex(original.Palette(), GetRValue(c), GetGValue(c), GetBValue(c));
                        // The next step starts from this rounded picture, so rounding builds up
                        // from step to step as it does in a palette picture.
                        SetIndexAt(expected, x, y, i);
                    }
                step(drawn.Canvas());
            }
            // IndexAt unpacks by the bitmap's own format, so the indices compare only if drawing
            // has left that format alone.
            ASSERT_EQ(drawn.PixelFormat(), f.format);
            // Without this, a drawing that touched nothing would pass.
            EXPECT_GT(changed, 0);
            for (int y = 0; y < original.Height(); ++y)
                for (int x = 0; x < original.Width(); ++x)
                    ASSERT_EQ(IndexAt(drawn, x, y), IndexAt(expected, x, y)) << x << "," << y;
        }
    }
}
