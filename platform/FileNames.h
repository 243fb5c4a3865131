// SPDX-License-Identifier: MIT
// File-name helpers with "/" as the path delimiter.
#pragma once

#include <QString>

// The extension with its dot ("" when there is none): the text from the
// last "." that comes after the last path delimiter.
QString ExtractFileExt(const QString& name);
// The directory part, ending in "/" ("" when there is none).
QString ExtractFilePath(const QString& name);
QString ExtractFileName(const QString& name);
QString ChangeFileExt(const QString& name, const QString& ext);
QString IncludeTrailingPathDelimiter(const QString& dir);
// True for an existing file that is not a directory.
bool FileExists(const QString& name);
// Removes leading and trailing blanks and control characters.
QString Trim(const QString& text);
