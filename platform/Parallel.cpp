#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace {

std::atomic<int> chosenThreads{0};
std::atomic<std::size_t> minimumWork{std::size_t(1) << 18};

} // namespace

void SetWorkerThreads(int threads) { chosenThreads.store(std::max(threads, 0), std::memory_order_relaxed); }

int WorkerThreads()
{
    const int chosen = chosenThreads.load(std::memory_order_relaxed);
    if (chosen > 0)
        return chosen;
    static const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    return cores;
}

void SetParallelMinimumWork(std::size_t bytes) { minimumWork.store(bytes, std::memory_order_relaxed); }

void ParallelRows(int rows, std::size_t bytesPerRow, const std::function<void(int, int)>& fn)
{
    if (rows <= 0)
        return;
    int bands = std::min(WorkerThreads(), rows);
    if (std::size_t(rows) * bytesPerRow < minimumWork.load(std::memory_order_relaxed))
        bands = 1;
    if (bands <= 1) {
        fn(0, rows);
        return;
    }

    const auto bandStart = [&](int i) { return int(int64_t(rows) * i / bands); };
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(bands));
    const auto run = [&](int i) {
        try {
            fn(bandStart(i), bandStart(i + 1));
        } catch (...) {
            errors[std::size_t(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(bands - 1));
    try {
        for (int i = 1; i < bands; ++i)
            workers.emplace_back(run, i);
    } catch (...) {
        // No thread to be had: the bands not started run here.
        for (int i = int(workers.size()) + 1; i < bands; ++i)
            run(i);
    }
    run(0);
    for (std::thread& t : workers)
        t.join();
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
}
