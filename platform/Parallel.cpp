// SPDX-License-Identifier: MIT
#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <string>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

std::atomic<int> chosenThreads{0};
std::atomic<std::size_t> minimumWork{std::size_t(1) << 18};

// The share the calling thread belongs to, if any.
thread_local CoreShare* currentShare = nullptr;

// Enough for any machine this runs on; a larger choice still gives its
// bands, fewer of them at once.
constexpr int kMaxPoolThreads = 63;

// The CPU time the cgroup v2 limits ("cpu.max": quota and period) of the
// process's group and its parents allow, in whole cores; 0 for no limit.
int cgroupCores()
{
    std::ifstream self("/proc/self/cgroup");
    std::string line, group;
    while (std::getline(self, line))
        if (line.rfind("0::", 0) == 0)
            group = line.substr(3);
    if (group.empty())
        return 0;
    int limit = 0;
    for (;;) {
        std::ifstream max("/sys/fs/cgroup" + group + "/cpu.max");
        std::string quota;
        double period = 0;
        if (max >> quota >> period && quota != "max" && period > 0) {
            const int n = std::max(1, int(std::ceil(std::stod(quota) / period)));
            limit = limit == 0 ? n : std::min(limit, n);
        }
        if (group.empty() || group == "/")
            return limit;
        group.erase(group.find_last_of('/'));
    }
}

} // namespace

int AvailableCores()
{
    static const int n = [] {
        int all = std::max(1, int(std::thread::hardware_concurrency()));
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            all = std::max(1, CPU_COUNT(&set));
        try {
            if (const int limit = cgroupCores(); limit > 0)
                all = std::min(all, limit);
        } catch (...) {
            // An unreadable limit is no limit.
        }
        return all;
    }();
    return n;
}

namespace {

int cores() { return AvailableCores(); }

// One ParallelRows call. Bands are claimed one at a time by whoever comes:
// the caller and the pool threads alike.
struct Job {
    const std::function<void(int, int)>* fn;
    int rows;
    int bands;
    std::atomic<int> next{0};
    int finished = 0; // under the pool's lock
    std::vector<std::exception_ptr> errors;
    std::condition_variable allDone;

    int bandStart(int i) const { return int(int64_t(rows) * i / bands); }
};

class Pool {
public:
    ~Pool()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // Runs every band of the job, on the pool and on this thread, and
    // returns when all are done.
    void Run(Job& job)
    {
        const int helpers = job.bands - 1;
        bool everyone;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            grow(helpers);
            queue_.push_back(&job);
            everyone = helpers >= int(threads_.size());
        }
        if (everyone)
            wake_.notify_all();
        else
            for (int i = 0; i < helpers; ++i)
                wake_.notify_one();
        work(job, job.next.fetch_add(1));
        std::unique_lock<std::mutex> lock(mutex_);
        job.allDone.wait(lock, [&] { return job.finished == job.bands; });
        // Usually gone already: taken off by whoever claimed past its end.
        std::erase(queue_, &job);
    }

private:
    // Starts threads until there are `wanted`, within the cap. A thread
    // that cannot be started leaves its bands to the others.
    void grow(int wanted)
    {
        wanted = std::min(wanted, kMaxPoolThreads);
        while (int(threads_.size()) < wanted) {
            try {
                threads_.emplace_back([this] { serve(); });
            } catch (...) {
                return;
            }
        }
    }

    // Runs band i of the job, then claims and runs the next until none is
    // left. The job lives on its caller's stack until its last band is
    // counted, so it is touched only while a band of it is held and not yet
    // counted, or under the lock: a claim past the end is seen under the
    // lock, because once the lock is released the caller may be gone.
    void work(Job& job, int i)
    {
        if (i >= job.bands)
            return;
        for (;;) {
            try {
                (*job.fn)(job.bandStart(i), job.bandStart(i + 1));
            } catch (...) {
                job.errors[std::size_t(i)] = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex_);
            if (++job.finished == job.bands) {
                job.allDone.notify_all();
                return;
            }
            // Past the job's end its caller may be gone as soon as the lock
            // is released: the claim is checked while it is held.
            i = job.next.fetch_add(1);
            if (i >= job.bands)
                return;
        }
    }

    void serve()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            Job* job = queue_.front();
            const int band = job->next.fetch_add(1);
            if (band >= job->bands) {
                // Every band is taken: the job's caller waits for the rest.
                queue_.pop_front();
                continue;
            }
            lock.unlock();
            work(*job, band);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

Pool& pool()
{
    static Pool p;
    return p;
}

} // namespace

void SetWorkerThreads(int threads) { chosenThreads.store(std::max(threads, 0), std::memory_order_relaxed); }

int WorkerThreads()
{
    const int chosen = chosenThreads.load(std::memory_order_relaxed);
    const int all = chosen > 0 ? chosen : cores();
    if (const CoreShare* share = currentShare)
        return std::max(1, all / std::max(1, share->Members()));
    return all;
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
    Job job;
    job.fn = &fn;
    job.rows = rows;
    job.bands = bands;
    job.errors.resize(std::size_t(bands));
    pool().Run(job);
    for (const std::exception_ptr& e : job.errors)
        if (e)
            std::rethrow_exception(e);
}

CoreShare::Member::Member(CoreShare& share) : share_(share), outer_(currentShare)
{
    currentShare = &share_;
}

CoreShare::Member::~Member()
{
    share_.members_.fetch_sub(1, std::memory_order_relaxed);
    currentShare = outer_;
}
