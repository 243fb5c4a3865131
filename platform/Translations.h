// SPDX-License-Identifier: MIT
// The translation of the program's texts into the user's language.
#pragma once

#include <QLocale>

// Installs, for the language of `locale` (the user's, from LANG, LC_ALL and
// LC_MESSAGES, by default), the program's own translation, built in under
// :/translations, and Qt's for its standard dialogs when the system has it.
// Needs the application object; English needs nothing.
void InstallTranslations(const QLocale& locale = QLocale::system());
