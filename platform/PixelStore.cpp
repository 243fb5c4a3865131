#include "platform/PixelStore.h"

#include <atomic>
#include <cstdlib>

#include <sys/mman.h>

#include "platform/Types.h"

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugeThreshold = std::size_t(4) << 20;

std::atomic<std::size_t> liveBytes{0};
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
        const std::size_t rounded = (request + kHugePage - 1) / kHugePage * kHugePage;
        data_ = static_cast<uint8_t*>(std::aligned_alloc(kHugePage, rounded));
        if (data_)
            madvise(data_, rounded, MADV_HUGEPAGE);
    } else {
        data_ = static_cast<uint8_t*>(std::malloc(request));
    }
    if (!data_)
        throw Exception("Out of memory");
    raisePeak(liveBytes.fetch_add(size_, std::memory_order_relaxed) + size_);
}

PixelStore::~PixelStore()
{
    std::free(data_);
    liveBytes.fetch_sub(size_, std::memory_order_relaxed);
}

std::size_t PixelStore::LiveBytes() { return liveBytes.load(std::memory_order_relaxed); }

std::size_t PixelStore::PeakBytes() { return peakBytes.load(std::memory_order_relaxed); }

void PixelStore::ResetPeak() { peakBytes.store(liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed); }
