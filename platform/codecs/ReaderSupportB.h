// Small helpers shared by the readers of the less common picture families
// (Photoshop, Paint Shop Pro, Autodesk, Photo CD, Dr. Halo, Alias/Wavefront):
// a cursor that checks every read against the buffer, and the error texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <QRgb>
#include <QString>

#include "../PictureFormats.h"
#include "../Types.h"

namespace filebytes {

// Every reader reports a damaged file the same way, naming the family.
[[noreturn]] inline void fail(const char* family, const char* what)
{
    throw Exception(QStringLiteral("Damaged %1 file: %2").arg(QLatin1String(family), QLatin1String(what)));
}

[[noreturn]] inline void unsupported(const char* family, const QString& what)
{
    throw Exception(QStringLiteral("Unsupported %1 file: %2").arg(QLatin1String(family), what));
}

// Reads numbers of either byte order from a buffer; every read past the
// end raises the family's "damaged file" error instead of reading on.
class Cursor {
public:
    Cursor(ByteView data, const char* family) : data_(data), family_(family) {}

    std::size_t pos() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    const char* family() const { return family_; }
    ByteView data() const { return data_; }

    void seek(uint64_t p)
    {
        if (p > data_.size())
            fail(family_, "an offset points past the end of the file");
        pos_ = std::size_t(p);
    }
    void skip(uint64_t n)
    {
        need(n);
        pos_ += std::size_t(n);
    }
    // The next n bytes, consumed.
    ByteView take(uint64_t n)
    {
        need(n);
        const ByteView v = data_.subspan(pos_, std::size_t(n));
        pos_ += std::size_t(n);
        return v;
    }
    bool startsWith(const char* magic, std::size_t n) const
    {
        return remaining() >= n && std::memcmp(data_.data() + pos_, magic, n) == 0;
    }

    uint8_t u8()
    {
        need(1);
        return data_[pos_++];
    }
    uint16_t u16be() { return uint16_t(bytes<2>(true)); }
    uint32_t u32be() { return uint32_t(bytes<4>(true)); }
    uint64_t u64be() { return bytes<8>(true); }
    int16_t i16be() { return int16_t(u16be()); }
    int32_t i32be() { return int32_t(u32be()); }
    uint16_t u16le() { return uint16_t(bytes<2>(false)); }
    uint32_t u32le() { return uint32_t(bytes<4>(false)); }
    int16_t i16le() { return int16_t(u16le()); }
    int32_t i32le() { return int32_t(u32le()); }

    void need(uint64_t n) const
    {
        if (n > remaining())
            fail(family_, "the file ends too early");
    }

private:
    template <int N>
    uint64_t bytes(bool bigEndian)
    {
        need(N);
        uint64_t v = 0;
        for (int i = 0; i < N; ++i) {
            const uint64_t b = data_[pos_ + std::size_t(i)];
            v |= bigEndian ? b << (8 * (N - 1 - i)) : b << (8 * i);
        }
        pos_ += N;
        return v;
    }

    ByteView data_;
    std::size_t pos_ = 0;
    const char* family_;
};

inline std::vector<QRgb> greyPalette()
{
    std::vector<QRgb> pal(256);
    for (int i = 0; i < 256; ++i)
        pal[std::size_t(i)] = qRgb(i, i, i);
    return pal;
}

// Scales an n-bit sample (n from 1 to 16) to 8 bits, rounded.
inline std::vector<uint8_t> scaleTable(int bits)
{
    const uint32_t maxIn = (uint32_t(1) << bits) - 1;
    std::vector<uint8_t> table(std::size_t(maxIn) + 1);
    for (uint32_t v = 0; v <= maxIn; ++v)
        table[v] = uint8_t((v * 255 + maxIn / 2) / maxIn);
    return table;
}

} // namespace filebytes
