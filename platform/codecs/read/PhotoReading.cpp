// SPDX-License-Identifier: MIT
#include "platform/codecs/read/PhotoReading.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <zlib.h>

#include "platform/codecs/ByteOrder.h"

namespace {

QByteArray bytes(ByteView v) { return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())); }

bool startsWith(ByteView v, const char* magic, std::size_t n)
{
    return v.size() >= n && std::memcmp(v.data(), magic, n) == 0;
}

QByteArray limited(QByteArray block) { return block.size() > kMaxMetadataBytes ? QByteArray() : block; }

constexpr char kExif[] = "Exif\0\0";
constexpr char kXmp[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kIcc[] = "ICC_PROFILE";
constexpr char kPhotoshop[] = "Photoshop 3.0";

// Inflates a zlib stream of at most kMaxMetadataBytes; empty when damaged or larger.
QByteArray inflated(ByteView in)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray out;
    std::array<unsigned char, 16384> chunk;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(std::min<std::size_t>(in.size(), UINT32_MAX));
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = chunk.data();
        z.avail_out = uInt(chunk.size());
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(chunk.data()), qsizetype(chunk.size() - z.avail_out));
        if (out.size() > kMaxMetadataBytes || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0))
            rc = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

bool IccPlausible(const QByteArray& icc)
{
    if (icc.size() < 132 || icc.size() > kMaxMetadataBytes)
        return false;
    const uint32_t declared = ReadU32BE(reinterpret_cast<const uint8_t*>(icc.constData()));
    // The pixels handed out are RGB whatever the file held: a grey or CMYK
    // profile no longer describes them.
    return declared == uint32_t(icc.size()) && std::memcmp(icc.constData() + 36, "acsp", 4) == 0 &&
           std::memcmp(icc.constData() + 16, "RGB ", 4) == 0;
}

PhotoInfo ReadJpegPhoto(ByteView data)
{
    PhotoInfo photo;
    // ICC chunks by sequence number (1-based, at most 255 by the format).
    std::array<ByteView, 256> chunks{};
    std::array<bool, 256> seen{};
    int chunkCount = 0;
    bool iccBroken = false;
    if (!startsWith(data, "\xFF\xD8", 2))
        return photo;
    std::size_t p = 2;
    while (p + 4 <= data.size()) {
        if (data[p] != 0xFF)
            break;
        const uint8_t marker = data[p + 1];
        if (marker == 0xFF) { // fill byte
            ++p;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            p += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            break;
        const std::size_t length = ReadU16BE(&data[p + 2]);
        if (length < 2 || length > data.size() - p - 2)
            break;
        const ByteView body = data.subspan(p + 4, length - 2);
        p += 2 + length;
        if (marker == 0xE1 && photo.exif.isEmpty() && startsWith(body, kExif, 6)) {
            photo.exif = bytes(body.subspan(6));
        } else if (marker == 0xE1 && photo.xmp.isEmpty() && startsWith(body, kXmp, sizeof kXmp)) {
            photo.xmp = bytes(body.subspan(sizeof kXmp));
        } else if (marker == 0xE2 && startsWith(body, kIcc, sizeof kIcc) && body.size() >= sizeof kIcc + 2) {
            const int seq = body[sizeof kIcc], count = body[sizeof kIcc + 1];
            if (seq == 0 || seq > count || (chunkCount && count != chunkCount) || seen[seq])
                iccBroken = true;
            else
                chunks[seq] = body.subspan(sizeof kIcc + 2);
            seen[seq] = true;
            chunkCount = count;
        } else if (marker == 0xED && photo.iptc.isEmpty() && startsWith(body, kPhotoshop, sizeof kPhotoshop)) {
            photo.iptc = bytes(body.subspan(sizeof kPhotoshop));
        }
    }
    if (chunkCount && !iccBroken) {
        QByteArray icc;
        for (int i = 1; i <= chunkCount && !iccBroken; ++i) {
            if (!seen[i])
                iccBroken = true;
            else
                icc.append(bytes(chunks[i]));
        }
        if (!iccBroken && IccPlausible(icc))
            photo.icc = icc;
    }
    photo.exif = limited(photo.exif);
    photo.xmp = limited(photo.xmp);
    photo.iptc = limited(photo.iptc);
    return photo;
}

PhotoInfo ReadPngPhoto(ByteView data)
{
    PhotoInfo photo;
    if (data.size() < 8 || std::memcmp(data.data(), "\x89PNG\r\n\x1A\n", 8) != 0)
        return photo;
    for (std::size_t p = 8; p + 12 <= data.size();) {
        const uint32_t length = ReadU32BE(&data[p]);
        if (length > data.size() - p - 12)
            break;
        const ByteView type = data.subspan(p + 4, 4);
        const ByteView body = data.subspan(p + 8, length);
        p += 12 + std::size_t(length);
        if (startsWith(type, "IEND", 4))
            break;
        if (startsWith(type, "iCCP", 4) && photo.icc.isEmpty()) {
            // name (1-79 bytes), NUL, method 0, zlib stream
            const auto nul = std::find(body.begin(), body.end(), uint8_t(0));
            if (nul == body.end() || body.end() - nul < 2 || nul[1] != 0)
                continue;
            const QByteArray icc = inflated(body.subspan(std::size_t(nul - body.begin()) + 2));
            if (IccPlausible(icc))
                photo.icc = icc;
        } else if (startsWith(type, "eXIf", 4) && photo.exif.isEmpty()) {
            photo.exif = limited(bytes(body));
        } else if (startsWith(type, "iTXt", 4) && photo.xmp.isEmpty() &&
                   startsWith(body, "XML:com.adobe.xmp\0", 18)) {
            // keyword NUL, compression flag, method, language NUL, translated keyword NUL, text
            ByteView rest = body.subspan(18);
            if (rest.size() < 2)
                continue;
            const bool compressed = rest[0] != 0;
            rest = rest.subspan(2);
            bool ok = true;
            for (int field = 0; field < 2 && ok; ++field) {
                const auto nul = std::find(rest.begin(), rest.end(), uint8_t(0));
                ok = nul != rest.end();
                if (ok)
                    rest = rest.subspan(std::size_t(nul - rest.begin()) + 1);
            }
            if (ok)
                photo.xmp = limited(compressed ? inflated(rest) : bytes(rest));
        }
    }
    return photo;
}

namespace {

// One entry of the first IFD of a TIFF structure.
struct IfdEntry {
    uint16_t type = 0;
    uint32_t count = 0;
    std::size_t valueAt = 0; // where the value is: inside the entry or at its offset
    bool found = false;
};

IfdEntry findInFirstIfd(ByteView d, uint16_t tag)
{
    IfdEntry entry;
    const std::size_t n = d.size();
    if (n < 8)
        return entry;
    const bool little = d[0] == 'I' && d[1] == 'I';
    if (!little && !(d[0] == 'M' && d[1] == 'M'))
        return entry;
    auto u16 = [&](std::size_t at) { return little ? ReadU16LE(&d[at]) : ReadU16BE(&d[at]); };
    auto u32 = [&](std::size_t at) { return little ? ReadU32LE(&d[at]) : ReadU32BE(&d[at]); };
    if (u16(2) != 42)
        return entry;
    const std::size_t ifd = u32(4);
    if (ifd > n - 2)
        return entry;
    const std::size_t entries = u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        if (e + 12 > n)
            break;
        if (u16(e) != tag)
            continue;
        entry.type = u16(e + 2);
        entry.count = u32(e + 4);
        static constexpr uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        const uint64_t size = uint64_t(entry.type < 13 ? kSizes[entry.type] : 0) * entry.count;
        entry.valueAt = size <= 4 ? e + 8 : u32(e + 8);
        entry.found = size > 0 && entry.valueAt <= n && size <= n - entry.valueAt;
        if (entry.found && entry.type == 3)
            entry.valueAt = u16(entry.valueAt); // a lone SHORT: its value
        return entry;
    }
    return entry;
}

} // namespace

