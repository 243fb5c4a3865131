// SPDX-License-Identifier: MIT
// The dragging rule shared by the two draggable controls: any mouse button
// starts a drag while Moveable is set; the point grabbed stays under the
// mouse; the whole application shows the four-headed arrow during a drag.
// One drag at a time: another button pressed meanwhile neither starts a
// second one nor ends this one; the drag ends when its own button is
// released, or when it is cancelled (before a menu opens).
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

struct DragState {
    bool dragging = false;
    int grabX = 0;
    int grabY = 0;
    bool moveable = true;
    Qt::MouseButton button = Qt::NoButton;

    void mouseDown(QWidget* control, const QPoint& p, Qt::MouseButton pressed = Qt::LeftButton)
    {
        if (dragging)
            return;
        if (moveable) {
            dragging = true;
            button = pressed;
            QApplication::setOverrideCursor(Qt::SizeAllCursor);
            control->grabMouse();
        }
        grabX = p.x();
        grabY = p.y();
    }

    // Returns the new top-left when dragging (the caller sets the bounds).
    template <typename SetBounds> void mouseMove(QWidget* control, const QPoint& p, SetBounds setBounds)
    {
        if (!moveable)
            return;
        if (dragging) {
            setBounds(control->x() + p.x() - grabX, control->y() + p.y() - grabY);
            control->setCursor(Qt::SizeAllCursor);
        } else {
            control->unsetCursor();
        }
    }

    void mouseUp(QWidget* control, Qt::MouseButton released = Qt::LeftButton)
    {
        if (dragging && released == button)
            cancel(control);
    }

    // Ends a drag whatever the buttons do.
    void cancel(QWidget* control)
    {
        if (dragging) {
            dragging = false;
            button = Qt::NoButton;
            control->releaseMouse();
            QApplication::restoreOverrideCursor();
        }
    }
};
