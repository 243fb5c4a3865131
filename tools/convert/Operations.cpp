#include "Operations.h"

bool ParseOperation(const QStringList&, int&, std::vector<Operation>&) { return false; }

QString OperationsHelp() { return QString(); }
