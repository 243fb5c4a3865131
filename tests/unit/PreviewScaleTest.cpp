// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "platform/Parallel.h"
#include "platform/PreviewScale.h"

namespace {

// Each shown pixel the rounded average of the source pixels it covers,
// pixel by pixel: column x goes to x * width / sw, and shown row dy takes
// rows dy * sh / height up to (dy + 1) * sh / height.
QImage referencePreview(const TBitmap& src, int width, int height)
{
    const int sw = src.Width(), sh = src.Height();
    QImage out(width, height, QImage::Format_RGB32);
    for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx) {
            uint32_t sum[3] = {0, 0, 0}, n = 0;
            for (int y = 0; y < sh; ++y)
                for (int x = 0; x < sw; ++x)
                    if (int64_t(x) * width / sw == dx && y >= int64_t(dy) * sh / height &&
                        y < int64_t(dy + 1) * sh / height) {
                        for (int c = 0; c < 3; ++c)
                            sum[c] += src.ConstScanLine(y)[3 * x + c];
                        ++n;
                    }
            out.setPixel(dx, dy, qRgb(int((sum[2] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[0] + n / 2) / n)));
        }
    return out;
}

} // namespace

TEST(PreviewScale, AveragesTheCoveredPixelsForAnySplitIntoBands)
{
    SetParallelMinimumWork(0);
    struct Case { int sw, sh, width, height; };
    for (const Case& k : {Case{1, 1, 1, 1}, Case{2, 3, 1, 1}, Case{17, 9, 5, 4}, Case{203, 71, 37, 20},
                          Case{23, 19, 23, 19}, Case{1001, 3, 999, 2}, Case{40, 30, 100, 100}}) {
        SCOPED_TRACE(testing::Message() << k.sw << "x" << k.sh << " -> " << k.width << "x" << k.height);
        const TBitmap source = NoiseBitmap(k.sw, k.sh, 3);
        const QImage expected = referencePreview(source, std::min(k.width, k.sw), std::min(k.height, k.sh));
        for (const int threads : {1, 2, 3}) {
            SetWorkerThreads(threads);
            EXPECT_EQ(ScaleForPreview(source, k.width, k.height), expected) << threads << " threads";
        }
    }
    SetWorkerThreads(0);
    SetParallelMinimumWork(std::size_t(1) << 18);
}
