// SPDX-License-Identifier: MIT
#include "FocusOverlay.h"

#include <QPainter>

FocusOverlay::FocusOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setProperty("fixedOverlay", true);
}

void FocusOverlay::toggle(const TRect& r)
{
    if (shown_ && r == rect_) {
        shown_ = false;
    } else {
        rect_ = r;
        shown_ = true;
    }
    setGeometry(parentWidget()->rect());
    // Made while the window is shown, so it is shown here; hidden while
    // it has nothing to draw.
    setVisible(shown_);
    raise();
    update();
}

void FocusOverlay::paintEvent(QPaintEvent*)
{
    if (!shown_)
        return;
    QPainter p(this);
    const QRect r = QRect(QPoint(rect_.Left, rect_.Top), QPoint(rect_.Right, rect_.Bottom)).normalized();
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(r.adjusted(0, 0, -1, -1));
}
