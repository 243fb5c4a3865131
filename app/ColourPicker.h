// SPDX-License-Identifier: MIT
// Colour picking: pressing on a colour swatch and dragging gives the
// swatch the colour of the screen pixel under the pointer; the swatch's own
// follow-up runs with the colour picked (the title's swatch sets the
// title's colour). Where the screen cannot be read (Wayland), the press
// asks the desktop's portal for a pick anywhere on the screen; without a
// portal the drag picks from Mervane's own window and the status line says
// why.
#pragma once

#include <functional>
#include <map>

#include "platform/Colors.h"

class MainWindow;
class PortalColourPick;
class QMouseEvent;
class TShape;

class ColourPicker {
public:
    explicit ColourPicker(MainWindow& window) : w_(window) {}

    // Lets the swatch pick; picked runs with each colour it takes in the end.
    void attach(TShape* swatch, std::function<void()> picked = {});
    bool picking() const { return picking_; }

    // The mouse on a swatch.
    void press(TShape* swatch);
    void move(TShape* swatch, QMouseEvent* event);
    void release(TShape* swatch, QMouseEvent* event);

private:
    // A picked colour on its swatch, then the swatch's follow-up.
    void take(TShape* swatch, TColor color);

    MainWindow& w_;
    std::map<TShape*, std::function<void()>> picked_;
    bool picking_ = false;
    // The swatch being picked for; where the screen cannot be read, the
    // portal's pick and whether the drag reads the window instead.
    TShape* target_ = nullptr;
    PortalColourPick* portalPick_ = nullptr;
    bool inWindow_ = false;
};
