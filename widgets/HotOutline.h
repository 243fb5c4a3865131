// SPDX-License-Identifier: MIT
// The outline the two draggable controls show while the pointer is over
// them, so that one showing little or nothing can still be found.
#pragma once

#include <QPainter>
#include <QWidget>

#include "platform/Colors.h"

inline void DrawHotOutline(QPainter& painter, const QWidget& control)
{
    painter.setPen(QPen(ColorToQColor(clHotLight), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, control.width() - 1, control.height() - 1));
}
