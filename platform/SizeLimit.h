// SPDX-License-Identifier: MIT
// The one place that decides how large a picture the program accepts.
// Every reader and every operation that allocates a picture asks here first,
// with overflow-safe arithmetic, before any large allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// Largest width or height of any picture.
constexpr int32_t kMaxPictureSide = 65500;

// Largest pixel store in bytes: a quarter of the machine's memory, at most 16 GiB.
std::size_t MaxPictureBytes();

// Lowers that budget (never raises it): the fuzz targets run under a memory
// cap where big but legal headers must be refused rather than allocated.
void LimitPictureBytes(std::size_t bytes);

// Throws "Picture too large (W x H)" when a W x H picture of the given bits
// per pixel cannot be held, "Invalid picture size (W x H)" when a side is
// negative.
void CheckPictureSize(int64_t width, int64_t height, int bitsPerPixel);

// Row stride of the 4-byte aligned layout used for every bitmap.
inline std::size_t BitmapStride(int64_t width, int bitsPerPixel)
{
    return std::size_t(((width * bitsPerPixel + 31) / 32) * 4);
}
