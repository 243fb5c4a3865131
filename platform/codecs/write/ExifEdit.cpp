// SPDX-License-Identifier: MIT
#include "platform/codecs/write/ExifEdit.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include <exiv2/exiv2.hpp>

#include "platform/codecs/read/PhotoReading.h"

namespace {

// Adobe's XMP toolkit inside exiv2 keeps global state: one edit at a time,
// whichever thread of a batch asks.
std::mutex& exiv2Lock()
{
    static std::mutex lock;
    return lock;
}

void setupOnce()
{
    static const bool done = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        return true;
    }();
    (void)done;
}

template <typename Data, typename Predicate>
void eraseIf(Data& data, Predicate drop)
{
    for (auto it = data.begin(); it != data.end();)
        it = drop(*it) ? data.erase(it) : std::next(it);
}

// A field that tells where the photo was taken, whatever its namespace,
// IFD or depth: coordinates, altitude and the GPS fields by name, and the
// IPTC structures that hold a place's coordinates. Place names (city,
// country) stay.
bool isLocationField(const std::string& key)
{
    const QByteArray lower = QByteArray::fromStdString(key).toLower();
    for (const char* part : {"gps", "latitude", "longitude", "altitude", "locationcreated", "locationshown"})
        if (lower.contains(part))
            return true;
    return false;
}

QByteArray editedExif(const QByteArray& block, int width, int height, bool keepLocation)
{
    Exiv2::ExifData exif;
    const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
        exif, reinterpret_cast<const Exiv2::byte*>(block.constData()), uint32_t(block.size()));
    if (exif.empty())
        return {};
    Exiv2::ExifThumb(exif).erase();
    eraseIf(exif, [&](const Exiv2::Exifdatum& d) {
        // IFD1 and its kin: the thumbnail and its description.
        if (d.groupName() == "Thumbnail" || d.groupName().rfind("SubThumb", 0) == 0)
            return true;
        return !keepLocation && (d.groupName() == "GPSInfo" || isLocationField(d.tagName()));
    });
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    for (const char* key : {"Exif.Image.ImageWidth", "Exif.Image.ImageLength"}) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it != exif.end())
            *it = uint32_t(key[11] == 'W' ? width : height);
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

