// SPDX-License-Identifier: MIT
#include "platform/codecs/read/PhotoReading.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <zlib.h>

#include "platform/ColourProfile.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/write/ExifEdit.h"

namespace {

// Collects the metadata of photo files, such as Exif, XMP, IPTC and colour profiles, by walking
// the container structure without decoding pixels. Each Read...Photo function checks for its
// format, steps through segments, chunks, tags, resources or boxes and fills a PhotoInfo; a broken
// structure ends the walk, and what was found up to there is returned. Shared helpers strip
// wrappers, inflate compressed blocks, vet profiles and turn blocks above kMaxMetadataBytes into
// empty ones. Exif is handed out without its wrapper, in the form that ExifOrientation expects.
QByteArray bytes(ByteView v) { return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())); }

bool startsWith(ByteView v, const char* magic, std::size_t n)
{
    return v.size() >= n && std::memcmp(v.data(), magic, n) == 0;
}

// An oversized block is dropped whole, since a truncated one could have offsets or markup running
// past its end.
QByteArray limited(QByteArray block) { return block.size() > kMaxMetadataBytes ? QByteArray() : block; }

// This literal spells out six characters and gets an implicit NUL on top, so it is compared with a
// length of 6. The three below use sizeof, as their terminating NUL belongs to the signature in
// the file.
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
        // Z_OK with no input left and room in chunk means that the stream stops early and another
        // call could make no progress. The size is tested after each chunk, so out exceeds the
        // limit by at most 16384 bytes before the stream is given up.
        if (out.size() > kMaxMetadataBytes || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0))
            rc = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

QByteArray LimitedMetadata(QByteArray block) { return limited(std::move(block)); }

QByteArray ExifTiffStructure(const QByteArray& block)
{
    auto tiffAt = [&](qsizetype at) {
        return at >= 0 && block.size() - at >= 8 &&
               (std::memcmp(block.constData() + at, "II*\0", 4) == 0 || std::memcmp(block.constData() + at, "MM\0*", 4) == 0);
    };
    qsizetype at = -1;
    if (tiffAt(0))
        at = 0;
    else if (block.startsWith(QByteArray("Exif\0\0", 6)) && tiffAt(6))
        at = 6;
    else if (block.size() >= 4) {
        // Here a four-byte big-endian offset comes before the data, counted from the end of that
        // field. With offset 6 the TIFF header is expected at 10. Cutting the block there keeps
        // the inner offsets valid, as they count from the first byte of the TIFF structure.
        const uint32_t offset = ReadU32BE(reinterpret_cast<const uint8_t*>(block.constData()));
        if (offset < uint32_t(block.size()) && tiffAt(4 + qsizetype(offset)))
            at = 4 + qsizetype(offset);
    }
    return at < 0 ? QByteArray() : limited(block.mid(at));
}

