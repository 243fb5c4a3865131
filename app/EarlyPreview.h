// SPDX-License-Identifier: MIT
// The preview of the photo named on the command line, read and decoded in
// a worker from the first moment of the program: the window system, the
// fonts and the window's controls take about as long to set up as the
// decode, so the first paint no longer waits for both one after the other.
// One instance lives in main(); the window's open takes its result.
#pragma once

#include <future>

#include <QSize>
#include <QString>

#include "platform/PictureFormats.h"
#include "platform/codecs/read/JpegReader.h"

class EarlyPreview {
public:
    // The view's size as the window is designed (pictureView in MainWindow.cpp).
    static constexpr QSize kDesignedView{764, 448};

    // Starts the read and decode of fileName for a view of the designed
    // size when the name is a JPEG's; nothing otherwise.
    explicit EarlyPreview(const QString& fileName);
    ~EarlyPreview();
    EarlyPreview(const EarlyPreview&) = delete;
    EarlyPreview& operator=(const EarlyPreview&) = delete;

    // The early result, for the same file and view size, waiting for it if
    // need be; as DecodeJpegPreview would give it with minPixels. False
    // when there is none (not started, another file or size, taken
    // already, or the read failed: the caller then reads as usual and
    // reports the error in its own words). Any result is given up here.
    static bool Take(const QString& fileName, QSize view, long long minPixels, FileContents& contents,
                     JpegPreview& preview);

    // Frees a result that nobody took.
    void Drop();

private:
    struct Result {
        FileContents contents;
        JpegPreview preview;
        bool ok = false;
    };
    QString fileName_;
    std::future<Result> result_;
};
