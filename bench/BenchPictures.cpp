// SPDX-License-Identifier: MIT
#include "BenchPictures.h"

#include <algorithm>

const TBitmap& BenchPhoto()
{
    static const TBitmap picture = [] {
        const int width = 6000, height = 4000;
        TBitmap b;
        b.Allocate(width, height, TPixelFormat::pf24bit);
        uint32_t seed = 12345;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                const int v[3] = {30 + 190 * x / width, 20 + 200 * y / height,
                                  230 - 150 * (x + y) / (width + height)};
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    const int n = int((seed >> 24) % 13) - 6;
                    row[3 * x + c] = uint8_t(std::clamp(v[c] + n, 0, 255));
                }
            }
        }
        return b;
    }();
    return picture;
}

