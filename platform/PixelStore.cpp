// SPDX-License-Identifier: MIT
#include "platform/PixelStore.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <sys/mman.h>

#include <QCoreApplication>

#include "platform/Types.h"

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugeThreshold = std::size_t(4) << 20;

std::atomic<std::size_t> liveBytes{0};

// The last large block let go, kept for the next one of about its size:
// a command on a photograph lets go of one picture (the old undo snapshot)
// and makes another of the same size, and a block already in use costs no
// page faults and no trip through the kernel. One block at most, so what
// the process keeps beyond its pictures stays one picture.
class SpareBlock {
public:
    // The kept block when it is of this (rounded) size, or null.
    uint8_t* take(std::size_t rounded)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!data_ || size_ != rounded)
            return nullptr;
        uint8_t* data = data_;
        data_ = nullptr;
        size_ = 0;
        return data;
    }
    void give(uint8_t* data, std::size_t rounded)
    {
        uint8_t* old = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            old = data_;
            data_ = data;
            size_ = rounded;
        }
        std::free(old);
    }
private:
    std::mutex mutex_;
    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Never destroyed: pictures held in statics are let go after it would be.
SpareBlock& spare()
{
    static SpareBlock* const block = new SpareBlock;
    return *block;
}

std::size_t roundedSize(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

std::atomic<std::size_t> peakBytes{0};

void raisePeak(std::size_t live)
{
    std::size_t peak = peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}
} // namespace

PixelStore::PixelStore(std::size_t bytes) : size_(bytes)
{
    const std::size_t request = bytes == 0 ? 1 : bytes;
    if (request >= kHugeThreshold) {
        const std::size_t rounded = roundedSize(request);
        data_ = spare().take(rounded);
        if (!data_) {
            data_ = static_cast<uint8_t*>(std::aligned_alloc(kHugePage, rounded));
            if (data_)
                madvise(data_, rounded, MADV_HUGEPAGE);
        }
    } else {
        data_ = static_cast<uint8_t*>(std::malloc(request));
    }
    if (!data_)
        throw Exception(QCoreApplication::translate("PixelStore", "Out of memory"));
    raisePeak(liveBytes.fetch_add(size_, std::memory_order_relaxed) + size_);
}

PixelStore::~PixelStore()
{
    const std::size_t request = size_ == 0 ? 1 : size_;
    if (request >= kHugeThreshold)
        spare().give(data_, roundedSize(request));
    else
        std::free(data_);
    liveBytes.fetch_sub(size_, std::memory_order_relaxed);
}

std::size_t PixelStore::LiveBytes() { return liveBytes.load(std::memory_order_relaxed); }

std::size_t PixelStore::PeakBytes() { return peakBytes.load(std::memory_order_relaxed); }

void PixelStore::ResetPeak() { peakBytes.store(liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed); }
