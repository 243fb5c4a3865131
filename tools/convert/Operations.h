// The picture operations of mervane-convert. Each option calls the very
// routine the window's command uses, so results are identical.
#pragma once

#include <functional>
#include <vector>

#include <QStringList>

#include "platform/Picture.h"

// One parsed operation, applied to the working picture.
using Operation = std::function<void(TPicture& picture)>;

// Parses the option at args[i] (and its values, advancing i past them).
// Returns false when args[i] is not an operation option; throws an
// Exception with a usage text for a bad value.
bool ParseOperation(const QStringList& args, int& i, std::vector<Operation>& out);

// One line per option, for --help.
QString OperationsHelp();
