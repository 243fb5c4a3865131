// SPDX-License-Identifier: MIT
// Names for saving: the base name of a file, and the numbered names the
// quick save tries beside its source file.
#pragma once

#include <QString>

// The last component of name without its extension: everything from the
// last "." is dropped when no "/" follows it. "/" is the only path
// delimiter; file names here have no drive letter, so a ":" is an ordinary
// character.
QString ExtractFileBase(const QString& name);

// Candidate n of the quick save for a source file: dir + base + ext for
// n = 0, dir + base + "[n]" + ext after that. ext is the source's extension
// in lower case when it occurs in the quick save's extensions run together
// (QuickSaveExtensions: ".bmp.jpg.png.gif.emf"; with anyWritableType all of
// MainWritableExtensions), else ".jpg" (also when there is none). A source without a folder part lies in the current
// folder, so its candidates start with the current folder's path.
QString NumberedFileName(const QString& source, int n, bool anyWritableType = false);

// The first candidate that is not an existing file (a folder of that name
// does not count). Nothing is reserved: the quick save itself creates its
// file without ever replacing one.
QString UniqueFileName(const QString& source);
