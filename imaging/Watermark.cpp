// SPDX-License-Identifier: MIT
#include "Watermark.h"

#include <algorithm>
#include <cmath>

#include <QSize>

#include "Resample.h"
#include "platform/Colors.h"

namespace {

// The columns of the watermark that land on the picture; 64-bit, as x may
// lie anywhere in the int range. Empty when none does.
bool landingColumns(const TBitmap& d, const TBitmap& w, int x, int& c0, int& c1)
{
    // With x = -5, a mark 20 wide and a picture 10 wide, first is 5 and end is min(20, 15) = 15:
    // mark columns 5 to 14 land on picture columns 0 to 9. c0 and c1 mean something only when the
    // result is true.
    const int64_t first = std::max<int64_t>(0, -int64_t(x));
    const int64_t end = std::min<int64_t>(w.Width(), int64_t(d.Width()) - x);
    c0 = int(first);
    c1 = int(end);
    return end > first;
}

// Needs both bitmaps in 24 bits, every mark row inside the picture and c0 < c1, which
// BlendWatermark has settled beforehand. ScanLine is asked once for the first row, and the strides
// lead from there to the others.
void blendOpaque(TBitmap& d, const TBitmap& w, TColor transparent, int x, int y, int percent, int c0, int c1)
{
    // Without this flag -1 would act as a colour: its three low bytes are all 255, so white mark
    // pixels would be left out.
    const bool skip = transparent != -1;
    const int tr = GetRValue(transparent), tg = GetGValue(transparent), tb = GetBValue(transparent);
    const int keep = 100 - percent;
    const uint8_t* wrow = w.ConstScanLine(0);
    uint8_t* drow = d.ScanLine(y);
    for (int r = 0; r < w.Height(); ++r, wrow += w.RowStride(), drow += d.RowStride()) {
        const uint8_t* wp = wrow + 3 * c0;
        uint8_t* dp = drow + 3 * (x + c0);
        for (int c = c0; c < c1; ++c, wp += 3, dp += 3) {
            if (skip && wp[2] == tr && wp[1] == tg && wp[0] == tb)
                continue;
            // At 30 percent, a picture byte of 200 and a mark byte of 100 give (70 * 200 + 30 *
            // 100) / 100 = 170. The weights add up to 100, so the result stays within a byte.
            dp[2] = uint8_t((keep * dp[2] + percent * wp[2]) / 100);
            dp[1] = uint8_t((keep * dp[1] + percent * wp[1]) / 100);
            dp[0] = uint8_t((keep * dp[0] + percent * wp[0]) / 100);
        }
    }
}

// 32-bit pixels are blue, green, red, alpha (not premultiplied).
void blendByAlpha(TBitmap& d, const TBitmap& w, int x, int y, int percent, int c0, int c1)
{
    // The largest share there is: 100 percent of alpha 255. Percent 50 and alpha 128 give share
    // 6400 and keep 19100, so 200 under 100 becomes 4460000 / 25500 = 174.
    constexpr int kWhole = 100 * 255;
    const uint8_t* wrow = w.ConstScanLine(0);
    uint8_t* drow = d.ScanLine(y);
    for (int r = 0; r < w.Height(); ++r, wrow += w.RowStride(), drow += d.RowStride()) {
        const uint8_t* wp = wrow + 4 * c0;
        uint8_t* dp = drow + 3 * (x + c0);
        for (int c = c0; c < c1; ++c, wp += 4, dp += 3) {
            const int share = percent * wp[3];
            // A zero share would give the picture byte back unchanged, so skipping the pixel only
            // saves work.
            if (share == 0)
                continue;
            const int keep = kWhole - share;
            dp[2] = uint8_t((keep * dp[2] + share * wp[2]) / kWhole);
            dp[1] = uint8_t((keep * dp[1] + share * wp[1]) / kWhole);
            dp[0] = uint8_t((keep * dp[0] + share * wp[0]) / kWhole);
        }
    }
}

} // namespace

bool BlendWatermark(TBitmap* d, TBitmap* w, TColor transparent, int x, int y, int percent)
{
    if (!d || !w)
        return true;
    // The format switches come before the checks, so even a call that returns false may have
    // converted either bitmap.
    d->SetPixelFormat(TPixelFormat::pf24bit);
    const bool alpha = w->PixelFormat() == TPixelFormat::pf32bit;
    if (!alpha)
        w->SetPixelFormat(TPixelFormat::pf24bit);
    // The sum is taken in 64 bits because y may lie close to the int limit.
    if (int64_t(y) + w->Height() > d->Height())
        return false;
    if (percent > 100 || percent < 1)
        percent = 100;
    if (w->Empty())
        return true;
    // Checked ahead of the columns, so a negative y raises the error even when the mark lies
    // wholly beside the picture. An empty mark has already returned true by then.
    if (y < 0)
        throw Exception("Scan line index out of range");
    int c0 = 0, c1 = 0;
    if (!landingColumns(*d, *w, x, c0, c1))
        return true;
    if (alpha)
        blendByAlpha(*d, *w, x, y, percent, c0, c1);
    else
        blendOpaque(*d, *w, transparent, x, y, percent, c0, c1);
    return true;
}