bool IccPlausible(const QByteArray& icc)
{
    // 132 bytes are the fixed 128-byte ICC header and the tag count after it, so the reads at 0
    // and 36 below are in range.
    if (icc.size() < 132 || icc.size() > kMaxMetadataBytes)
        return false;
    const uint32_t declared = ReadU32BE(reinterpret_cast<const uint8_t*>(icc.constData()));
    // Whether it describes the pixels handed out is the reader's to settle
    // (SettleDecodedColour): a grey or CMYK profile converts them.
    return declared == uint32_t(icc.size()) && std::memcmp(icc.constData() + 36, "acsp", 4) == 0;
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
        // Coded picture data follows the start-of-scan marker and is not divided into segments
        // with lengths, so the walk ends here.
        if (marker == 0xDA || marker == 0xD9)
            break;
        const std::size_t length = ReadU16BE(&data[p + 2]);
        // The length counts its own two bytes: 16 means a body of 14, and p moves on by 18. With a
        // length below 2, length - 2 would wrap.
        if (length < 2 || length > data.size() - p - 2)
            break;
        const ByteView body = data.subspan(p + 4, length - 2);
        p += 2 + length;
        // The isEmpty tests let the first non-empty block of a kind win. Exif and XMP share marker
        // 0xE1 and are told apart by their signatures.
        if (marker == 0xE1 && photo.exif.isEmpty() && startsWith(body, kExif, 6)) {
            photo.exif = bytes(body.subspan(6));
        } else if (marker == 0xE1 && photo.xmp.isEmpty() && startsWith(body, kXmp, sizeof kXmp)) {
            photo.xmp = bytes(body.subspan(sizeof kXmp));
        } else if (marker == 0xE2 && startsWith(body, kIcc, sizeof kIcc) && body.size() >= sizeof kIcc + 2) {
            const int seq = body[sizeof kIcc], count = body[sizeof kIcc + 1];
            // A profile can be split over several segments, each with its number and the total.
            // Number 0, a number above the total, a changed total or a repeated number spoils the
            // whole profile, since the pieces can no longer be joined with certainty.
            if (seq == 0 || seq > count || (chunkCount && count != chunkCount) || seen[seq])
                iccBroken = true;
            else
                chunks[seq] = body.subspan(sizeof kIcc + 2);
            seen[seq] = true;
            chunkCount = count;
        } else if (marker == 0xED && photo.iptc.isEmpty() && startsWith(body, kPhotoshop, sizeof kPhotoshop)) {
            photo.iptc = bytes(body.subspan(sizeof kPhotoshop));
        } else if (marker == 0xFE && photo.comment.isEmpty()) {
            photo.comment = bytes(body);
        } else if (marker == 0xE0 && photo.density.x == 0 && startsWith(body, "JFIF\0", 5) && body.size() >= 12) {
            // version (2 bytes), unit, X and Y density
            const int x = ReadU16BE(&body[8]), y = ReadU16BE(&body[10]);
            // 1:1 without a unit is what every writer puts when it knows nothing.
            if (body[7] <= 2 && x > 0 && y > 0 && !(body[7] == 0 && x == 1 && y == 1))
                photo.density = {body[7], x, y};
        }
    }
    if (chunkCount && !iccBroken) {
        QByteArray icc;
        // Pieces are joined by number and not by position in the file: 2, 1, 3 is still put
        // together as 1, 2, 3. A gap drops the profile.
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
    // Without iCCP and sRGB, gAMA and cHRM describe the colours.
    int gamma = 0;
    int chromaticities[8] = {};
    bool hasChromaticities = false, srgb = false;
    if (data.size() < 8 || std::memcmp(data.data(), "\x89PNG\r\n\x1A\n", 8) != 0)
        return photo;
    for (std::size_t p = 8; p + 12 <= data.size();) {
        const uint32_t length = ReadU32BE(&data[p]);
        // Length, type and CRC take 12 bytes around the body. The loop condition guarantees that
        // many, so the subtraction cannot wrap. p moves on before the body is examined, so that
        // continue leads to the next chunk.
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
        } else if (startsWith(type, "gAMA", 4) && body.size() == 4) {
            gamma = int(std::min<uint32_t>(ReadU32BE(body.data()), 10000000));
        } else if (startsWith(type, "cHRM", 4) && body.size() == 32) {
            for (int i = 0; i < 8; ++i)
                chromaticities[i] = int(std::min<uint32_t>(ReadU32BE(&body[4 * std::size_t(i)]), 10000000));
            hasChromaticities = true;
        } else if (startsWith(type, "sRGB", 4)) {
            srgb = true;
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
            // Language and translated keyword precede the text. Both may be empty, but if a NUL is
            // missing the text cannot be located and the chunk is passed over.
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
    // Decided after the walk, because it depends on which chunks are present at all. An iCCP
    // profile wins, sRGB rules out the next step, and otherwise gAMA and cHRM are turned into a
    // profile. An iCCP that fails IccPlausible leaves icc empty and so counts as absent.
    if (photo.icc.isEmpty() && !srgb && (gamma > 0 || hasChromaticities))
        photo.icc = PngChunkProfile(gamma, hasChromaticities ? chromaticities : nullptr);
    return photo;
}

namespace {

// One entry of the first IFD of a TIFF structure.
struct IfdEntry {
    uint16_t type = 0;
    uint32_t count = 0;
    std::size_t valueAt = 0; // where the value is: inside the entry or at its offset
    bool found = false;
    // The first value of an integer entry (BYTE, SHORT, LONG or their signed
    // kin), whichever type a writer chose.
    int64_t integer = 0;
};

// Returns the first entry with the tag, reading numbers in the byte order that the header
// declares. Entries are tried one by one without relying on sorted tags. found stays false for a
// missing tag, an unknown type or a value outside the data, so callers must test it before they
// use valueAt.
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
        // Values of up to four bytes sit in the entry itself: one SHORT takes 2 bytes and is read
        // at e + 8. Three SHORTs take 6, so the four bytes there hold an offset instead.
        entry.valueAt = size <= 4 ? e + 8 : u32(e + 8);
        // valueAt is compared with n first so that n - valueAt cannot wrap. size is 64 bits wide,
        // so a huge count times 8 does not overflow.
        entry.found = size > 0 && entry.valueAt <= n && size <= n - entry.valueAt;
        if (entry.found) {
            const std::size_t at = entry.valueAt;
            switch (entry.type) {
            case 1: entry.integer = d[at]; break;
            case 6: entry.integer = int8_t(d[at]); break;
            case 3: entry.integer = u16(at); break;
            case 8: entry.integer = int16_t(u16(at)); break;
            case 4: entry.integer = u32(at); break;
            case 9: entry.integer = int32_t(u32(at)); break;
            default: break;
            }
        }
        return entry;
    }
    return entry;
}

} // namespace

