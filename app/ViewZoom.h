// SPDX-License-Identifier: MIT
// Zoom and pan of the picture view: the fitted view ("View" ticked) or a
// scale from the steps (25 % to 800 %), chosen by keys or by Ctrl+wheel
// about the pointer; a drag with the middle button, or with Space held,
// moves the picture, and the wheel scrolls it when it is larger than the
// view.
#pragma once

#include <span>

#include <QPoint>
#include <Qt>

class MainWindow;

// The zoom steps in percent, smallest first.
std::span<const int> ZoomSteps();

// The step after (direction 1) or before (-1) a shown scale; the scale
// itself at either end.
double NextZoomStep(double scale, int direction);

class ViewZoom {
public:
    explicit ViewZoom(MainWindow& window) : w_(window) {}

    // The scale the picture is shown at (the fitted view's too), 0 without one.
    double shownScale() const;
    // The shown scale in whole percent, as the caption gives it.
    int shownPercent() const;
    // Shows the picture at a scale, the picture's point under anchor (client
    // coordinates) staying there.
    void zoomTo(double scale, QPoint anchor);
    // One step in or out about an anchor.
    void step(int direction, QPoint anchor);
    // About the middle of the view.
    void step(int direction);
    void fit();

    // Panning, at global positions: true when the mouse event is the pan's
    // (then not the crop's).
    bool press(Qt::MouseButton button, QPoint at);
    bool move(QPoint at);
    bool release(Qt::MouseButton button);
    bool panning() const { return panning_; }
    // Space held over the picture makes the left button pan.
    void setSpaceHeld(bool held) { spaceHeld_ = held; }
    bool spaceHeld() const { return spaceHeld_; }
    // Whether the picture is larger than the view (there is something to pan).
    bool scrollable() const;
    // One wheel notch's scroll (horizontal with Shift).
    void scroll(int notches, bool horizontal);

private:
    MainWindow& w_;
    bool panning_ = false;
    bool spaceHeld_ = false;
    QPoint panFrom_;
    QPoint scrollFrom_;
};
