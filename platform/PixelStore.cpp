#include "PixelStore.h"

#include <cstdlib>

#include <sys/mman.h>

#include "Types.h"

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugeThreshold = std::size_t(4) << 20;
}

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
}

PixelStore::~PixelStore() { std::free(data_); }
