// SPDX-License-Identifier: MIT
// TIFF pictures (tif, tiff), TIFF fax files (fax) and, through DecodeTiff,
// the TIFF previews of EPS files. Only the first page is read.
#pragma once

#include "platform/Bitmap.h"
#include "platform/codecs/Codec.h"

// The bitmap follows the file: pf1bit for bilevel pages, pf1bit/pf4bit/pf8bit
// with the colour map for palette pages, pf8bit grey, pf24bit for colour,
// pf32bit (straight alpha) when the page carries alpha.
std::unique_ptr<TGraphic> LoadTiff(ByteView data, const QString& fileName);

// Fax files are read when they are TIFF files; raw fax streams are refused.
std::unique_ptr<TGraphic> LoadFax(ByteView data, const QString& fileName);

// The first page of a TIFF file held in memory. Throws Exception. With the
// file's profile given, grey and CMYK pages are brought into sRGB through it
// and it is cleared unless it is an RGB profile (SettleDecodedColour).
TBitmap DecodeTiff(ByteView data, QByteArray* icc = nullptr);
