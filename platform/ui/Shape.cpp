// SPDX-License-Identifier: MIT
#include "platform/ui/Shape.h"

#include <QMouseEvent>
#include <QPainter>

// Draws a centred circle as large as the shorter side allows, and hands mouse events to whichever
// handlers are set.
void TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ColorToQColor(brush_));
    // In a 30 x 20 widget d is 19; the half-pixel inset keeps the outline inside.
    const int d = std::min(width(), height()) - 1;
    p.drawEllipse(QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TShape::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown)
        OnMouseDown(this, e);
}
void TShape::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        OnMouseMove(this, e);
}
void TShape::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp)
        OnMouseUp(this, e);
}
