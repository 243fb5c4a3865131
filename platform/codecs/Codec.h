// SPDX-License-Identifier: MIT
// What every reader shares with the format registry: the bytes it reads, the
// signature the registry calls it by, the rule for damaged files and the
// wording of its errors. The registry (platform/PictureFormats.h) builds on
// this header; no reader needs the registry.
//
// Damaged files. What a reader does with a picture that is cut short, or
// damaged part-way through its pixel data, depends on who decodes it:
//
// - The readers written here (BMP and its icons, TGA, PCX, Netpbm, SGI,
//   Alias/Wavefront, Autodesk, Dr. Halo, Paint Shop Pro, Photoshop, Photo
//   CD, TIFF, EPS) refuse such a file: pixel data that ends early, or an
//   offset that points outside the file, raises an error worded by
//   DamagedFileText and no half-decoded picture is handed out. Two
//   tolerated shortfalls are not damage: a run-length BMP stream that ends
//   without its end-of-bitmap mark leaves the pixels it did not reach at
//   index 0 (black at 24 bits), and an icon whose AND mask is short leaves
//   the rows without a mask opaque; Damaged() stays unset for both.
// - GIF (giflib) keeps the picture when its image data simply runs out: the
//   rows decoded so far are kept, the rest show the screen fill (the
//   transparent index, else index 0), and TGraphic::Damaged() is set. Image
//   data that giflib finds corrupt is an error ("GIF error: ...").
// - JPEG (libjpeg) keeps the picture when the library completes the decode
//   with warnings (corrupt data, a file that ends early): the missing part is
//   what the library fills in, rows the library never wrote are mid-grey
//   (0x80), and TGraphic::Damaged() is set. The library's fatal errors are
//   errors ("JPEG error: ...").
// - PNG (libpng) refuses a file cut short: a chunk that runs past the end is
//   an error worded by DamagedFileText, and so is anything libpng reports
//   as fatal (with libpng's text).
// - The metafile players (WMF, EMF) refuse a header or record that runs past
//   the end of the file ("The ... metafile is truncated").
//
// In every reader data left over after the last pixel is ignored.
#pragma once

#include <memory>

#include <QCoreApplication>
#include <QString>

#include "platform/ByteView.h"
#include "platform/Graphic.h"
#include "platform/Types.h"

// A reader: the whole file in memory and its name (for readers that look at
// the extension). Returns a graphic or throws an Exception with a clear text.
using GraphicLoader = std::unique_ptr<TGraphic> (*)(ByteView data, const QString& fileName);

// The one wording of a damaged file: "Damaged <kind> file: <what>", or
// "Damaged or truncated <kind> file" when the reader does not say what.
// A what marked by QT_TRANSLATE_NOOP("Codec", ...) is translated.
inline QString DamagedFileText(const char* kind, const char* what = nullptr)
{
    if (!what)
        return QCoreApplication::translate("Codec", "Damaged or truncated %1 file").arg(QLatin1String(kind));
    return QCoreApplication::translate("Codec", "Damaged %1 file: %2")
        .arg(QLatin1String(kind), QCoreApplication::translate("Codec", what));
}

// Raises DamagedFileText(kind, what).
[[noreturn]] inline void Damaged(const char* kind, const char* what) { throw Exception(DamagedFileText(kind, what)); }

// "Unsupported <kind> file: <what>", for a valid file using a feature the reader lacks.
[[noreturn]] inline void Unsupported(const char* kind, const QString& what)
{
    throw Exception(QCoreApplication::translate("Codec", "Unsupported %1 file: %2").arg(QLatin1String(kind), what));
}
