// SPDX-License-Identifier: MIT
// The whole picture read in a worker thread while the window shows a quick
// preview of it. One load is current at a time; starting another or
// discarding it makes the earlier result worthless: it is dropped when its
// worker ends, and its finish is never announced. The owner's destruction
// waits for the workers still running.
#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>

#include "platform/Graphic.h"
#include "platform/PictureFormats.h"

// How the whole picture is made from the file's bytes: LoadGraphic unless a
// test says.
using PictureFileReader = std::function<std::unique_ptr<TGraphic>(ByteView data, const QString& fileName)>;

class FullPictureLoad {
public:
    // finished runs on receiver's thread once the current load has ended
    // (read or failed), unless it was discarded or taken first.
    FullPictureLoad(QObject* receiver, std::function<void()> finished, PictureFileReader read = {});
    ~FullPictureLoad();
    FullPictureLoad(const FullPictureLoad&) = delete;
    FullPictureLoad& operator=(const FullPictureLoad&) = delete;

    // Reads the picture from the contents of fileName (read already, for
    // the preview) as opening it does (the reader given), in a worker; any
    // current load is discarded.
    void Start(const QString& fileName, FileContents contents);
    // A load started and its result not yet taken.
    bool Pending() const { return job_ != nullptr; }
    // Waits until the current load has ended; may run on any thread.
    std::function<void()> Waiter() const;
    // The current load's picture once it has ended (waiting if need be);
    // rethrows what the read threw. No load is pending afterwards.
    std::unique_ptr<TGraphic> Take();
    void Discard();

private:
    struct Job;
    struct Worker {
        std::shared_ptr<Job> job;
        std::thread thread;
    };
    // Joins the workers that have ended.
    void reap(bool all);

    QObject* receiver_;
    std::function<void()> finished_;
    PictureFileReader read_;
    std::shared_ptr<Job> job_;
    std::vector<Worker> workers_;
};
