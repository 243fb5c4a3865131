// SPDX-License-Identifier: MIT
// Feedback for work the user waits on: the busy cursor and a line in the
// status line, both shown before the work starts, so the window never sits
// still and silent. Work that takes long (saving a large picture) runs in a
// worker thread while the window goes on repainting and the status line
// counts the seconds; the user's input waits until it is done.
#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QString>

class TLabel;

// Pictures from this many pixels get the feedback for every command.
constexpr long long kBusyPixels = 4'000'000;

class BusyFeedback {
public:
    // Shows the busy cursor and "what…" in status (which may be null) at
    // once; active false shows nothing (work too small to be felt).
    BusyFeedback(TLabel* status, const QString& what, bool active = true);
    ~BusyFeedback();
    BusyFeedback(const BusyFeedback&) = delete;
    BusyFeedback& operator=(const BusyFeedback&) = delete;

    // Runs work in a worker thread, the window repainting meanwhile and
    // the status line giving the time taken so far; rethrows what the work
    // threw. The work must not touch widgets.
    void RunAside(const std::function<void()>& work);

private:
    void showLine(const QString& line);

    TLabel* status_;
    QString what_;
    bool active_;
    QString before_;
    QElapsedTimer clock_;
};
