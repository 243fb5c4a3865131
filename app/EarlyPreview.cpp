// SPDX-License-Identifier: MIT
#include "EarlyPreview.h"

#include <QFileInfo>
#include <QThread>

#include "platform/FileNames.h"

namespace {
EarlyPreview* current = nullptr;
}

EarlyPreview::EarlyPreview(const QString& fileName)
{
    const PictureFormat* format = FindPictureFormat(ExtractFileExt(fileName).mid(1));
    if (fileName.isEmpty() || !format || format->load != LoadJpeg)
        return;
    fileName_ = QFileInfo(fileName).absoluteFilePath();
    // Qt takes the first thread that uses it for the main one: this one,
    // before the worker's file access.
    QThread::currentThread();
    result_ = std::async(std::launch::async, [name = fileName_] {
        Result r;
        try {
            r.contents = ReadWholeFile(name);
            r.preview = DecodeJpegPreview(r.contents.View(), kDesignedView.width(), kDesignedView.height());
            r.ok = true;
        } catch (...) {
            // The open reads again and says what is wrong.
        }
        return r;
    });
    current = this;
}

EarlyPreview::~EarlyPreview()
{
    Drop();
    if (current == this)
        current = nullptr;
}

bool EarlyPreview::Take(const QString& fileName, QSize view, long long minPixels, FileContents& contents,
                        JpegPreview& preview)
{
    if (!current || !current->result_.valid())
        return false;
    Result r = current->result_.get();
    if (!r.ok || view != kDesignedView || QFileInfo(fileName).absoluteFilePath() != current->fileName_)
        return false;
    contents = std::move(r.contents);
    preview = std::move(r.preview);
    // What DecodeJpegPreview leaves out below minPixels.
    if ((long long)preview.width * preview.height < minPixels)
        preview.bitmap = TBitmap();
    return true;
}

void EarlyPreview::Drop()
{
    if (result_.valid())
        result_.get();
}
