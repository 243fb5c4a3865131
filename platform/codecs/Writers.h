// Writing a bitmap as a picture file, chosen by the name's extension.
#pragma once

#include <QString>

class TBitmap;

// Writes by the lower-cased extension: ".bmp", ".jpg", ".png", ".gif",
// ".emf"; no extension writes JPEG. Returns false (and writes nothing) for
// any other extension; throws an Exception when writing fails.
bool WritePictureFile(const TBitmap& bitmap, const QString& fileName);
