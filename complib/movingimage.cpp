// SPDX-License-Identifier: MIT
#include "movingimage.h"

#include <QContextMenuEvent>

Tmovingimage::Tmovingimage(QWidget* parent) : TImage(parent)
{
    // Picture changes are shown by the commands that make them.
    Picture().OnChange = [] {};
    // With tracking on, moves without a button held also reach drag_.
    setMouseTracking(true);
}

void Tmovingimage::enterEvent(QEnterEvent* event)
{
    TImage::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void Tmovingimage::leaveEvent(QEvent* event)
{
    TImage::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void Tmovingimage::resizeEvent(QResizeEvent* event)
{
    TImage::resizeEvent(event);
    // Runs after TImage has handled the new size.
    if (OnResize)
        OnResize(this);
}

void Tmovingimage::mousePressEvent(QMouseEvent* event)
{
    // With a popup handler set, a right press never reaches drag_; without one it is passed on
    // like any other button.
    if (event->button() == Qt::RightButton && OnContextPopup)
        return;
    drag_.mouseDown(this, event->position().toPoint(), event->button());
}

void Tmovingimage::mouseMoveEvent(QMouseEvent* event)
{
    // The point is in the control's own coordinates, which shift as the control moves. The current
    // width and height are passed back so that a drag changes only the position.
    drag_.mouseMove(this, event->position().toPoint(),
                    [this](int x, int y) { SetBounds(x, y, width(), height()); });
}

void Tmovingimage::mouseReleaseEvent(QMouseEvent* event) { drag_.mouseUp(this, event->button()); }

void Tmovingimage::contextMenuEvent(QContextMenuEvent* event)
{
    // A drag ends before the menu takes the mouse.
    drag_.cancel(this);
    // The handler gets screen coordinates, unlike the drag calls above.
    if (OnContextPopup)
        OnContextPopup(this, event->globalPos());
}
