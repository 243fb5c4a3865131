// SPDX-License-Identifier: MIT
// The memory block behind a bitmap's pixels. Large blocks are 2 MiB aligned
// and backed by transparent huge pages: first touch of a fresh 72 MB block
// otherwise costs far more in page faults than the work done on it. The
// last large block let go is kept for the next store of its size, which is
// what a command on a photograph asks for next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class PixelStore {
public:
    // Throws "Out of memory" when the block cannot be had.
    explicit PixelStore(std::size_t bytes);
    ~PixelStore();
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Bytes of every store alive now, and the most alive at once since the
    // last ResetPeak (or the start): what the pictures of the process hold.
    static std::size_t LiveBytes();
    static std::size_t PeakBytes();
    static void ResetPeak();

private:
    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};
