// SPDX-License-Identifier: MIT
// The dotted selection rectangle drawn over the picture's view while a
// crop is being dragged.
#pragma once

#include <QWidget>

#include "platform/Types.h"

// Draws the dotted selection over the view. Drawing the rectangle that is
// shown erases it, as inverting the same pixels twice would.
class FocusOverlay : public QWidget {
public:
    explicit FocusOverlay(QWidget* parent);
    // Shows the rectangle, or hides it when it is the one shown.
    void toggle(const TRect& r);
    bool shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TRect rect_;
    bool shown_ = false;
};
