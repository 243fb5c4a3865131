// SPDX-License-Identifier: MIT
#include "SettingsFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/FileNames.h"

// Picks the file the settings are read from and the one they are written to. LocateSettingsFiles
// gathers the facts from the disk, with IsInstalledProgramFolder judging the program's folder, and
// hands them here, where the choice is made from those facts alone.
SettingsFiles ChooseSettingsFiles(const SettingsPlaces& places)
{
    if (places.besideWritable)
        return {places.beside, places.beside};
    // The user's own file wins once it exists. With neither file there, the user's path is
    // returned for reading too.
    const bool fromBeside = !places.userExists && places.besideReadable;
    return {fromBeside ? places.beside : places.user, places.user};
}

bool IsInstalledProgramFolder(const QString& folder)
{
    // Symbolic links are resolved first, so a link to an installed folder counts as installed. A
    // folder that does not exist gives an empty path.
    const QString dir = QFileInfo(folder).canonicalFilePath();
    if (dir.isEmpty())
        return false;
    for (const char* prefix : {"/usr", "/opt", "/bin", "/sbin"}) {
        const QString p = QString::fromLatin1(prefix);
        // The added slash keeps /opt from matching /optional.
        if (dir == p || dir.startsWith(p + QLatin1Char('/')))
            return true;
    }
    // Any other prefix: the install rules put the desktop entry in
    // share/applications beside bin/; a build folder has none.
    return QFileInfo(dir).fileName() == QLatin1String("bin") &&
           QFileInfo::exists(dir + QStringLiteral("/../share/applications/org.mervane.Mervane.desktop"));
}

SettingsFiles LocateSettingsFiles()
{
    const QString beside = ChangeFileExt(QCoreApplication::applicationFilePath(), QStringLiteral(".dat"));
    const QFileInfo info(beside);
    const bool installed = IsInstalledProgramFolder(QCoreApplication::applicationDirPath());
    const bool writable = info.exists() ? info.isWritable() : QFileInfo(info.absolutePath()).isWritable();
    SettingsPlaces places{beside, writable && !installed, info.isFile() && info.isReadable(), QString(), false};
    if (!places.besideWritable) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(dir);
        places.user = dir + QLatin1Char('/') + info.fileName();
        places.userExists = QFileInfo::exists(places.user);
    }
    return ChooseSettingsFiles(places);
}
