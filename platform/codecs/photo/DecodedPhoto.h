// SPDX-License-Identifier: MIT
// What the readers of the photo formats (HEIC, AVIF, WebP, JPEG XL) give
// beside the pixels: the colour description the file carries, for whoever
// converts or keeps colours. The registry's loaders hand out the bitmap
// with the profile as its photo (AsGraphic); Decode<Format> gives both.
#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>

#include "platform/Bitmap.h"

// The coded colour description of an HEIF/AVIF file (ITU-T H.273 code
// points) for a file that gives one in place of an ICC profile.
struct CodedColour {
    uint16_t primaries = 2; // 2: unspecified
    uint16_t transfer = 2;
    uint16_t matrix = 2;
    bool fullRange = true;
};

struct DecodedPhoto {
    // pf24bit, or pf32bit with straight alpha when the file has alpha.
    TBitmap bitmap;
    // The embedded ICC profile when it describes the pixels handed out (an
    // RGB profile LittleCMS can use; SettleDecodedColour), else empty.
    QByteArray icc;
    // The EXIF block (TIFF structure) and the XMP packet, empty when none.
    QByteArray exif;
    QByteArray xmp;
    // Set when the file describes its colours by code points only.
    bool hasCodedColour = false;
    CodedColour codedColour;
};

// The bitmap as the registry hands it out, carrying the profile.
inline std::unique_ptr<TGraphic> AsGraphic(DecodedPhoto&& photo)
{
    auto bitmap = std::make_unique<TBitmap>(std::move(photo.bitmap));
    PhotoInfo info;
    info.icc = std::move(photo.icc);
    info.exif = std::move(photo.exif);
    info.xmp = std::move(photo.xmp);
    bitmap->SetPhoto(std::move(info));
    return bitmap;
}
