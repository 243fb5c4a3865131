// SPDX-License-Identifier: MIT
// The pictures of a folder in the order a file manager shows them: by
// name, numbers by their value ("photo 9" before "photo 10"), letters
// without regard to case. Only files whose extension a reader takes.
#pragma once

#include <QString>
#include <QStringList>

// The readable pictures' names (without folder) in that order.
QStringList SortPictureNames(QStringList names);

// The picture `step` places after (negative: before) `file` in its folder;
// empty when there is none that far. The file itself need not exist or be
// readable: its name still says where it stands.
QString NeighbourPicture(const QString& file, int step);
