// SPDX-License-Identifier: MIT
// Where the settings are read from and written to.
//
// The file beside the program is used for both whenever the program may
// write there and is not installed. An installed program's folder is not
// the user's to write, even when the file system allows it (as it does for
// root): then the choices
// go to the user's configuration folder, and they are read from there once
// written, before that from the file beside the program (an
// administrator's defaults, read-only).
#pragma once

#include <QString>

struct SettingsFiles {
    QString read;
    QString write;
    bool empty() const { return read.isEmpty() && write.isEmpty(); }
};

struct SettingsPlaces {
    QString beside;        // the file beside the program
    bool besideWritable;   // it can be written, or created
    bool besideReadable;   // it exists and can be read
    QString user;          // the file in the user's configuration folder
    bool userExists;
};

SettingsFiles ChooseSettingsFiles(const SettingsPlaces& places);

// Whether a program in this folder is an installed one, decided from where
// it is rather than from where the build meant to put it: a folder under a
// system prefix (/usr, /opt, /bin, /sbin), or the bin folder of an
// installation elsewhere, whose prefix holds Mervane's desktop entry.
bool IsInstalledProgramFolder(const QString& folder);

// The choice for this program on this machine (creates the configuration
// folder when it is needed).
SettingsFiles LocateSettingsFiles();
