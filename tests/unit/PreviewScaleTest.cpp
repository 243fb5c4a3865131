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
            // Both sizes must be no larger than the source's, or some shown pixel covers nothing
            // and n stays 0. From 17 x 9 to 5 x 4, the first pixel covers columns 0 to 3 and rows
            // 0 and 1, so n is 8.
            uint32_t sum[3] = {0, 0, 0}, n = 0;
            for (int y = 0; y < sh; ++y)
                for (int x = 0; x < sw; ++x)
                    if (int64_t(x) * width / sw == dx && y >= int64_t(dy) * sh / height &&
                        y < int64_t(dy + 1) * sh / height) {
                        for (int c = 0; c < 3; ++c)
                            sum[c] += src.ConstScanLine(y)[3 * x + c];
                        ++n;
                    }
            // Adding n / 2 rounds to nearest: a sum of 7 over 2 pixels gives 4. Channel 2 is red,
            // as the rows hold blue first.
            out.setPixel(dx, dy, qRgb(int((sum[2] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[0] + n / 2) / n)));
        }
    return out;
}

} // namespace

TEST(PreviewScale, AveragesTheCoveredPixelsForAnySplitIntoBands)
{
    // With no minimum of work, even these small pictures may be split between threads. The setting
    // is global, so the end of the test puts a value back.
    SetParallelMinimumWork(0);
    struct Case { int sw, sh, width, height; };
    for (const Case& k : {Case{1, 1, 1, 1}, Case{2, 3, 1, 1}, Case{17, 9, 5, 4}, Case{203, 71, 37, 20},
                          Case{23, 19, 23, 19}, Case{1001, 3, 999, 2}, Case{40, 30, 100, 100}}) {
        SCOPED_TRACE(testing::Message() << k.sw << "x" << k.sh << " -> " << k.width << "x" << k.height);
        const TBitmap source = NoiseBitmap(k.sw, k.sh, 3);
        // A preview is never enlarged: 40 x 30 asked for at 100 x 100 stays 40 x 30.
        const QImage expected = referencePreview(source, std::min(k.width, k.sw), std::min(k.height, k.sh));
        for (const int threads : {1, 2, 3}) {
            SetWorkerThreads(threads);
            EXPECT_EQ(ScaleForPreview(source, k.width, k.height), expected) << threads << " threads";
        }
    }
    SetWorkerThreads(0);
    SetParallelMinimumWork(std::size_t(1) << 18);
}

TEST(PreviewScale, WithAlphaAveragesPremultipliedAndKeepsClearPartsClear)
{
    SetParallelMinimumWork(0);
    struct Case { int sw, sh, width, height; };
    for (const Case& k : {Case{1, 1, 1, 1}, Case{17, 9, 5, 4}, Case{203, 71, 37, 20}, Case{23, 19, 23, 19}}) {
        SCOPED_TRACE(testing::Message() << k.sw << "x" << k.sh << " -> " << k.width << "x" << k.height);
        // Noise, its left third clear (with colour under it), its alpha
        // otherwise from the noise.
        TBitmap source;
        source.Allocate(k.sw, k.sh, TPixelFormat::pf32bit);
        uint32_t s = 7;
        for (int y = 0; y < k.sh; ++y)
            for (int x = 0; x < 4 * k.sw; ++x) {
                s = s * 1664525u + 1013904223u;
                // x counts bytes, so x % 4 == 3 is the alpha and x / 4 the pixel's column. At 17
                // pixels wide, columns 0 to 4 are clear.
                source.ScanLine(y)[x] = x % 4 == 3 && x / 4 < k.sw / 3 ? 0 : uint8_t(s >> 24);
            }
        QImage expected(k.width, k.height, QImage::Format_ARGB32_Premultiplied);
        for (int dy = 0; dy < k.height; ++dy)
            for (int dx = 0; dx < k.width; ++dx) {
                uint64_t sum[4] = {0, 0, 0, 0}, n = 0;
                for (int y = int(int64_t(dy) * k.sh / k.height); y < int(int64_t(dy + 1) * k.sh / k.height); ++y)
                    for (int x = 0; x < k.sw; ++x)
                        if (int64_t(x) * k.width / k.sw == dx) {
                            const uint8_t* p = source.ConstScanLine(y) + 4 * x;
                            // Weighting each colour by its alpha keeps the colour under clear
                            // pixels out of the average.
                            for (int c = 0; c < 3; ++c)
                                sum[c] += uint64_t(p[c]) * p[3];
                            sum[3] += p[3];
                            ++n;
                        }
                const int a = int((sum[3] + n / 2) / n);
                // The sum carries a factor of 255 from the alpha, hence n * 255. An opaque 200
                // beside a clear pixel gives alpha 128 and colour 51255 / 510 = 100. Premultiplied
                // colour may not exceed alpha, which is the cap.
                auto ch = [&](int c) { return std::min(a, int((sum[c] + n * 255 / 2) / (n * 255))); };
                expected.setPixel(dx, dy, qRgba(ch(2), ch(1), ch(0), a));
            }
        for (const int threads : {1, 3}) {
            SetWorkerThreads(threads);
            // From 17 to 5 columns, shown column 0 covers source columns 0 to 3, all clear, so its
            // pixel must be 0 in colour as well as alpha.
            const QImage shown = ScaleForPreviewWithAlpha(source, k.width, k.height);
            EXPECT_EQ(shown, expected) << threads << " threads";
            // A shown column wholly over the clear third is clear.
            if (k.width * 3 <= k.sw && k.sw >= 3)
                EXPECT_EQ(shown.pixel(0, 0), 0u);
        }
    }
    SetWorkerThreads(0);
    SetParallelMinimumWork(std::size_t(1) << 18);
}
