// SPDX-License-Identifier: MIT
#include "ColourPicker.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>

#include "MainWindow.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScreenColour.h"
#include "platform/ui/Shape.h"

namespace {

const char* const kInWindowOnly =
    QT_TRANSLATE_NOOP("ColourPicker", "Colours are picked inside this window only: picking outside needs the desktop's portal");

// A press with the left button captures the mouse for the swatch; with
// another button the swatch hears only what happens over it.
bool reaches(QWidget* swatch, QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton || event->button() == Qt::LeftButton)
        return true;
    return swatch->rect().contains(event->position().toPoint());
}

// The portal's name for the window, where the desktop has one.
QString portalWindowId(QWidget* window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QStringLiteral("x11:%1").arg(window->winId(), 0, 16);
    return {};
}

} // namespace

void ColourPicker::attach(TShape* swatch, std::function<void()> picked)
{
    picked_[swatch] = std::move(picked);
    swatch->OnMouseDown = [this, swatch](QWidget*, QMouseEvent*) { Guarded(&w_, [&] { press(swatch); }); };
    swatch->OnMouseMove = [this, swatch](QWidget*, QMouseEvent* e) { Guarded(&w_, [&] { move(swatch, e); }); };
    swatch->OnMouseUp = [this, swatch](QWidget*, QMouseEvent* e) { Guarded(&w_, [&] { release(swatch, e); }); };
}

void ColourPicker::press(TShape* swatch)
{
    picking_ = true;
    target_ = swatch;
    inWindow_ = !ScreenColour::ScreenReadsWork(&w_);
    if (!inWindow_)
        return;
    if (!portalPick_) {
        portalPick_ = new PortalColourPick(&w_);
        portalPick_->OnColour = [this](const QColor& c) { take(target_, QRgbToColor(c.rgb())); };
        portalPick_->OnCancelled = [this] { w_.showStatus(QCoreApplication::translate("ColourPicker", "Colour picking cancelled")); };
        portalPick_->OnUnavailable = [this](const QString&) { w_.showStatus(QCoreApplication::translate("ColourPicker", kInWindowOnly)); };
    }
    portalPick_->Start(portalWindowId(&w_));
}

void ColourPicker::move(TShape* swatch, QMouseEvent* event)
{
    if (!picking_ || !reaches(swatch, event) || !target_)
        return;
    const std::optional<QColor> color =
        inWindow_ ? ScreenColour::WindowPixel(&w_, swatch->mapTo(&w_, event->position().toPoint()))
                  : ScreenColour::ScreenPixel(QCursor::pos());
    if (color)
        target_->SetBrushColor(QRgbToColor(color->rgb()));
}

void ColourPicker::release(TShape* swatch, QMouseEvent* event)
{
    if (!reaches(swatch, event))
        return;
    picking_ = false;
    if (target_)
        take(target_, target_->BrushColor());
    // The control under the pointer shows its hint once the mouse is free;
    // the reason for picking inside only comes back after it.
    if (inWindow_ && portalPick_ && portalPick_->Unavailable())
        QTimer::singleShot(0, &w_, [this] { w_.showStatus(QCoreApplication::translate("ColourPicker", kInWindowOnly)); });
}

void ColourPicker::take(TShape* swatch, TColor color)
{
    if (!swatch)
        return;
    swatch->SetBrushColor(color);
    if (const auto& picked = picked_[swatch])
        picked();
}
