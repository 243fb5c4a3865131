// SPDX-License-Identifier: MIT
// TClipNote: reports every change of the system clipboard through
// OnClipboardChange while Active is set.
#pragma once

#include <functional>

#include <QObject>

class TClipNote : public QObject {
public:
    explicit TClipNote(QObject* owner = nullptr);

    bool Active() const { return active_; }
    void SetActive(bool value) { active_ = value; }

    std::function<void(QObject* sender)> OnClipboardChange;

private:
    bool active_ = false;
};
