// SPDX-License-Identifier: MIT
// The metadata a saved JPEG carries, prepared from the source's blocks.
// The one place that uses exiv2: a block exiv2 cannot read is left out,
// never an error.
#pragma once

#include <QByteArray>

#include "platform/PhotoInfo.h"

struct JpegMetadata {
    QByteArray exif; // TIFF structure, for an APP1 "Exif" segment
    QByteArray xmp;  // packet, for an APP1 XMP segment
    QByteArray iptc; // Photoshop resources, for an APP13 segment
};

// Largest body of one JPEG marker segment (the length field counts itself).
constexpr qsizetype kMaxSegmentBody = 65533;

// For a picture now width x height and upright: orientation 1, the pixel
// dimensions updated, the thumbnail dropped and, unless the policy keeps
// it, every location field (the EXIF GPS directory, XMP exif:GPS*) removed.
// Strip gives nothing. A block that no longer fits its segment is left out.
JpegMetadata MetadataForJpeg(const PhotoInfo& photo, int width, int height, MetadataPolicy policy);