std::unique_ptr<TBitmap> ScaleWatermark(const TBitmap& mark, int width, int height)
{
    if (mark.PixelFormat() != TPixelFormat::pf32bit) {
        // The copy gives StretchToBitmap a bitmap it may have by non-const pointer; it shares the
        // mark's pixels until one of the two is written.
        TBitmap colour = mark;
        return StretchToBitmap(&colour, width, height, ResampleFilter::Lanczos3);
    }
    // The colours weighted by their alpha (so that the colour of clear
    // pixels does not bleed into the edges) and the alpha as a grey
    // picture, resampled alike; the colours are then unweighted again.
    TBitmap colour, alpha;
    colour.Allocate(mark.Width(), mark.Height(), TPixelFormat::pf24bit);
    alpha.Allocate(mark.Width(), mark.Height(), TPixelFormat::pf24bit);
    for (int r = 0; r < mark.Height(); ++r) {
        const uint8_t* s = mark.ConstScanLine(r);
        uint8_t* c = colour.ScanLine(r);
        uint8_t* g = alpha.ScanLine(r);
        for (int x = 0; x < mark.Width(); ++x, s += 4, c += 3, g += 3) {
            const int a = s[3];
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 is stored as 25727 /
            // 255 = 100.
            c[0] = uint8_t((s[0] * a + 127) / 255);
            c[1] = uint8_t((s[1] * a + 127) / 255);
            c[2] = uint8_t((s[2] * a + 127) / 255);
            // Alpha goes into all three channels so that it passes through the same 24-bit
            // resampling as the colours; one channel is read back.
            g[0] = g[1] = g[2] = uint8_t(a);
        }
    }
    const auto scaled = StretchToBitmap(&colour, width, height, ResampleFilter::Lanczos3);
    const auto scaledAlpha = StretchToBitmap(&alpha, width, height, ResampleFilter::Lanczos3);
    auto result = std::make_unique<TBitmap>();
    result->Allocate(width, height, TPixelFormat::pf32bit);
    for (int r = 0; r < height; ++r) {
        const uint8_t* c = scaled->ConstScanLine(r);
        const uint8_t* g = scaledAlpha->ConstScanLine(r);
        uint8_t* o = result->ScanLine(r);
        for (int x = 0; x < width; ++x, c += 3, g += 3, o += 4) {
            const int a = g[0];
            // Undoes the weighting: 100 at alpha 128 gives 25564 / 128 = 199. Lanczos can
            // overshoot and leave a colour above its alpha, as 130 at 128, which would give 259,
            // hence the cap at 255. Alpha 0 gets black instead of a division by zero.
            for (int k = 0; k < 3; ++k)
                o[k] = a == 0 ? 0 : uint8_t(std::min(255, (c[k] * 255 + a / 2) / a));
            o[3] = uint8_t(a);
        }
    }
    return result;
}

// Expects a real colour: -1 has no special meaning here and would match white.
std::unique_ptr<TBitmap> KeyedToAlpha(const TBitmap& mark, TColor transparent)
{
    TBitmap scratch;
    // source may refer to scratch, so scratch has to live as long as source is used.
    const TBitmap& source = As24Bit(mark, scratch);
    const int tr = GetRValue(transparent), tg = GetGValue(transparent), tb = GetBValue(transparent);
    auto result = std::make_unique<TBitmap>();
    result->Allocate(source.Width(), source.Height(), TPixelFormat::pf32bit);
    for (int r = 0; r < source.Height(); ++r) {
        const uint8_t* s = source.ConstScanLine(r);
        uint8_t* o = result->ScanLine(r);
        for (int x = 0; x < source.Width(); ++x, s += 3, o += 4) {
            o[0] = s[0];
            o[1] = s[1];
            o[2] = s[2];
            o[3] = s[2] == tr && s[1] == tg && s[0] == tb ? 0 : 255;
        }
    }
    return result;
}

QSize WatermarkSize(int markWidth, int markHeight, int pictureWidth, int percent)
{
    // Also keeps the divisor markWidth below from being zero.
    if (percent <= 0 || markWidth <= 0 || markHeight <= 0)
        return QSize(markWidth, markHeight);
    const int width = std::max(1, int(std::lround(double(pictureWidth) * percent / 100.0)));
    // Follows the rounded width: a 200 x 100 mark at 25 percent of a 1000 pixel picture becomes
    // 250 x 125. A 1000 x 1 mark brought to width 100 would round to height 0 and is held at 1.
    const int height = std::max(1, int(std::lround(double(width) * markHeight / markWidth)));
    return QSize(width, height);
}
