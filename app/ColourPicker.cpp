#include "ColourPicker.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Shape.h"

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
bool reaches(QWidget* swatch, QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton || event->button() == Qt::LeftButton)
        return true;
    return swatch->rect().contains(event->position().toPoint());
}

} // namespace

void ColourPicker::attach(TShape* swatch, std::function<void()> picked)
{
    swatch->OnMouseDown = [this, swatch](QWidget*, QMouseEvent*) { Guarded(window_, [&] { press(swatch); }); };
    swatch->OnMouseMove = [this, swatch](QWidget*, QMouseEvent* e) { Guarded(window_, [&] { move(swatch, e); }); };
    swatch->OnMouseUp = [this, swatch, picked](QWidget*, QMouseEvent* e) {
        Guarded(window_, [&] { release(swatch, e, picked); });
    };
}

void ColourPicker::press(TShape*) { picking_ = true; }

void ColourPicker::move(TShape* swatch, QMouseEvent* event)
{
    if (!picking_ || !reaches(swatch, event))
        return;
    TColor color;
    if (screenPixel(QCursor::pos(), color))
        swatch->SetBrushColor(color);
}

void ColourPicker::release(TShape* swatch, QMouseEvent* event, const std::function<void()>& picked)
{
    if (!reaches(swatch, event))
        return;
    picking_ = false;
    if (picked)
        picked();
}
