// SPDX-License-Identifier: MIT
#include "ClipNote.h"

#include <QClipboard>
#include <QGuiApplication>

// Connects to the clipboard once; each signal checks active_ and the callback, so toggling needs
// no reconnection.
TClipNote::TClipNote(QObject* owner) : QObject(owner)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (active_ && OnClipboardChange)
            OnClipboardChange(this);
    });
}
