// SPDX-License-Identifier: MIT
// Row bands on several threads give the bytes of one thread, for every
// operation that splits its rows, down to pictures smaller than the thread
// count.
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "imaging/PixelRoutines.h"
#include "imaging/Resample.h"
#include "platform/Parallel.h"

namespace {

struct Operation {
    const char* name;
    int minimumSide; // the smallest picture it accepts
    std::function<TBitmap(TBitmap)> run;
};

TBitmap resized(TBitmap b, int width, int height)
{
    return *StretchToBitmap(&b, width, height, ResampleFilter::Lanczos3);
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

// Calls from several threads at once, and calls made inside a band, all
// finish with every row done once: the caller always works on its own
// bands, so none waits for a pool thread that is busy elsewhere.
TEST_F(Threads, NestedAndConcurrentCallsFinish)
{
    SetWorkerThreads(3);
    constexpr int kRows = 40;
    std::vector<std::atomic<int>> seen(4 * kRows * kRows);
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&, c] {
            ParallelRows(kRows, 1, [&](int begin, int end) {
                for (int y = begin; y < end; ++y)
                    ParallelRows(kRows, 1, [&](int b, int e) {
                        for (int x = b; x < e; ++x)
                            ++seen[std::size_t((c * kRows + y) * kRows + x)];
                    });
            });
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::atomic<int>& n) { return n == 1; }),
              std::ptrdiff_t(seen.size()));
}

// Calls one right after another, with different numbers of bands: a pool
// thread that finds no band left must not look at the call again, for it
// may be over and its place taken by the next one.
TEST_F(Threads, BackToBackCallsRunEveryBandOnce)
{
    SetWorkerThreads(8);
    std::vector<std::atomic<int>> seen(8);
    long long wrong = 0;
    for (int round = 0; round < 10000; ++round) {
        const int rows = 2 + round % 7;
        for (std::atomic<int>& n : seen)
            n = 0;
        ParallelRows(rows, 1, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                ++seen[std::size_t(y)];
        });
        wrong += rows - std::count_if(seen.begin(), seen.begin() + rows, [](const std::atomic<int>& n) { return n == 1; });
    }
    EXPECT_EQ(wrong, 0);
}

// Job threads of a batch share the cores; as they leave, the ones still
// working get theirs.
TEST_F(Threads, CoreShareDividesTheBands)
{
    SetWorkerThreads(4);
    CoreShare share(3);
    {
        const CoreShare::Member member(share);
        EXPECT_EQ(WorkerThreads(), 1);
        std::thread([&] { const CoreShare::Member other(share); }).join();
        EXPECT_EQ(WorkerThreads(), 2);
        std::thread([&] { const CoreShare::Member other(share); }).join();
        EXPECT_EQ(WorkerThreads(), 4);
    }
    EXPECT_EQ(share.Members(), 0);
    EXPECT_EQ(WorkerThreads(), 4); // outside the share
}