// Takes a bare TIFF structure, as the lookup expects II or MM at the very start. A missing entry,
// a count other than 1 or a value such as 0 or 9 gives 1, which stands for upright.
int ExifOrientation(const QByteArray& exif)
{
    const IfdEntry e =
        findInFirstIfd(ByteView(reinterpret_cast<const uint8_t*>(exif.constData()), std::size_t(exif.size())), 0x0112);
    const bool integer = e.type == 1 || e.type == 3 || e.type == 4 || e.type == 6 || e.type == 8 || e.type == 9;
    if (!e.found || !integer || e.count != 1)
        return 1;
    return e.integer >= 1 && e.integer <= 8 ? int(e.integer) : 1;
}

PhotoInfo ReadTiffPhoto(ByteView data)
{
    PhotoInfo photo;
    auto block = [&](uint16_t tag) {
        const IfdEntry e = findInFirstIfd(data, tag);
        // Bytes, whatever type a writer chose (IPTC is often stored as LONGs).
        static constexpr uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        if (!e.found || e.type >= 13)
            return QByteArray();
        const uint64_t size = uint64_t(kSizes[e.type]) * e.count;
        return size > uint64_t(kMaxMetadataBytes) ? QByteArray() : bytes(data.subspan(e.valueAt, std::size_t(size)));
    };
    if (const QByteArray icc = block(34675); IccPlausible(icc))
        photo.icc = icc;
    photo.xmp = block(700);
    photo.iptc = PhotoshopIptcResource(block(33723));
    photo.exif = limited(ExifOfTiffFile(data));
    return photo;
}

QByteArray PhotoshopIptcResource(const QByteArray& records)
{
    if (records.isEmpty())
        return {};
    // Wraps bare IPTC records as an image resource: signature, id 0x0404 (the 1028 that
    // ReadPsdPhoto looks for), an empty padded name and a big-endian size. Five bytes of records
    // become 8 + 4 + 5 + 1 = 18 with the pad byte, which the size field does not count.
    QByteArray out("8BIM\x04\x04\0\0", 8);
    const uint32_t n = uint32_t(records.size());
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(records);
    if (n & 1)
        out.append('\0');
    return limited(out);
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
        // The length byte is part of the padded field: a name of 3 takes 4 bytes, one of 4 takes 6
        // and an empty one 2.
        const std::size_t nameBytes = (std::size_t(data[p + 6]) + 2) & ~std::size_t(1);
        p += 6 + nameBytes;
        if (p + 4 > end)
            break;
        const uint32_t size = ReadU32BE(&data[p]);
        p += 4;
        if (size > end - p)
            break;
        const ByteView body = data.subspan(p, size);
        // For the profile the last plausible one wins, while the other kinds keep the first
        // non-empty block.
        if (id == 1039 && IccPlausible(bytes(body)))
            photo.icc = bytes(body);
        else if (id == 1058 && photo.exif.isEmpty())
            photo.exif = ExifTiffStructure(bytes(body));
        else if (id == 1060 && photo.xmp.isEmpty())
            photo.xmp = limited(bytes(body));
        else if (id == 1028 && photo.iptc.isEmpty())
            photo.iptc = PhotoshopIptcResource(bytes(body));
        p += (std::size_t(size) + 1) & ~std::size_t(1);
    }
    return photo;
}

PhotoInfo ReadJxlPhoto(ByteView data)
{
    PhotoInfo photo;
    static constexpr uint8_t kSignature[12] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if (data.size() < 12 || std::memcmp(data.data(), kSignature, 12) != 0)
        return photo;
    // Each box: 32-bit size (1: a 64-bit size follows; 0: to the end), type.
    for (std::size_t p = 12; p + 8 <= data.size();) {
        uint64_t size = ReadU32BE(&data[p]);
        std::size_t header = 8;
        if (size == 1) {
            if (p + 16 > data.size())
                break;
            size = uint64_t(ReadU32BE(&data[p + 8])) << 32 | ReadU32BE(&data[p + 12]);
            header = 16;
        } else if (size == 0) {
            size = data.size() - p;
        }
        // The size includes the header. Refusing smaller values keeps the subtraction below from
        // wrapping and moves p on by at least 8 each time, so the loop ends.
        if (size < header || size > data.size() - p)
            break;
        const ByteView type = data.subspan(p + 4, 4);
        const ByteView body = data.subspan(p + header, std::size_t(size) - header);
        // The size is tested before the body is copied. ExifTiffStructure then steps over the
        // four-byte offset at the start of an Exif box.
        if (startsWith(type, "Exif", 4) && photo.exif.isEmpty() && body.size() <= std::size_t(kMaxMetadataBytes))
            photo.exif = ExifTiffStructure(bytes(body));
        else if (startsWith(type, "xml ", 4) && photo.xmp.isEmpty())
            photo.xmp = limited(bytes(body));
        p += std::size_t(size);
    }
    return photo;
}
