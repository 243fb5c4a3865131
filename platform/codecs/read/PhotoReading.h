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

// The ICC profile (tag 34675), XMP (700), IPTC (33723) and EXIF (IFD0's
// descriptive tags with the EXIF and GPS directories) of a TIFF file's first page.
PhotoInfo ReadTiffPhoto(ByteView data);
// The ICC profile, EXIF, XMP and IPTC (image resources 1039, 1058, 1060,
// 1028) of a Photoshop file.
PhotoInfo ReadPsdPhoto(ByteView data);

// The "Exif" and "xml " boxes of a JPEG XL container (a bare codestream has
// none; Brotli-compressed boxes are left out).
PhotoInfo ReadJxlPhoto(ByteView data);

// The TIFF structure of an EXIF block as the photo formats store it: from
// its "II*\0" or "MM\0*" header, after an "Exif\0\0" prefix or the 32-bit
// offset of HEIF, AVIF and JPEG XL. Empty when none is found or the block
// is larger than kMaxMetadataBytes.
QByteArray ExifTiffStructure(const QByteArray& block);
// IPTC-IIM records as one Photoshop resource (1028), the form PhotoInfo
// keeps them in; empty for no records.
QByteArray PhotoshopIptcResource(const QByteArray& records);
// A metadata block no larger than kMaxMetadataBytes; empty otherwise.
QByteArray LimitedMetadata(QByteArray block);

// The orientation tag (0x0112) of IFD0 in an EXIF block, 1 to 8; 1 when the
// block has none or is damaged.
int ExifOrientation(const QByteArray& exif);

// A profile is kept only when its header states its own size and the bytes
// are all there (never more than kMaxMetadataBytes); what it describes is
// for the reader to settle (SettleDecodedColour).
bool IccPlausible(const QByteArray& icc);

// Larger metadata blocks (a runaway XMP packet) are dropped when read.
constexpr qsizetype kMaxMetadataBytes = 4 << 20;
