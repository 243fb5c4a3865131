#include "SettingsFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/FileNames.h"

SettingsFiles ChooseSettingsFiles(const SettingsPlaces& places)
{
    if (places.besideWritable)
        return {places.beside, places.beside};
    const bool fromBeside = !places.userExists && places.besideReadable;
    return {fromBeside ? places.beside : places.user, places.user};
}

SettingsFiles LocateSettingsFiles()
{
    const QString beside = ChangeFileExt(QCoreApplication::applicationFilePath(), QStringLiteral(".dat"));
    const QFileInfo info(beside);
    // An installed program's folder is not the user's to write, even when
    // the file system would allow it (as it does for root).
    const bool installed = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath() ==
                           QFileInfo(QStringLiteral(MERVANE_INSTALLED_BINDIR)).canonicalFilePath();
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
