// SPDX-License-Identifier: MIT
// What a photo carries besides its pixels: the colour profile and the
// metadata blocks as they were read. QByteArray shares its bytes, so a copy
// (the document's, the undo snapshot's, a worker's) costs nothing; nothing
// edits a PhotoInfo in place.
#pragma once

#include <QByteArray>

struct PhotoInfo {
    QByteArray icc;  // the ICC profile, whole
    QByteArray exif; // the TIFF structure of the EXIF block (from "II*\0" or "MM\0*")
    QByteArray xmp;  // the XMP packet
    QByteArray iptc; // the Photoshop resource block (JPEG APP13) that holds the IPTC records
    QByteArray comment; // a JPEG's comment (COM), as written
    // A JPEG's JFIF pixel density: unit 0 (aspect ratio only), 1 (per inch)
    // or 2 (per centimetre); 0 x 0 when the file gives none.
    struct Density {
        int unit = 0;
        int x = 0, y = 0;
    } density;

    bool Empty() const
    {
        return icc.isEmpty() && exif.isEmpty() && xmp.isEmpty() && iptc.isEmpty() && comment.isEmpty() && density.x == 0;
    }
};

// What a save keeps of the metadata. The profile is kept by all three.
enum class MetadataPolicy {
    Keep,        // EXIF, XMP and IPTC without the location
    KeepLocation, // everything, the location too
    Strip,       // no EXIF, XMP, IPTC or comment (the density stays)
};

// The quality every lossy writer uses when none is given.
constexpr int kDefaultQuality = 80;

// How a picture is saved: the photo it came from (none for a pasted
// picture), what of its metadata is kept, and the quality of the lossy types.
struct SaveOptions {
    PhotoInfo photo;
    MetadataPolicy metadata = MetadataPolicy::Keep;
    int quality = kDefaultQuality; // 1 to 100, for JPEG, WebP and AVIF
};
