// SPDX-License-Identifier: MIT
#include "Watermark.h"

#include <algorithm>

#include "platform/Colors.h"

bool BlendWatermark(TBitmap* d, TBitmap* w, TColor transparent, int x, int y, int percent)
{
    if (!d || !w)
        return true;
    d->SetPixelFormat(TPixelFormat::pf24bit);
    w->SetPixelFormat(TPixelFormat::pf24bit);
    if (int64_t(y) + w->Height() > d->Height())
        return false;
    if (percent > 100 || percent < 1)
        percent = 100;
    if (w->Empty())
        return true;
    if (y < 0)
        throw Exception("Scan line index out of range");
    const bool skip = transparent != -1;
    const int tr = GetRValue(transparent), tg = GetGValue(transparent), tb = GetBValue(transparent);
    const int keep = 100 - percent;
    // Columns of the watermark that land on the picture; 64-bit, as x may
    // lie anywhere in the int range.
    const int64_t first = std::max<int64_t>(0, -int64_t(x));
    const int64_t end = std::min<int64_t>(w->Width(), int64_t(d->Width()) - x);
    if (end <= first)
        return true;
    const int c0 = int(first), c1 = int(end);
    const uint8_t* wrow = w->ConstScanLine(0);
    uint8_t* drow = d->ScanLine(y);
    for (int r = 0; r < w->Height(); ++r, wrow += w->RowStride(), drow += d->RowStride()) {
        const uint8_t* wp = wrow + 3 * c0;
        uint8_t* dp = drow + 3 * (x + c0);
        for (int c = c0; c < c1; ++c, wp += 3, dp += 3) {
            if (skip && wp[2] == tr && wp[1] == tg && wp[0] == tb)
                continue;
            dp[2] = uint8_t((keep * dp[2] + percent * wp[2]) / 100);
            dp[1] = uint8_t((keep * dp[1] + percent * wp[1]) / 100);
            dp[0] = uint8_t((keep * dp[0] + percent * wp[0]) / 100);
        }
    }
    return true;
}