QByteArray editedXmp(const QByteArray& packet, int width, int height, bool keepLocation)
{
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, packet.toStdString()) != 0)
        return {};
    if (!keepLocation)
        eraseIf(xmp, [](const Exiv2::Xmpdatum& d) { return isLocationField(d.key()); });
    // The rest of the packet is not written anywhere: no reader should look for it.
    eraseIf(xmp, [](const Exiv2::Xmpdatum& d) { return d.key() == "Xmp.xmpNote.HasExtendedXMP"; });
    auto update = [&](const char* key, auto value) {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end())
            *it = value;
    };
    update("Xmp.tiff.Orientation", uint16_t(1));
    update("Xmp.exif.PixelXDimension", uint32_t(width));
    update("Xmp.exif.PixelYDimension", uint32_t(height));
    update("Xmp.tiff.ImageWidth", uint32_t(width));
    update("Xmp.tiff.ImageLength", uint32_t(height));
    if (xmp.empty())
        return {};
    std::string out;
    if (Exiv2::XmpParser::encode(out, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
        return {};
    return QByteArray::fromStdString(out);
}

// The Photoshop resource block with only its IPTC records (resource 1028):
// the other resources (thumbnails, copies of the EXIF or XMP) are not
// edited and could tell what the rest no longer does.
QByteArray editedIptc(const QByteArray& block, bool keepLocation)
{
    const auto* d = reinterpret_cast<const Exiv2::byte*>(block.constData());
    const std::size_t end = std::size_t(block.size());
    for (std::size_t p = 0; p + 12 <= end && std::memcmp(d + p, "8BIM", 4) == 0;) {
        const unsigned id = unsigned(d[p + 4]) << 8 | d[p + 5];
        const std::size_t nameBytes = (std::size_t(d[p + 6]) + 2) & ~std::size_t(1);
        p += 6 + nameBytes;
        if (p + 4 > end)
            break;
        const std::size_t size = std::size_t(d[p]) << 24 | std::size_t(d[p + 1]) << 16 | std::size_t(d[p + 2]) << 8 | d[p + 3];
        p += 4;
        if (size > end - p)
            break;
        if (id == 1028) {
            Exiv2::IptcData iptc;
            if (Exiv2::IptcParser::decode(iptc, d + p, uint32_t(size)) != 0)
                return {};
            if (!keepLocation)
                eraseIf(iptc, [](const Exiv2::Iptcdatum& i) { return isLocationField(i.tagName()); });
            if (iptc.empty())
                return {};
            const Exiv2::DataBuf records = Exiv2::IptcParser::encode(iptc);
            return PhotoshopIptcResource(
                QByteArray(reinterpret_cast<const char*>(records.pData_), qsizetype(records.size_)));
        }
        p += (size + 1) & ~std::size_t(1);
    }
    return {};
}

// Runs one edit; whatever exiv2 throws (damaged offsets, counts past the
// end, a packet its parser rejects) leaves that block out.
template <typename Edit>
QByteArray guarded(Edit edit)
{
    try {
        return edit();
    } catch (...) {
        return {};
    }
}

QByteArray fitting(QByteArray block, qsizetype header, qsizetype limit)
{
    return block.size() + header > limit ? QByteArray() : block;
}

SavedMetadata edited(const PhotoInfo& photo, int width, int height, MetadataPolicy policy, qsizetype limit)
{
    SavedMetadata out;
    if (policy == MetadataPolicy::Strip || (photo.exif.isEmpty() && photo.xmp.isEmpty() && photo.iptc.isEmpty()))
        return out;
    const bool keepLocation = policy == MetadataPolicy::KeepLocation;
    const std::lock_guard<std::mutex> lock(exiv2Lock());
    guarded([] {
        setupOnce();
        return QByteArray();
    });
    if (!photo.exif.isEmpty())
        out.exif = fitting(guarded([&] { return editedExif(photo.exif, width, height, keepLocation); }), 6, limit);
    if (!photo.xmp.isEmpty())
        out.xmp = fitting(guarded([&] { return editedXmp(photo.xmp, width, height, keepLocation); }), 29, limit);
    if (!photo.iptc.isEmpty())
        out.iptc = fitting(guarded([&] { return editedIptc(photo.iptc, keepLocation); }), 14, limit);
    return out;
}

} // namespace

SavedMetadata MetadataForJpeg(const PhotoInfo& photo, int width, int height, MetadataPolicy policy)
{
    return edited(photo, width, height, policy, kMaxSegmentBody);
}

SavedMetadata MetadataForFile(const PhotoInfo& photo, int width, int height, MetadataPolicy policy)
{
    return edited(photo, width, height, policy, kMaxMetadataBytes);
}

QByteArray ExifOfTiffFile(ByteView data)
{
    // The tags of the first directory that say something about the photo
    // rather than how its pixels are stored.
    static constexpr uint16_t kDescriptive[] = {0x010d, 0x010e, 0x010f, 0x0110, 0x0112, 0x011a, 0x011b, 0x011d, 0x0128,
                                                0x0131, 0x0132, 0x013b, 0x013c, 0x4746, 0x4749, 0x8298, 0x9c9b,
                                                0x9c9c, 0x9c9d, 0x9c9e, 0x9c9f};
    const std::lock_guard<std::mutex> lock(exiv2Lock());
    return guarded([&] {
        setupOnce();
        Exiv2::ExifData exif;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(exif, data.data(), uint32_t(std::min<std::size_t>(data.size(), UINT32_MAX)));
        eraseIf(exif, [](const Exiv2::Exifdatum& d) {
            const std::string group = d.groupName();
            if (group == "Image")
                return std::find(std::begin(kDescriptive), std::end(kDescriptive), d.tag()) == std::end(kDescriptive);
            return !(group == "Photo" || group == "GPSInfo" || group == "Iop" || Exiv2::ExifTags::isMakerGroup(group));
        });
        if (exif.empty())
            return QByteArray();
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, order, exif);
        return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    });
}
