// SPDX-License-Identifier: MIT
// Stopping cleanly when told to (SIGTERM from a scheduler's time limit or
// cancel, SIGINT from the terminal), and cleaning up after a run that was
// killed outright.
#pragma once

#include <QDateTime>
#include <QString>

// Blocks SIGTERM, SIGINT and SIGHUP in this thread and every thread it
// starts later, and starts a thread that waits for them: on one, the
// temporary files of every picture being written are removed and the
// process exits with 128 + the signal's number. Call before any thread is
// started.
void StopCleanlyOnSignals();

// Removes the temporary files a killed run left in folder: hidden files of
// OutputFile's form, for one of the picture types written, made before
// `before` and held open by no process (a run still writing holds its own).
void RemoveStaleTemporaries(const QString& folder, const QDateTime& before);
