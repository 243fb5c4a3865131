// SPDX-License-Identifier: MIT
// TMovingImage: an image control the user drags with the mouse, carrying
// the name of the file its picture came from. A change of its picture
// neither resizes nor repaints it; with AutoSize it takes the picture's
// size whenever its bounds are set (at every drag step).
#pragma once

#include <functional>

#include "DragState.h"
#include "platform/ui/Image.h"

class TMovingImage : public TImage {
public:
    explicit TMovingImage(QWidget* parent = nullptr);

    bool Moveable() const { return drag_.moveable; }
    void SetMoveable(bool value) { drag_.moveable = value; }
    bool Dragging() const { return drag_.dragging; }
    QString Filename() const { return filename_; }
    void SetFilename(const QString& name)
    {
        if (name != filename_)
            filename_ = name;
    }

    std::function<void(QWidget* sender, const QPoint& global)> OnContextPopup;
    // Each step of a drag, after the control moved.
    std::function<void()> OnDragged;

protected:
    // A control showing nothing (opacity 0) is outlined under the pointer,
    // so it can still be found and dragged.
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DragState drag_;
    QString filename_;
    bool hot_ = false;
};
