// SPDX-License-Identifier: MIT
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Loads the best file for the locale and hands it to the application, which
// keeps it for the program's life.
void install(const QLocale& locale, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void InstallTranslations(const QLocale& locale)
{
    // The texts are written in English: nothing to look up.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return;
    // Qt's own texts (the file and font dialogs' buttons, say) come with
    // the optional qt6-translations-l10n package.
    install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Installed last, so it is asked first.
    install(locale, QStringLiteral("mervane"), QStringLiteral(":/translations"));
}
