// SPDX-License-Identifier: MIT
#include "Stopping.h"

#include <csignal>
#include <cstdio>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/codecs/OutputFile.h"
#include "platform/PictureFormats.h"
#include "platform/Writers.h"

// Keeps picture folders free of leftover temporary files in two ways. A detached thread takes the
// stop signals with sigwait, so its clean-up runs as ordinary code and not inside a signal
// handler. For runs that ended without it, a sweep of one folder checks name, age and picture type
// before OutputFile is asked to remove an entry.
void StopCleanlyOnSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        OutputFile::AbandonAll();
        const QByteArray text =
            "\nmervane-convert: " + QCoreApplication::translate("Stopping", "stopped by signal %1").arg(signal).toUtf8() + "\n";
        if (write(STDERR_FILENO, text.constData(), std::size_t(text.size())) < 0) {
            // Nothing more to do: the process ends either way.
        }
        // _exit runs no static destructors or atexit handlers, which could pull objects from under
        // threads still working. SIGTERM, 15, gives status 143.
        _exit(128 + signal);
    }).detach();
}

void RemoveStaleTemporaries(const QString& folder, const QDateTime& before)
{
    const QStringList extensions = WritableExtensions();
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!OutputFile::IsTemporaryName(name) || entry.isSymLink() || entry.lastModified() >= before)
            continue;
        // Drops the first character and the last nine, leaving the target's name in lower case for
        // the extension test.
        const QString target = name.mid(1, name.size() - 10).toLower();
        for (const QString& ext : extensions)
            if (target.endsWith(ext)) {
                OutputFile::RemoveIfAbandoned(entry.filePath());
                break;
            }
    }
}
