// SPDX-License-Identifier: MIT
#include "BusyFeedback.h"

#include <exception>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/ui/Label.h"

// Brackets slow work with a wait cursor and a status line. The constructor keeps the old caption
// and paints the new one; the destructor puts the old one back if the caption still begins with
// what_. In between, RunAside can move the work to a thread and turn a local event loop until it
// ends, while a 100 ms timer rewrites the line through showLine.
BusyFeedback::BusyFeedback(TLabel* status, const QString& what, bool active)
    : status_(status), what_(what), active_(active)
{
    if (!active_)
        return;
    clock_.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (status_)
        before_ = status_->Caption();
    showLine(QCoreApplication::translate("BusyFeedback", "%1…").arg(what_));
}

BusyFeedback::~BusyFeedback()
{
    if (!active_)
        return;
    QApplication::restoreOverrideCursor();
    // A message the work left (an error, "Saved ...") stays; ours goes.
    if (status_ && status_->Caption().startsWith(what_))
        status_->SetCaption(before_);
}

void BusyFeedback::showLine(const QString& line)
{
    if (!status_)
        return;
    status_->SetCaption(line);
    // Painted now: the work that follows may hold the event loop.
    status_->repaint();
}

void BusyFeedback::RunAside(const std::function<void()>& work)
{
    std::exception_ptr failure;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (active_)
            showLine(QCoreApplication::translate("BusyFeedback", "%1… %2 s").arg(what_).arg(double(clock_.elapsed()) / 1000.0, 0, 'f', 1));
    });
    tick.start(100);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so work that ends before exec starts still stops the loop: the quit waits as an
        // event until the loop runs.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
