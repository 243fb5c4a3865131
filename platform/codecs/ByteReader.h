// A bounds-checked cursor over a file held in memory. Every read checks the
// remaining length first and throws the reader's own error text when the
// file is too short, so a decoder never reads outside its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "../Types.h"

class ByteReader {
public:
    // errorText is raised (as an Exception) whenever a read would pass the end.
    ByteReader(std::span<const uint8_t> data, const char* errorText) : data_(data), error_(errorText) {}

    std::size_t size() const { return data_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool has(std::size_t n) const { return n <= remaining(); }
    std::span<const uint8_t> data() const { return data_; }

    [[noreturn]] void fail() const { throw Exception(error_); }
    void require(bool condition) const
    {
        if (!condition)
            fail();
    }

    void seek(std::size_t offset)
    {
        require(offset <= data_.size());
        pos_ = offset;
    }
    void skip(std::size_t n)
    {
        require(has(n));
        pos_ += n;
    }

    uint8_t u8()
    {
        require(has(1));
        return data_[pos_++];
    }
    uint16_t u16le()
    {
        require(has(2));
        const uint16_t v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t u32le()
    {
        require(has(4));
        const uint32_t v = uint32_t(data_[pos_]) | (uint32_t(data_[pos_ + 1]) << 8) |
                           (uint32_t(data_[pos_ + 2]) << 16) | (uint32_t(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    int32_t i32le() { return int32_t(u32le()); }
    uint16_t u16be()
    {
        require(has(2));
        const uint16_t v = uint16_t((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    uint32_t u32be()
    {
        require(has(4));
        const uint32_t v = (uint32_t(data_[pos_]) << 24) | (uint32_t(data_[pos_ + 1]) << 16) |
                           (uint32_t(data_[pos_ + 2]) << 8) | uint32_t(data_[pos_ + 3]);
        pos_ += 4;
        return v;
    }

    // The next n bytes, without copying them.
    std::span<const uint8_t> bytes(std::size_t n)
    {
        require(has(n));
        const auto view = data_.subspan(pos_, n);
        pos_ += n;
        return view;
    }

    // A view of [offset, offset + n) of the whole buffer, checked.
    std::span<const uint8_t> at(std::size_t offset, std::size_t n) const
    {
        require(offset <= data_.size() && n <= data_.size() - offset);
        return data_.subspan(offset, n);
    }

private:
    std::span<const uint8_t> data_;
    std::size_t pos_ = 0;
    const char* error_;
};
