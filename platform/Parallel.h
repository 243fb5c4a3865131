// SPDX-License-Identifier: MIT
// Row-band parallelism for the picture operations. Work is split into
// consecutive bands of rows and each row is computed the same way whichever
// band holds it, so the bytes never depend on the number of threads.
//
// The bands run on one pool of threads for the whole process, started on
// first use; the calling thread works on its own bands too, so a call made
// from inside a band (or from any number of threads at once) never waits
// for a thread that is not coming.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

// The cores this process may use: those of its CPU affinity, within its
// cgroup's CPU limit (cpu.max). Read once.
int AvailableCores();

// Bands a ParallelRows call is split into; 0 (the default) means one an
// available core.
void SetWorkerThreads(int threads);
// The bands the calling thread's ParallelRows calls use: the number chosen
// above, or within a CoreShare, that number shared among its members.
int WorkerThreads();

// Below this much work (rows times bytes a row) a call stays on the calling
// thread: handing bands out would cost more than it saves. Tests set 0 to
// split even the smallest pictures.
void SetParallelMinimumWork(std::size_t bytes);

// Calls fn(begin, end) over bands covering rows [0, rows), in parallel when
// the work is large enough. bytesPerRow estimates the work of one row. The
// first exception thrown by a band is rethrown once all bands are done.
void ParallelRows(int rows, std::size_t bytesPerRow, const std::function<void(int, int)>& fn);

// The cores shared among jobs that run at once (pictures of a batch, each
// on its own thread). Made for a number of job threads, each of which holds
// a Member for as long as it takes jobs; their ParallelRows calls get
// WorkerThreads() / (members not gone yet) bands, at least one, so jobs
// times bands stays near the number of cores and the job left alone at the
// end gets them all.
class CoreShare {
public:
    explicit CoreShare(int members) : members_(members) {}

    class Member {
    public:
        explicit Member(CoreShare& share);
        ~Member(); // leaves the share: the others get its cores
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    private:
        CoreShare& share_;
        CoreShare* outer_;
    };

    int Members() const { return members_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> members_;
};
