// SPDX-License-Identifier: MIT
// Colour picking: pressing on a colour swatch and dragging takes the colour
// of the screen pixel under the pointer; the title's swatch sets its font
// colour on release. Where the screen cannot be read (Wayland), the press
// asks the desktop's portal for a pick anywhere on the screen; without a
// portal the drag picks from Mervane's own window and the status line says
// why.
#include "Form1.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>

#include "platform/ui/ScreenColour.h"

namespace {

const QString kInWindowOnly =
    QStringLiteral("Colours are picked inside this window only: picking outside needs the desktop's portal");

// A press with the left button captures the mouse for the swatch; with
// another button the swatch hears only what happens over it.
bool reaches(QWidget* sender, QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton || event->button() == Qt::LeftButton)
        return true;
    return sender->rect().contains(event->position().toPoint());
}

// The portal's name for the window, where the desktop has one.
QString portalWindowId(QWidget* window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QStringLiteral("x11:%1").arg(window->winId(), 0, 16);
    return {};
}

} // namespace

void TForm1::Shape1MouseDown(QWidget* sender, QMouseEvent*)
{
    FPicking = true;
    const QString name = sender->objectName();
    FPickTarget = name == QLatin1String("Shape1") ? Shape1 : name == QLatin1String("Shape2") ? Shape2 : Shape5;
    FPickInWindow = !ScreenColour::ScreenReadsWork(this);
    if (!FPickInWindow)
        return;
    if (!portalPick_) {
        portalPick_ = new PortalColourPick(this);
        portalPick_->OnColour = [this](const QColor& c) { pickedColour(FPickTarget, QRgbToColor(c.rgb())); };
        portalPick_->OnCancelled = [this] { ShowStatus(QStringLiteral("Colour picking cancelled")); };
        portalPick_->OnUnavailable = [this](const QString&) { ShowStatus(kInWindowOnly); };
    }
    portalPick_->Start(portalWindowId(this));
}

void TForm1::Shape1MouseMove(QWidget* sender, QMouseEvent* event)
{
    if (!FPicking || !reaches(sender, event) || !FPickTarget)
        return;
    const std::optional<QColor> color =
        FPickInWindow ? ScreenColour::WindowPixel(this, sender->mapTo(this, event->position().toPoint()))
                      : ScreenColour::ScreenPixel(QCursor::pos());
    if (color)
        FPickTarget->SetBrushColor(QRgbToColor(color->rgb()));
}

void TForm1::Shape1MouseUp(QWidget* sender, QMouseEvent* event)
{
    if (!reaches(sender, event))
        return;
    FPicking = false;
    if (FPickTarget)
        pickedColour(FPickTarget, FPickTarget->BrushColor());
    // The control under the pointer shows its hint once the mouse is free;
    // the reason for picking inside only comes back after it.
    if (FPickInWindow && portalPick_ && portalPick_->Unavailable())
        QTimer::singleShot(0, this, [this] { ShowStatus(kInWindowOnly); });
}

void TForm1::pickedColour(TShape* target, TColor color)
{
    target->SetBrushColor(color);
    if (target == Shape5) {
        TFont font = Movinglabel1->Font();
        font.SetColor(color);
        Movinglabel1->SetFont(font);
    }
}
