// SPDX-License-Identifier: MIT
// What the hand-written readers share: a cursor that refuses to step
// outside the file, numbers read at a fixed place, and the small tables of
// grey and low-depth pictures. How these readers treat damaged files, and
// how they word it, is the rule in platform/codecs/Codec.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QRgb>
#include <QString>

#include "platform/Palette.h"
#include "platform/Types.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/Codec.h"

// What a cursor raises when a read would pass the end of its data
// (endsEarly) or a seek would leave it (outside). With a kind the error is
// DamagedFileText(kind, text) (texts null: "Damaged or truncated <kind>
// file"); without one the texts are raised as they are.
struct CursorErrors {
    const char* kind;
    const char* endsEarly;
    const char* outside;

    // One text for every failure.
    static constexpr CursorErrors Text(const char* text) { return {nullptr, text, text}; }
    // "Damaged or truncated <kind> file" for every failure.
    static constexpr CursorErrors DamagedOrTruncated(const char* kind) { return {kind, nullptr, nullptr}; }
    // "Damaged <kind> file: the file ends too early", or "...: an offset
    // points past the end of the file".
    static constexpr CursorErrors DamagedFile(const char* kind)
    {
        return {kind, QT_TRANSLATE_NOOP("Codec", "the file ends too early"),
                QT_TRANSLATE_NOOP("Codec", "an offset points past the end of the file")};
    }
};

// Reads numbers of either byte order from a buffer; every read checks the
// length first and raises the reader's error instead of reading on.
class ByteCursor {
public:
    // errors is kept by reference: a constant of the reader, or a local that
    // outlives the cursor.
    ByteCursor(ByteView data, const CursorErrors& errors) : data_(data), errors_(&errors) {}
    ByteCursor(ByteView data, const CursorErrors&& errors) = delete;

    std::size_t Size() const { return data_.size(); }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }
    ByteView Data() const { return data_; }

    // Raises the "ends early" error unless n more bytes are there.
    void Need(uint64_t n) const
    {
        if (n > Remaining())
            Raise(errors_->kind, errors_->endsEarly);
    }

    void Seek(uint64_t offset)
    {
        if (offset > data_.size())
            Raise(errors_->kind, errors_->outside);
        pos_ = std::size_t(offset);
    }
    void Skip(uint64_t n)
    {
        Need(n);
        pos_ += std::size_t(n);
    }

    // The next n bytes, consumed, without copying them.
    ByteView Take(uint64_t n)
    {
        Need(n);
        const ByteView view = data_.subspan(pos_, std::size_t(n));
        pos_ += std::size_t(n);
        return view;
    }

    // [offset, offset + n) of the whole buffer, checked; the position stays.
    ByteView At(uint64_t offset, uint64_t n) const
    {
        if (offset > data_.size())
            Raise(errors_->kind, errors_->outside);
        if (n > data_.size() - offset)
            Raise(errors_->kind, errors_->endsEarly);
        return data_.subspan(std::size_t(offset), std::size_t(n));
    }

    bool StartsWith(const char* magic, std::size_t n) const
    {
        return Remaining() >= n && std::memcmp(data_.data() + pos_, magic, n) == 0;
    }

    uint8_t U8()
    {
        Need(1);
        return data_[pos_++];
    }
    uint16_t U16LE() { return ReadU16LE(Take(2).data()); }
    uint32_t U32LE() { return ReadU32LE(Take(4).data()); }
    uint16_t U16BE() { return ReadU16BE(Take(2).data()); }
    uint32_t U32BE() { return ReadU32BE(Take(4).data()); }
    uint64_t U64BE() { return ReadU64BE(Take(8).data()); }
    int16_t I16LE() { return int16_t(U16LE()); }
    int32_t I32LE() { return int32_t(U32LE()); }
    int16_t I16BE() { return int16_t(U16BE()); }
    int32_t I32BE() { return int32_t(U32BE()); }

private:
    // Static and out of line: the cursor never escapes to the error path, so
    // the compiler keeps it in registers in the decoding loops.
    [[noreturn, gnu::cold, gnu::noinline]] static void Raise(const char* kind, const char* text)
    {
        if (kind)
            throw Exception(DamagedFileText(kind, text));
        throw Exception(QCoreApplication::translate("Codec", text));
    }

    ByteView data_;
    std::size_t pos_ = 0;
    // A pointer keeps the cursor at four words, small enough for the
    // compiler to hold it in registers.
    const CursorErrors* errors_;
};

// Scales an n-bit sample (n from 1 to 16) to 8 bits, rounded.
inline std::vector<uint8_t> ScaleTable(int bits)
{
    const uint32_t maxIn = (uint32_t(1) << bits) - 1;
    std::vector<uint8_t> table(std::size_t(maxIn) + 1);
    for (uint32_t v = 0; v <= maxIn; ++v)
        table[v] = uint8_t((v * 255 + maxIn / 2) / maxIn);
    return table;
}
