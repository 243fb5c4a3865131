// SPDX-License-Identifier: MIT
// Writing a bitmap as a picture file, with the writer of the format whose
// extension the name has.
//
// Every write goes to a temporary file in the target's folder and takes
// the target's name only when it is complete: a failed write leaves no
// partial file and leaves an existing target as it was.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "platform/PhotoInfo.h"

class TBitmap;

// The writable types and their extensions are the format descriptors'
// (PictureFormats.h: WritableExtensions and the like).

// Writes by the lower-cased extension: ".bmp"; ".jpg", ".jpeg", ".jpe",
// ".jfif"; ".png"; ".gif"; ".emf"; ".webp"; ".avif"; no extension writes
// JPEG under the name as given. Any other extension throws
// UnwritableTypeMessage and writes nothing; a write that fails throws its
// own error. An existing file of that name is replaced. JPEG, PNG, WebP
// and AVIF files get the photo's colour profile (JPEG its metadata too, as
// the options keep it; JPEG, WebP and AVIF the quality); the others, which
// cannot hold a profile, get the pixels brought into sRGB.
void WritePictureFile(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options = {});

// The size in bytes of the file WritePictureFile would write under that
// name, measured by encoding and counting the bytes: no file is written.
// Throws as WritePictureFile does.
std::uint64_t EncodedPictureSize(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options = {});

// Whether WritePictureFile has a writer for the name's extension.
bool CanWritePicture(const QString& fileName);
// Writes fileName only if no file of that name exists, the test and the
// creation being one step; false, having written nothing, when it exists.
bool WritePictureFileNew(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options = {});

// Whether the writer for the name's extension takes a quality (SaveOptions::quality).
bool WriterTakesQuality(const QString& fileName);

// The error for a name no writer takes: it names the file and every type,
// with its extensions, that can be written.
QString UnwritableTypeMessage(const QString& fileName);

// The quick save: writes beside the source under the first of its numbered
// names (NumberedFileName) that is free, and returns that name. The name is
// claimed in the same step that creates the file, so nothing is ever
// overwritten, not even a file that appears while the picture is encoded; a
// name taken by anything (a folder too) is passed over. Throws
// UnwritableTypeMessage, writing nothing, when the numbered name's
// extension has no writer (a source such as "a.jp" keeps its partial
// extension). With AnyWritableType the numbered names keep any writable
// extension of the source (mervane-convert's numbered outputs), not only
// the quick save's.
enum class NumberedNames { QuickSave, AnyWritableType };
QString WritePictureFileUnique(const TBitmap& bitmap, const QString& sourceName, const SaveOptions& options = {},
                               NumberedNames names = NumberedNames::QuickSave);
