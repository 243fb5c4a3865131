// SPDX-License-Identifier: MIT
// The colour profile and metadata blocks of JPEG, PNG, TIFF and Photoshop files, found by
// walking the file's own structure (markers, chunks) without decoding
// anything. Never throws: a block that is damaged, out of order or too large
// is left out and the rest is kept.
#pragma once

#include "platform/PhotoInfo.h"
#include "platform/codecs/Codec.h"

// APP1 "Exif", APP1 XMP, APP2 ICC_PROFILE chunks (joined in sequence order;
// a missing, repeated or miscounted chunk drops the profile), APP13 Photoshop.
PhotoInfo ReadJpegPhoto(ByteView data);
// iCCP (inflated), eXIf, iTXt "XML:com.adobe.xmp".
PhotoInfo ReadPngPhoto(ByteView data);

// The ICC profile (tag 34675) of a TIFF file's first page.
PhotoInfo ReadTiffPhoto(ByteView data);
// The ICC profile (image resource 1039) of a Photoshop file.
PhotoInfo ReadPsdPhoto(ByteView data);

// The orientation tag (0x0112) of IFD0 in an EXIF block, 1 to 8; 1 when the
// block has none or is damaged.
int ExifOrientation(const QByteArray& exif);

// A profile is kept only when it is an RGB profile whose header states its
// own size and the bytes are all there (never more than kMaxMetadataBytes).
bool IccPlausible(const QByteArray& icc);

// Larger metadata blocks (a runaway XMP packet) are dropped when read.
constexpr qsizetype kMaxMetadataBytes = 4 << 20;
