// SPDX-License-Identifier: MIT
#include "platform/codecs/write/ExifEdit.h"

#include <mutex>
#include <string>

#include <exiv2/exiv2.hpp>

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
        return !keepLocation && (d.groupName() == "GPSInfo" || d.key() == "Exif.Image.GPSTag");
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
        eraseIf(xmp, [](const Exiv2::Xmpdatum& d) { return d.key().rfind("Xmp.exif.GPS", 0) == 0; });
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

QByteArray fitting(QByteArray block, qsizetype header)
{
    return block.size() + header > kMaxSegmentBody ? QByteArray() : block;
}

} // namespace

JpegMetadata MetadataForJpeg(const PhotoInfo& photo, int width, int height, MetadataPolicy policy)
{
    JpegMetadata out;
    if (policy == MetadataPolicy::Strip)
        return out;
    const bool keepLocation = policy == MetadataPolicy::KeepLocation;
    const std::lock_guard<std::mutex> lock(exiv2Lock());
    guarded([] {
        setupOnce();
        return QByteArray();
    });
    if (!photo.exif.isEmpty())
        out.exif = fitting(guarded([&] { return editedExif(photo.exif, width, height, keepLocation); }), 6);
    if (!photo.xmp.isEmpty())
        out.xmp = fitting(guarded([&] { return editedXmp(photo.xmp, width, height, keepLocation); }), 29);
    out.iptc = fitting(photo.iptc, 14);
    return out;
}
