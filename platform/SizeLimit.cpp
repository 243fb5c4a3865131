#include "SizeLimit.h"

#include <algorithm>

#include <unistd.h>

#include "Types.h"

std::size_t MaxPictureBytes()
{
    static const std::size_t limit = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        const std::size_t ceiling = std::size_t(16) << 30;
        if (pages <= 0 || pageSize <= 0)
            return std::size_t(2) << 30;
        return std::min(ceiling, std::size_t(pages) * std::size_t(pageSize) / 4);
    }();
    return limit;
}

void CheckPictureSize(int64_t width, int64_t height, int bitsPerPixel)
{
    const bool sideOk = width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
    // With both sides capped the product cannot overflow 64 bits.
    if (!sideOk || uint64_t(BitmapStride(width, std::max(bitsPerPixel, 24))) * uint64_t(height) > MaxPictureBytes())
        throw Exception(QStringLiteral("Picture too large (%1 x %2)").arg(width).arg(height));
}
