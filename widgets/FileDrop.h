// SPDX-License-Identifier: MIT
// TFileDrop: lets a control receive files dropped from the file manager
// and reports each drop through OnDrop with the list of local paths. It
// hooks the control with an event filter that consumes the drag-and-drop
// events of local files and passes every other event on unchanged.
#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class TFileDrop : public QObject {
public:
    explicit TFileDrop(QObject* owner = nullptr);
    ~TFileDrop() override;

    const QStringList& Files() const { return files_; }
    int FileCount() const { return fileCount_; }

    bool EnableDrop() const { return enableDrop_; }
    // Does nothing while there is no drop control.
    void SetEnableDrop(bool value);

    QWidget* DropControl() const { return dropControl_; }
    // Hooks the control and turns dropping on; null releases the current one.
    void SetDropControl(QWidget* control);

    std::function<void(QObject* sender)> OnDrop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    QStringList files_;
    int fileCount_ = 0;
    bool enableDrop_ = false;
    QPointer<QWidget> dropControl_;
    QPointer<QWidget> hooked_;
};