int ExifOrientation(const QByteArray& exif)
{
    const IfdEntry e =
        findInFirstIfd(ByteView(reinterpret_cast<const uint8_t*>(exif.constData()), std::size_t(exif.size())), 0x0112);
    if (!e.found || e.type != 3 || e.count != 1)
        return 1;
    return e.valueAt >= 1 && e.valueAt <= 8 ? int(e.valueAt) : 1;
}

PhotoInfo ReadTiffPhoto(ByteView data)
{
    PhotoInfo photo;
    const IfdEntry e = findInFirstIfd(data, 34675);
    if (e.found && (e.type == 7 || e.type == 1)) {
        const QByteArray icc = bytes(data.subspan(e.valueAt, e.count));
        if (IccPlausible(icc))
            photo.icc = icc;
    }
    return photo;
}

PhotoInfo ReadPsdPhoto(ByteView data)
{
    PhotoInfo photo;
    // Header (26 bytes), colour mode data, then the image resources.
    if (data.size() < 30 || std::memcmp(data.data(), "8BPS", 4) != 0)
        return photo;
    std::size_t p = 26;
    const uint32_t colourData = ReadU32BE(&data[p]);
    if (colourData > data.size() - p - 8)
        return photo;
    p += 4 + colourData;
    const uint32_t resources = ReadU32BE(&data[p]);
    p += 4;
    if (resources > data.size() - p)
        return photo;
    const std::size_t end = p + resources;
    // Each: "8BIM", id, Pascal name padded to even, size, data padded to even.
    while (p + 8 <= end && std::memcmp(&data[p], "8BIM", 4) == 0) {
        const uint16_t id = ReadU16BE(&data[p + 4]);
        const std::size_t nameBytes = (std::size_t(data[p + 6]) + 2) & ~std::size_t(1);
        p += 6 + nameBytes;
        if (p + 4 > end)
            break;
        const uint32_t size = ReadU32BE(&data[p]);
        p += 4;
        if (size > end - p)
            break;
        if (id == 1039) {
            const QByteArray icc = bytes(data.subspan(p, size));
            if (IccPlausible(icc))
                photo.icc = icc;
        }
        p += (std::size_t(size) + 1) & ~std::size_t(1);
    }
    return photo;
}
