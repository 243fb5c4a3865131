// SPDX-License-Identifier: MIT
#include "platform/FileNames.h"

#include <QFileInfo>

namespace {
// Splits and rebuilds names as plain text around the last slash, whose position is -1 when there
// is none, so that adding 1 gives an empty path and the whole text as file name; only FileExists
// asks the disk.
int lastDelimiter(const QString& name) { return int(name.lastIndexOf(QLatin1Char('/'))); }
}

QString ExtractFileExt(const QString& name)
{
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // A dot before the last slash belongs to a directory: "a.b/c" has no extension.
    if (dot < 0 || dot < lastDelimiter(name))
        return QString();
    return name.mid(dot);
}

QString ExtractFilePath(const QString& name) { return name.left(lastDelimiter(name) + 1); }

QString ExtractFileName(const QString& name) { return name.mid(lastDelimiter(name) + 1); }

QString ChangeFileExt(const QString& name, const QString& ext)
{
    const QString current = ExtractFileExt(name);
    return name.left(name.size() - current.size()) + ext;
}

QString IncludeTrailingPathDelimiter(const QString& dir)
{
    // An empty dir becomes "/".
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

bool FileExists(const QString& name)
{
    const QFileInfo info(name);
    return info.exists() && !info.isDir();
}

QString Trim(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}
