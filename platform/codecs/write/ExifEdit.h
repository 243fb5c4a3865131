// SPDX-License-Identifier: MIT
// The metadata a saved photo carries, prepared from the source's blocks.
// The one place that uses exiv2: a block exiv2 cannot read is left out,
// never an error.
#pragma once

#include <QByteArray>

#include "platform/PhotoInfo.h"
#include "platform/codecs/Codec.h"

struct SavedMetadata {
    QByteArray exif; // TIFF structure (JPEG APP1 "Exif", PNG eXIf, WebP EXIF, AVIF Exif item)
    QByteArray xmp;  // packet
    QByteArray iptc; // Photoshop resources holding only the IPTC records, for a JPEG APP13 segment
};

// Largest body of one JPEG marker segment (the length field counts itself).
constexpr qsizetype kMaxSegmentBody = 65533;

// For a picture now width x height and upright: orientation 1, the pixel
// dimensions updated, the thumbnail dropped and, unless the policy keeps
// it, every location field removed: the EXIF GPS directory and any EXIF,
// XMP (any namespace, any depth) or IPTC field named for GPS, latitude,
// longitude or altitude, and the XMP LocationCreated and LocationShown
// structures. Strip gives nothing. A block that no longer fits its JPEG
// segment is left out.
SavedMetadata MetadataForJpeg(const PhotoInfo& photo, int width, int height, MetadataPolicy policy);
// The same for files whose blocks are limited only by kMaxMetadataBytes.
SavedMetadata MetadataForFile(const PhotoInfo& photo, int width, int height, MetadataPolicy policy);

// The EXIF block of a TIFF file: its first directory's descriptive tags
// (camera, date, artist, copyright, orientation, resolution) with the EXIF,
// GPS and maker's directories, as a TIFF structure of its own; empty when
// the file has none or exiv2 cannot read it.
QByteArray ExifOfTiffFile(ByteView data);
