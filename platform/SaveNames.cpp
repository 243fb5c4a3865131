// SPDX-License-Identifier: MIT
#include "platform/SaveNames.h"

#include <QDir>

#include "platform/FileNames.h"
#include "platform/PictureFormats.h"

namespace {

// The quick save's extensions run together (".bmp.jpg.png.gif.emf"), or every usual writable one: an
// extension is kept when it occurs in this text, so ".jpeg" becomes ".jpg"
// while a partial one such as ".jp" is kept (and then refused by the
// writer). An extension has one dot, so the order of the list does not
// change what occurs in it.
const QString& writableExtensionText(bool anyWritableType)
{
    static const QString quick = QuickSaveExtensions().join(QString());
    static const QString any = MainWritableExtensions().join(QString());
    return anyWritableType ? any : quick;
}

} // namespace

QString ExtractFileBase(const QString& name)
{
    const qsizetype last = std::max(name.lastIndexOf(QLatin1Char('.')), name.lastIndexOf(QLatin1Char('/')));
    const QString stem = last >= 0 && name[last] == QLatin1Char('.') ? name.left(last) : name;
    return ExtractFileName(stem);
}

QString NumberedFileName(const QString& source, int n, bool anyWritableType)
{
    QString ext = ExtractFileExt(source).toLower();
    if (ext.isEmpty() || !writableExtensionText(anyWritableType).contains(ext))
        ext = QStringLiteral(".jpg");
    QString dir = ExtractFilePath(source);
    if (dir.isEmpty())
        dir = QDir::currentPath();
    dir = IncludeTrailingPathDelimiter(dir);
    const QString base = ExtractFileBase(source);
    if (n == 0)
        return dir + base + ext;
    return dir + base + QLatin1Char('[') + QString::number(n) + QLatin1Char(']') + ext;
}

QString UniqueFileName(const QString& source)
{
    QString candidate = NumberedFileName(source, 0);
    for (int n = 1; FileExists(candidate); ++n)
        candidate = NumberedFileName(source, n);
    return candidate;
}
