// SPDX-License-Identifier: MIT
// TMovingLabel: a label the user drags with the mouse, with a one-pixel
// hover outline in the hot-tracking colour while the mouse is over it.
#pragma once

#include <functional>

#include "DragState.h"
#include "platform/ui/Label.h"

class TMovingLabel : public TLabel {
public:
    explicit TMovingLabel(QWidget* parent = nullptr);

    bool Moveable() const { return drag_.moveable; }
    void SetMoveable(bool value) { drag_.moveable = value; }
    bool Dragging() const { return drag_.dragging; }
    // Without its text the label only shows its hover outline (over a
    // title set into the picture beneath it); moving it shows the text again.
    bool TextShown() const { return textShown_; }
    void SetTextShown(bool shown);

    std::function<void(QWidget* sender)> OnDblClick;
    // The context menu request, with the position in global coordinates.
    std::function<void(QWidget* sender, const QPoint& global)> OnContextPopup;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DragState drag_;
    bool hot_ = false;
    bool textShown_ = true;
};
