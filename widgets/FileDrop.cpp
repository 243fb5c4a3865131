// SPDX-License-Identifier: MIT
#include "FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// URLs that are not local are skipped, so two files dragged with a web link give two paths; null
// or URL-free data gives an empty list.
QStringList localFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

TFileDrop::TFileDrop(QObject* owner) : QObject(owner) {}

TFileDrop::~TFileDrop() { release(); }

void TFileDrop::SetEnableDrop(bool value)
{
    if (!dropControl_)
        return;
    enableDrop_ = value;
    if (hooked_)
        hooked_->setAcceptDrops(value);
}

void TFileDrop::SetDropControl(QWidget* control)
{
    if (control == dropControl_)
        return;
    // Must run before dropControl_ changes, since release() tests it to decide whether to turn
    // dropping off on the old control.
    release();
    dropControl_ = control;
    if (!control)
        return;
    // Set before SetEnableDrop(), which reaches the widget through hooked_.
    hooked_ = control;
    control->installEventFilter(this);
    SetEnableDrop(true);
}

void TFileDrop::release()
{
    // Both pointers are QPointers and turn null when the widget is destroyed, hence the checks.
    if (hooked_)
        hooked_->removeEventFilter(this);
    if (dropControl_) {
        enableDrop_ = false;
        if (hooked_)
            hooked_->setAcceptDrops(false);
    }
    hooked_ = nullptr;
}

bool TFileDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != hooked_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!enableDrop_ || localFiles(e->mimeData()).isEmpty())
            return false;
        // Without accepting the enter and move events, Qt would deliver no drop.
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(e->mimeData());
        if (!enableDrop_ || files.isEmpty())
            return false;
        e->acceptProposedAction();
        // Stored before OnDrop runs, so the handler can read Files() and FileCount(); a refused
        // drop leaves the previous list.
        files_ = files;
        fileCount_ = int(files.size());
        if (OnDrop)
            OnDrop(this);
        return true;
    }
    default:
        return false;
    }
}
