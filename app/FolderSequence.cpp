// SPDX-License-Identifier: MIT
#include "FolderSequence.h"

#include <algorithm>

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include "platform/FileNames.h"
#include "platform/PictureFormats.h"

namespace {

// The user's language; the C locale compares plain codes, so English stands in.
QLocale collationLocale()
{
    const QLocale user;
    return user.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : user;
}

// Names equal to the collator (case only) keep a fixed order.
struct NameOrder {
    QCollator collator{collationLocale()};
    NameOrder()
    {
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    bool operator()(const QString& a, const QString& b) const
    {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    }
};

bool readable(const QString& name) { return FindPictureFormat(ExtractFileExt(name).mid(1)) != nullptr; }

} // namespace

QStringList SortPictureNames(QStringList names)
{
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return !readable(n); }), names.end());
    std::sort(names.begin(), names.end(), NameOrder());
    return names;
}

QString NeighbourPicture(const QString& file, int step)
{
    if (file.isEmpty() || step == 0)
        return QString();
    const QFileInfo info(file);
    const QDir folder = info.absoluteDir();
    const QStringList names = SortPictureNames(folder.entryList(QDir::Files | QDir::Readable | QDir::Hidden));
    const QString own = info.fileName();
    // Where the file stands, or would stand when it is gone or not listed.
    const auto at = std::lower_bound(names.begin(), names.end(), own, NameOrder());
    const bool listed = at != names.end() && *at == own;
    qsizetype index = at - names.begin();
    if (step > 0)
        index += listed ? step : step - 1;
    else
        index += step;
    if (index < 0 || index >= names.size())
        return QString();
    return folder.filePath(names[index]);
}
