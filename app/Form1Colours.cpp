// SPDX-License-Identifier: MIT
// Colour picking: pressing on a colour swatch and dragging takes the colour
// of the screen pixel under the pointer; the title's swatch sets its font
// colour on release.
#include "Form1.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

// The colour of the screen pixel at a global position.
bool screenPixel(const QPoint& global, TColor& color)
{
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QPoint local = global - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (pixel.isNull())
        return false;
    color = QRgbToColor(pixel.pixel(0, 0));
    return true;
}

// A press with the left button captures the mouse for the swatch; with
// another button the swatch hears only what happens over it.
bool reaches(QWidget* sender, QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton || event->button() == Qt::LeftButton)
        return true;
    return sender->rect().contains(event->position().toPoint());
}

} // namespace

void TForm1::Shape1MouseDown(QWidget*, QMouseEvent*) { FPicking = true; }

void TForm1::Shape1MouseMove(QWidget* sender, QMouseEvent* event)
{
    if (!FPicking || !reaches(sender, event))
        return;
    TColor color;
    if (!screenPixel(QCursor::pos(), color))
        return;
    const QString name = sender->objectName();
    TShape* target = name == QLatin1String("Shape1") ? Shape1 : name == QLatin1String("Shape2") ? Shape2 : Shape5;
    target->SetBrushColor(color);
}

void TForm1::Shape1MouseUp(QWidget* sender, QMouseEvent* event)
{
    if (!reaches(sender, event))
        return;
    FPicking = false;
    if (sender->objectName() == QLatin1String("Shape5")) {
        TFont font = Movinglabel1->Font();
        font.SetColor(Shape5->BrushColor());
        Movinglabel1->SetFont(font);
    }
}
