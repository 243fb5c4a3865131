// Row bands on several threads give the bytes of one thread, for every
// operation that splits its rows, down to pictures smaller than the thread
// count.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "complib/bitmapstuff.h"
#include "complib/bitmapstuff/Resample.h"
#include "platform/Parallel.h"

namespace {

struct Operation {
    const char* name;
    int minimumSide; // the smallest picture it accepts
    std::function<TBitmap(TBitmap)> run;
};

TBitmap resized(TBitmap b, int width, int height)
{
    return *StretchToBitmap(&b, width, height, kLanczos3Filter);
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override { SetParallelMinimumWork(0); }
    void TearDown() override
    {
        SetWorkerThreads(0);
        SetParallelMinimumWork(std::size_t(1) << 18);
    }
};

} // namespace

TEST_F(Threads, BandsGiveTheBytesOfOneThread)
{
    const std::vector<Operation> operations = {
        {"shrink", 1, [](TBitmap b) { return resized(b, (b.Width() + 2) / 3, (b.Height() + 1) / 2); }},
        {"enlarge", 1, [](TBitmap b) { return resized(b, 2 * b.Width() + 1, 3 * b.Height()); }},
        {"sharpen", 3, [](TBitmap b) { SharpenBitmap(&b, 2.5f); return b; }},
        {"contrast", 1, [](TBitmap b) { ContrastBitmap(&b, 40); return b; }},
        {"turn right", 1, [](TBitmap b) { return *RotateRight90(&b); }},
        {"turn left", 1, [](TBitmap b) { return *RotateLeft90(&b); }},
    };
    const int sides[] = {1, 2, 3, 17, 1001};
    for (const Operation& op : operations)
        for (int w : sides)
            for (int h : sides) {
                if (w < op.minimumSide || h < op.minimumSide || (w == 1001 && h == 1001))
                    continue;
                const TBitmap source = NoiseBitmap(w, h, uint32_t(w * 7 + h));
                SetWorkerThreads(1);
                const TBitmap single = op.run(source);
                for (int threads : {2, 3}) {
                    SetWorkerThreads(threads);
                    EXPECT_TRUE(SamePixels(op.run(source), single))
                        << op.name << " " << w << "x" << h << ", " << threads << " threads";
                }
            }
}

TEST_F(Threads, EveryRowOnceAndErrorsPassedOn)
{
    for (int threads : {1, 2, 3, 8})
        for (int rows : {0, 1, 2, 3, 17, 1001}) {
            SetWorkerThreads(threads);
            std::vector<int> seen(std::size_t(rows), 0);
            ParallelRows(rows, 1, [&](int begin, int end) {
                for (int y = begin; y < end; ++y)
                    ++seen[std::size_t(y)];
            });
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), rows) << threads << " threads, " << rows << " rows";
        }
    SetWorkerThreads(3);
    EXPECT_THROW(ParallelRows(9, 1,
                              [](int begin, int) {
                                  if (begin > 0)
                                      throw Exception("band failed");
                              }),
                 Exception);
}
