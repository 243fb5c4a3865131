// SPDX-License-Identifier: MIT
#include "Movinglabel.h"

#include <QContextMenuEvent>
#include <QPainter>

#include "platform/Colors.h"

// Tracking makes Qt deliver move events with no button held, so OnMouseMove and drag_ also see
// plain hovering.
TMovinglabel::TMovinglabel(QWidget* parent) : TLabel(parent) { setMouseTracking(true); }

void TMovinglabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLabel(painter);
    // The frame goes over the finished label. A one-pixel pen covers one pixel more than the
    // rectangle's size, hence the minus one: a label 100 wide gets its right edge at x = 99.
    if (FHot) {
        painter.setPen(QPen(ColorToQColor(clHotLight), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    }
}

void TMovinglabel::enterEvent(QEnterEvent* event)
{
    TLabel::enterEvent(event);
    // The handler runs before FHot changes, so a repaint it forces still shows the label without
    // the frame.
    if (OnEnter)
        OnEnter(this);
    FHot = true;
    repaint();
}

void TMovinglabel::leaveEvent(QEvent* event)
{
    TLabel::leaveEvent(event);
    if (OnExit)
        OnExit(this);
    FHot = false;
    repaint();
}

void TMovinglabel::mousePressEvent(QMouseEvent* event)
{
    // Called for every button, including a right press that goes no further than the menu check
    // below.
    if (OnMouseDown)
        OnMouseDown(this, event);
    // The context menu opens on the right button without starting a drag.
    if (event->button() == Qt::RightButton && OnContextPopup)
        return;
    drag_.mouseDown(this, event->position().toPoint(), event->button());
}

void TMovinglabel::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(this, event);
    drag_.mouseMove(this, event->position().toPoint(), [this](int x, int y) { move(x, y); });
}

void TMovinglabel::mouseReleaseEvent(QMouseEvent* event)
{
    drag_.mouseUp(this, event->button());
    if (OnMouseUp)
        OnMouseUp(this, event);
}

void TMovinglabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class is not called: QWidget's default would pass the second press to
    // mousePressEvent and so to OnMouseDown and drag_.
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void TMovinglabel::contextMenuEvent(QContextMenuEvent* event)
{
    // A drag ends before the menu takes the mouse.
    drag_.cancel(this);
    if (OnContextPopup)
        OnContextPopup(this, event->globalPos());
}
