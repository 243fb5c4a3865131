// SPDX-License-Identifier: MIT
// The writer of each picture family. Each writes the whole file into an
// OutputFile and throws an Exception with a clear text when it cannot;
// none of them changes the bitmap or copies it more than once.
#pragma once

#include <vector>

#include <QRgb>
#include <QString>

#include "platform/PhotoInfo.h"

class OutputFile;
class TBitmap;

// Windows bitmap in the bitmap's own pixel format, with its palette.
void WriteBmp(const TBitmap& bitmap, OutputFile& out);
// Baseline colour JPEG at the options' quality, with the photo's profile
// (APP2) and its metadata as the policy keeps it (ExifEdit.h).
void WriteJpegPhoto(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options);
// One marker segment: its marker (0xE1 for APP1, ...) and its body after
// the length field.
struct JpegSegment {
    int marker;
    QByteArray body;
};
// The segments a JPEG of the photo, now width x height and upright, carries
// after its JFIF header: EXIF, XMP and IPTC as the policy keeps them
// (ExifEdit.h), then the colour profile in numbered APP2 chunks.
std::vector<JpegSegment> JpegPhotoSegments(const PhotoInfo& photo, int width, int height, MetadataPolicy policy);
// Palette PNG of the same depth for 1, 4 and 8 bits per pixel, 8-bit RGB
// otherwise; a tRNS entry for the transparent colour of a transparent bitmap.
void WritePng(const TBitmap& bitmap, OutputFile& out);
// The same with the photo's profile in an iCCP chunk.
void WritePngPhoto(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options);
// The iCCP chunk of a profile (none for no profile).
void WritePngProfileChunk(OutputFile& out, const QByteArray& icc);
// GIF with the bitmap's own palette for 1, 4 and 8 bits per pixel; other
// formats are reduced to a 256-colour palette (GifPalette).
void WriteGif(const TBitmap& bitmap, OutputFile& out);
// The 256 colours a GIF of a 24-bit picture gets: the 20 static system
// colours at 0-9 and 246-255, the picture's own 236 in between.
std::vector<QRgb> GifPalette(const TBitmap& rgb24);
// Enhanced metafile that draws the bitmap at the origin, referenced to the screen.
void WriteEmf(const TBitmap& bitmap, OutputFile& out);

// The reference device of the metafiles we write: the primary screen, or a
// 96 dpi 1920 x 1080 screen when no screen exists.
struct ScreenReference {
    int widthPixels, heightPixels;
    int widthMillimetres, heightMillimetres;
};
ScreenReference MetafileReferenceScreen();
