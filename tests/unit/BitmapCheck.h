// SPDX-License-Identifier: MIT
// Small builders and comparisons for tests of the pixel routines.
#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Colors.h"

// A 24-bit bitmap whose every channel of pixel (x, y) is value(x, y).
inline TBitmap GreyBitmap(int width, int height, const std::function<int(int x, int y)>& value)
{
    TBitmap b;
    b.Allocate(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = uint8_t(value(x, y));
    }
    return b;
}

// A 24-bit bitmap of busy, repeatable content (every channel differs).
inline TBitmap NoiseBitmap(int width, int height, uint32_t seed = 1)
{
    TBitmap b;
    b.Allocate(width, height, TPixelFormat::pf24bit);
    uint32_t s = seed;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < 3 * width; ++x) {
            s = s * 1664525u + 1013904223u;
            // Smooth gradients with noise on top, so filters meet both.
            row[x] = uint8_t((x * 7 + y * 5 + (s >> 26)) & 0xFF);
        }
    }
    return b;
}

inline int Channel(const TBitmap& b, int x, int y, int c) { return b.ConstScanLine(y)[3 * x + c]; }

// Same size and, within tolerance, the same 24-bit pixels.
inline ::testing::AssertionResult SamePixels(const TBitmap& a, const TBitmap& b, int tolerance = 0)
{
    if (a.PixelFormat() != TPixelFormat::pf24bit || b.PixelFormat() != TPixelFormat::pf24bit)
        return ::testing::AssertionFailure() << "not 24-bit";
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure()
               << "size " << a.Width() << "x" << a.Height() << " vs " << b.Width() << "x" << b.Height();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = Channel(a, x, y, c) - Channel(b, x, y, c);
                if (d > tolerance || d < -tolerance)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                                                         << Channel(a, x, y, c) << " vs " << Channel(b, x, y, c);
            }
    return ::testing::AssertionSuccess();
}
