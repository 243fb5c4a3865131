// SPDX-License-Identifier: MIT
#include "platform/SizeLimit.h"

#include <algorithm>
#include <atomic>

#include <unistd.h>

#include <QCoreApplication>

#include "platform/Types.h"

namespace {
// 0 means that no lower budget is set.
std::atomic<std::size_t> lowered{0};
}

void LimitPictureBytes(std::size_t bytes) { lowered = bytes; }

std::size_t MaxPictureBytes()
{
    // Read once, so the test and the min below see the same value even if another thread changes
    // it.
    const std::size_t cap = lowered;
    // Worked out on the first call only; the cap stays outside it so that later LimitPictureBytes
    // calls still count.
    static const std::size_t limit = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        const std::size_t ceiling = std::size_t(16) << 30;
        // sysconf returns -1 for a value it cannot tell; the budget is then 2 GiB.
        if (pages <= 0 || pageSize <= 0)
            return std::size_t(2) << 30;
        return std::min(ceiling, std::size_t(pages) * std::size_t(pageSize) / 4);
    }();
    return cap ? std::min(cap, limit) : limit;
}

void CheckPictureSize(int64_t width, int64_t height, int bitsPerPixel)
{
    if (width < 0 || height < 0)
        throw Exception(QCoreApplication::translate("SizeLimit", "Invalid picture size (%1 x %2)").arg(width).arg(height));
    // Fewer than 24 bits count as 24 below, so an 8-bit picture 1000 wide is charged 3000 bytes a
    // row. Zero sides pass.
    const bool sideOk = width <= kMaxPictureSide && height <= kMaxPictureSide;
    // With both sides capped the product cannot overflow 64 bits.
    if (!sideOk || uint64_t(BitmapStride(width, std::max(bitsPerPixel, 24))) * uint64_t(height) > MaxPictureBytes())
        throw Exception(QCoreApplication::translate("SizeLimit", "Picture too large (%1 x %2)").arg(width).arg(height));
}
