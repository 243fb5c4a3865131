// SPDX-License-Identifier: MIT
#include "MovingImage.h"

#include <QContextMenuEvent>
#include <QPainter>

#include "HotOutline.h"

// Turns mouse events into moves of the control. A press records the grabbed point in drag_, moves
// set new bounds from it, and the release of the same button or a context menu ends the drag.
// Entering and leaving set hot_, which paintEvent reads.
TMovingImage::TMovingImage(QWidget* parent) : TImage(parent)
{
    // Picture changes are shown by the commands that make them.
    Picture().OnChange = [] {};
    // Moves without a button must arrive too: they clear the arrow cursor a drag leaves on the
    // control.
    setMouseTracking(true);
}

void TMovingImage::paintEvent(QPaintEvent* event)
{
    TImage::paintEvent(event);
    if (hot_ && Opacity() == 0.0) {
        QPainter painter(this);
        DrawHotOutline(painter, *this);
    }
}

void TMovingImage::enterEvent(QEnterEvent* event)
{
    TImage::enterEvent(event);
    hot_ = true;
    update();
}

void TMovingImage::leaveEvent(QEvent* event)
{
    TImage::leaveEvent(event);
    hot_ = false;
    update();
}

void TMovingImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && OnContextPopup)
        return;
    drag_.mouseDown(this, event->position().toPoint(), event->button());
}

void TMovingImage::mouseMoveEvent(QMouseEvent* event)
{
    // Grabbed at (10, 5) with the control at (100, 50), a pointer at (13, 9) moves it to (103,
    // 54).
    drag_.mouseMove(this, event->position().toPoint(),
                    [this](int x, int y) {
                        SetBounds(x, y, width(), height());
                        if (OnDragged)
                            OnDragged();
                    });
}

void TMovingImage::mouseReleaseEvent(QMouseEvent* event) { drag_.mouseUp(this, event->button()); }

void TMovingImage::contextMenuEvent(QContextMenuEvent* event)
{
    // A drag ends before the menu takes the mouse.
    drag_.cancel(this);
    if (OnContextPopup)
        OnContextPopup(this, event->globalPos());
}
