// Colour picking from the screen: pressing on a colour swatch and dragging
// gives the swatch the colour of the screen pixel under the pointer; on
// release the swatch's own follow-up runs (the title's swatch sets the
// title's colour).
#pragma once

#include <functional>

class QMouseEvent;
class QWidget;
class TShape;

class ColourPicker {
public:
    // Handlers run inside the error guard of `window`.
    explicit ColourPicker(QWidget* window) : window_(window) {}

    // Lets the swatch pick; picked runs when the button is let go.
    void attach(TShape* swatch, std::function<void()> picked = {});
    bool picking() const { return picking_; }

    void press(TShape* swatch);
    void move(TShape* swatch, QMouseEvent* event);
    void release(TShape* swatch, QMouseEvent* event, const std::function<void()>& picked);

private:
    QWidget* window_;
    bool picking_ = false;
};
