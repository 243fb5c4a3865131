// Colour picking: pressing on a colour swatch and dragging takes the colour
// of the screen pixel under the pointer; the title's swatch sets its font
// colour on release.
#include "MainWindow.h"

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

void MainWindow::swatchMouseDown(QWidget*, QMouseEvent*) { picking_ = true; }

void MainWindow::swatchMouseMove(QWidget* sender, QMouseEvent* event)
{
    if (!picking_ || !reaches(sender, event))
        return;
    TColor color;
    if (!screenPixel(QCursor::pos(), color))
        return;
    const QString name = sender->objectName();
    TShape* target = name == QLatin1String("frameColourSwatch") ? frameColourSwatch : name == QLatin1String("borderColourSwatch") ? borderColourSwatch : titleColourSwatch;
    target->SetBrushColor(color);
}

void MainWindow::swatchMouseUp(QWidget* sender, QMouseEvent* event)
{
    if (!reaches(sender, event))
        return;
    picking_ = false;
    if (sender->objectName() == QLatin1String("titleColourSwatch")) {
        TFont font = titleLabel->Font();
        font.SetColor(titleColourSwatch->BrushColor());
        titleLabel->SetFont(font);
    }
}
