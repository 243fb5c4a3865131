// SPDX-License-Identifier: MIT
#include "FullPictureLoad.h"

#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/PictureFormats.h"

// Runs each picture read in its own thread and passes the outcome back through a shared job
// guarded by the job's mutex. Start makes a job current and gives the worker a reference of its
// own; the worker stores the picture or the exception, sets done, wakes the waiters and queues the
// finish call. A null receiver marks a job whose result nobody wants. Threads stay listed until
// reap joins them.
struct FullPictureLoad::Job {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::unique_ptr<TGraphic> graphic;
    std::exception_ptr failure;
    // Where the end is announced; cleared when the load is discarded.
    QObject* receiver = nullptr;
};

FullPictureLoad::FullPictureLoad(QObject* receiver, std::function<void()> finished, PictureFileReader read)
    : receiver_(receiver), finished_(std::move(finished)),
      read_(read ? std::move(read) : PictureFileReader(LoadGraphic))
{
}

FullPictureLoad::~FullPictureLoad()
{
    // Discarding first clears the receiver, so a worker that ends during the join queues no call
    // into this object.
    Discard();
    reap(true);
}

void FullPictureLoad::Start(const QString& fileName, FileContents contents)
{
    Discard();
    // Joins just the threads whose job is done, so a new load does not wait for an older read.
    reap(false);
    auto job = std::make_shared<Job>();
    job->receiver = receiver_;
    job_ = job;
    workers_.push_back({job, std::thread([this, job, fileName, contents = std::move(contents), read = read_] {
                            std::unique_ptr<TGraphic> graphic;
                            std::exception_ptr failure;
                            try {
                                graphic = read(contents.View(), fileName);
                            } catch (...) {
                                // An exception leaving a thread's function would end the program;
                                // Take rethrows it on the caller's thread instead.
                                failure = std::current_exception();
                            }
                            // Held until the call is queued, so Discard cannot clear the receiver
                            // between the test and its use.
                            const std::lock_guard<std::mutex> lock(job->mutex);
                            // A discarded load's picture goes at once.
                            if (job->receiver) {
                                job->graphic = std::move(graphic);
                                job->failure = failure;
                            }
                            job->done = true;
                            job->ended.notify_all();
                            // Still wanted: tell the owner on its own thread.
                            if (job->receiver)
                                QMetaObject::invokeMethod(
                                    job->receiver,
                                    [this, job] {
                                        // By the time the queued call runs, the load may have been
                                        // taken or replaced.
                                        if (job_ == job)
                                            finished_();
                                    },
                                    Qt::QueuedConnection);
                        })});
}

std::function<void()> FullPictureLoad::Waiter() const
{
    // The captured pointer keeps the job alive if job_ changes during the wait.
    return [job = job_] {
        if (!job)
            return;
        std::unique_lock<std::mutex> lock(job->mutex);
        job->ended.wait(lock, [&] { return job->done; });
    };
}

std::unique_ptr<TGraphic> FullPictureLoad::Take()
{
    if (!job_)
        return nullptr;
    Waiter()();
    // Emptied before the rethrow below, so a failed load is no longer pending either.
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    const std::lock_guard<std::mutex> lock(job->mutex);
    job->receiver = nullptr;
    if (job->failure)
        std::rethrow_exception(job->failure);
    return std::move(job->graphic);
}

void FullPictureLoad::Discard()
{
    if (!job_)
        return;
    {
        const std::lock_guard<std::mutex> lock(job_->mutex);
        job_->receiver = nullptr;
        // Its picture goes as soon as it is made or now.
        job_->graphic.reset();
    }
    job_.reset();
}

void FullPictureLoad::reap(bool all)
{
    for (auto it = workers_.begin(); it != workers_.end();) {
        bool done = all;
        if (!done) {
            const std::lock_guard<std::mutex> lock(it->job->mutex);
            done = it->job->done;
        }
        if (done) {
            // Destroying a thread that is still joinable would end the program, so the join comes
            // before the erase.
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}
