// SPDX-License-Identifier: MIT
#include "MovingLabel.h"

#include <QContextMenuEvent>
#include <QPainter>

#include "HotOutline.h"

// Drags the label through drag_ and draws it from two flags: hot_, set while the pointer is
// inside, and textShown_. A drag step that changes the position also turns the text back on.
TMovingLabel::TMovingLabel(QWidget* parent) : TLabel(parent) { setMouseTracking(true); }

void TMovingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The outline is drawn after the text and does not depend on it, so a label with hidden text
    // still shows under the pointer.
    if (textShown_)
        paintLabel(painter);
    if (hot_)
        DrawHotOutline(painter, *this);
}

void TMovingLabel::enterEvent(QEnterEvent* event)
{
    TLabel::enterEvent(event);
    hot_ = true;
    repaint();
}

void TMovingLabel::leaveEvent(QEvent* event)
{
    TLabel::leaveEvent(event);
    hot_ = false;
    repaint();
}

void TMovingLabel::mousePressEvent(QMouseEvent* event)
{
    // The context menu opens on the right button without starting a drag.
    if (event->button() == Qt::RightButton && OnContextPopup)
        return;
    drag_.mouseDown(this, event->position().toPoint(), event->button());
}

void TMovingLabel::mouseMoveEvent(QMouseEvent* event)
{
    drag_.mouseMove(this, event->position().toPoint(), [this](int x, int y) {
        // A move event that leaves the label in place must not bring hidden text back.
        if (QPoint(x, y) == pos())
            return;
        move(x, y);
        SetTextShown(true);
    });
}

void TMovingLabel::SetTextShown(bool shown)
{
    // Drag steps call this repeatedly; only a real change schedules a repaint.
    if (shown == textShown_)
        return;
    textShown_ = shown;
    update();
}

void TMovingLabel::mouseReleaseEvent(QMouseEvent* event)
{
    drag_.mouseUp(this, event->button());
}

// Does not pass the event on as a press, so the second click of a double-click starts no drag.
void TMovingLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void TMovingLabel::contextMenuEvent(QContextMenuEvent* event)
{
    // A drag ends before the menu takes the mouse.
    drag_.cancel(this);
    if (OnContextPopup)
        OnContextPopup(this, event->globalPos());
}
