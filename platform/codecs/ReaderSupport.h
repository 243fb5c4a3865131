// Small helpers shared by the hand-written readers: a cursor that refuses to
// step outside the file, the error texts for damaged files, and the grey
// colour table of 8-bit grey pictures.
//
// Damaged files have one policy in every reader: a file whose pixel data ends
// early, or whose offsets point outside it, is refused with "Damaged <kind>
// file: ..."; no half-decoded picture is handed out. Data left over after the
// last pixel is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QRgb>
#include <QString>

#include "../PictureFormats.h"
#include "../Types.h"

namespace readers {

// "Damaged <kind> file: <what>"; every reader words its failures this way.
[[noreturn]] inline void Damaged(const char* kind, const char* what)
{
    throw Exception(QStringLiteral("Damaged %1 file: %2").arg(QLatin1String(kind), QLatin1String(what)));
}

// Reads a file front to back; every read checks the length first and
// raises "Damaged <kind> file: ..." when the file ends early.
class ByteCursor {
public:
    ByteCursor(ByteView data, const char* kind) : data_(data), kind_(kind) {}

    std::size_t Size() const { return data_.size(); }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }

    void Seek(std::size_t offset)
    {
        if (offset > data_.size())
            Damaged(kind_, "an offset points outside the file");
        pos_ = offset;
    }
    void Skip(std::size_t count) { Take(count); }

    // The next count bytes, consumed.
    const uint8_t* Take(std::size_t count)
    {
        if (count > Remaining())
            Damaged(kind_, "the file ends early");
        const uint8_t* p = data_.data() + pos_;
        pos_ += count;
        return p;
    }

    uint8_t U8() { return *Take(1); }
    uint16_t U16LE()
    {
        const uint8_t* p = Take(2);
        return uint16_t(p[0] | (p[1] << 8));
    }
    uint16_t U16BE()
    {
        const uint8_t* p = Take(2);
        return uint16_t((p[0] << 8) | p[1]);
    }
    uint32_t U32LE()
    {
        const uint8_t* p = Take(4);
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    uint32_t U32BE()
    {
        const uint8_t* p = Take(4);
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }

private:
    ByteView data_;
    const char* kind_;
    std::size_t pos_ = 0;
};

// Values read at a fixed place without a cursor; the caller has checked the length.
inline uint16_t ReadU16LE(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32LE(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t ReadU16BE(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t ReadU32BE(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// 256 grey levels, index i being grey i: the table of 8-bit grey pictures.
inline std::vector<QRgb> GreyPalette()
{
    std::vector<QRgb> pal(256);
    for (int i = 0; i < 256; ++i)
        pal[i] = qRgb(i, i, i);
    return pal;
}

// A five-bit channel widened to eight bits, as the 15-bit pixel format does.
inline uint8_t Expand5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }

} // namespace readers
