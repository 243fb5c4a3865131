// The dragging rule shared by the two draggable controls: any mouse button
// starts a drag while Moveable is set; the point grabbed stays under the
// mouse; the whole application shows the four-headed arrow during a drag.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

struct DragState {
    bool FDragging = false;
    int FGrabX = 0;
    int FGrabY = 0;
    bool moveable = true;

    void mouseDown(QWidget* control, const QPoint& p)
    {
        if (moveable) {
            FDragging = true;
            QApplication::setOverrideCursor(Qt::SizeAllCursor);
            control->grabMouse();
        }
        FGrabX = p.x();
        FGrabY = p.y();
    }

    // Returns the new top-left when dragging (the caller sets the bounds).
    template <typename SetBounds> void mouseMove(QWidget* control, const QPoint& p, SetBounds setBounds)
    {
        if (!moveable)
            return;
        if (FDragging) {
            setBounds(control->x() + p.x() - FGrabX, control->y() + p.y() - FGrabY);
            control->setCursor(Qt::SizeAllCursor);
        } else {
            control->unsetCursor();
        }
    }

    void mouseUp(QWidget* control)
    {
        if (FDragging) {
            FDragging = false;
            control->releaseMouse();
            QApplication::restoreOverrideCursor();
        }
    }
};
