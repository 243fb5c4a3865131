// SPDX-License-Identifier: MIT
// Many tiny jobs from several threads at once: each caller's job lives on
// its stack and is gone the moment its last band is counted, so a pool
// thread that looks at a job after that reads a dead (or already reused)
// one. Under ThreadSanitizer or AddressSanitizer that is reported; without
// them it shows as a band run twice or a crash.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Parallel.h"

TEST(ParallelStress, ManySmallJobsFromSeveralThreads)
{
    SetParallelMinimumWork(0);
    SetWorkerThreads(4);
    constexpr int kCallers = 6;
    constexpr int kJobs = 4000;
    std::atomic<long> wrong{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            for (int j = 0; j < kJobs; ++j) {
                const int rows = 2 + (j + c) % 7;
                int seen[8] = {};
                ParallelRows(rows, 1, [&](int begin, int end) {
                    for (int y = begin; y < end; ++y)
                        ++seen[y];
                });
                for (int y = 0; y < rows; ++y)
                    if (seen[y] != 1)
                        ++wrong;
            }
        });
    for (std::thread& t : callers)
        t.join();
    SetWorkerThreads(0);
    SetParallelMinimumWork(std::size_t(1) << 18);
    EXPECT_EQ(wrong.load(), 0);
}
