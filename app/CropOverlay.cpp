// SPDX-License-Identifier: MIT
#include "CropOverlay.h"

#include <QPainter>

#include "imaging/CropSelection.h"

// Draws the crop selection on a transparent child widget laid over its parent, letting the mouse
// through to what is below. showSelection stores the rectangle, covers the parent and asks for a
// repaint; paintEvent then draws from rect_ alone.
CropOverlay::CropOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setProperty("fixedOverlay", true);
    hide();
}

void CropOverlay::showSelection(const TRect& shown)
{
    rect_ = shown;
    // Covering the whole parent makes the parent's coordinates in rect_ valid for painting here
    // unchanged.
    setGeometry(parentWidget()->rect());
    show();
    raise();
    update();
}

void CropOverlay::hideSelection() { hide(); }

void CropOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = QRect(QPoint(rect_.Left, rect_.Top), QPoint(rect_.Right, rect_.Bottom)).normalized();
    // drawRect strokes one pixel beyond its width: edges 10 and 110 give r 101 wide and edge 100,
    // drawn over columns 10 to 110.
    const QRect edge = r.adjusted(0, 0, -1, -1);
    // Thirds first, under the border: light lines with a dark side, seen
    // on bright and dark pictures alike.
    if (r.width() >= 9 && r.height() >= 9) {
        for (int i = 1; i <= 2; ++i) {
            const int x = r.left() + r.width() * i / 3, y = r.top() + r.height() * i / 3;
            p.setPen(QPen(QColor(255, 255, 255, 170), 1));
            p.drawLine(x, r.top(), x, r.bottom());
            p.drawLine(r.left(), y, r.right(), y);
            p.setPen(QPen(QColor(0, 0, 0, 110), 1));
            p.drawLine(x + 1, r.top(), x + 1, r.bottom());
            p.drawLine(r.left(), y + 1, r.right(), y + 1);
        }
    }
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(edge);
    // Black dashes over the solid white line leave white in the gaps.
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(edge);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    for (const TPoint& h : HandlePoints(rect_))
        p.drawRect(h.X - kHandleRadius, h.Y - kHandleRadius, 2 * kHandleRadius, 2 * kHandleRadius);
}
