// SPDX-License-Identifier: MIT
// Fuzz target for the settings file: the input is written as the file, every
// key the window reads is read, one key is written and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

#include <QFile>
#include <QStringList>

#include "platform/IniFile.h"
#include "platform/Types.h"

namespace {

// Being volatile, it takes a store the compiler may not drop, so the reads summed into it cannot
// be optimised away as unused.
volatile int sink;

// The process id keeps fuzz processes running side by side from overwriting each other's file. An
// unset and an empty TMPDIR both give /tmp.
QString scratchFile()
{
    const QByteArray dir = qgetenv("TMPDIR");
    return QString::fromLocal8Bit(dir.isEmpty() ? QByteArray("/tmp") : dir) +
           QStringLiteral("/mervane-fuzz-settings-%1.dat").arg(qint64(getpid()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const QString path = scratchFile();
    static const QStringList keys = {
        QStringLiteral("Text"),  QStringLiteral("Mark"),   QStringLiteral("Name"),   QStringLiteral("CharSet"),
        QStringLiteral("Color"), QStringLiteral("Size"),   QStringLiteral("Style"),  QStringLiteral("FColor"),
        QStringLiteral("BColor"), QStringLiteral("Transp"), QStringLiteral("Border_Width"), QStringLiteral("Resize")};
    {
        // The block ends before IniFile is built, because closing the QFile is what flushes its
        // buffered bytes to disk.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    IniFile ini(path);
    int sum = 0;
    // These reads stand outside the try, so an Exception thrown by one of them is a finding.
    for (const QString& key : keys)
        sum += ini.ReadString(QStringLiteral("X"), key, QString()).size() + ini.ReadInteger(QStringLiteral("X"), key, 0);
    // Refusing to tidy or write is allowed here; accepting 640 and then reading back another
    // number is not.
    try {
        ini.Tidy();
        ini.WriteInteger(QStringLiteral("X"), QStringLiteral("Resize"), 640);
        if (ini.ReadInteger(QStringLiteral("X"), QStringLiteral("Resize"), 0) != 640)
            abort();
    } catch (const Exception&) {
    }
    sink = sum;
    return 0;
}
