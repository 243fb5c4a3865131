// SPDX-License-Identifier: MIT
// The crop tool: Alt+drag or Shift+drag over the picture selects a
// rectangle, whichever way it is dragged; letting go of the key before the
// button drops it. The selection then stays on the picture with its
// handles, its thirds and the crop bar: the handles and the bar adjust it,
// held to the aspect chosen; Enter, a double click inside it or "Crop"
// crops to it as one step; Escape or "Cancel" drops it.
#pragma once

#include <QPointF>
#include <Qt>

#include "imaging/CropSelection.h"
#include "platform/Types.h"

class CropBar;
class CropOverlay;
class MainWindow;
class TPictureView;

// Maps a rectangle of the window's client area to picture pixels: the
// scroll positions added, then the view's placement and scale undone; the
// edges are kept on the picture. A view of zero size gives (0, 0, 0, 0).
TRect ViewToImageRect(const TRect& rect, const TPictureView& view, int horzPosition, int vertPosition);

class CropTool {
public:
    explicit CropTool(MainWindow& window) : w_(window) {}

    // The mouse over the picture, in the view's coordinates.
    // Positions are fractional: at a fractional scale a control coordinate
    // is not a whole device pixel.
    void press(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPointF at);
    void move(Qt::KeyboardModifiers keys, QPointF at);
    void release(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPointF at);

    // A selection lies on the picture (being dragged or not).
    bool active() const { return active_; }
    // The selection in picture pixels.
    const TRect& selection() const { return selection_.rect(); }
    // Whether a point of the view lies inside the selection.
    bool inside(int x, int y) const;
    // Crops to the selection, one step; nothing without one.
    void apply();
    // Drops the selection; the picture stays as it was.
    void drop();
    // A typed value of the selection, in picture pixels.
    void setField(CropField field, int value);
    // The aspect choice, remembered in the settings.
    void setAspect(const CropAspect& aspect);
    const CropAspect& aspect() const { return aspect_; }
    // The view zoomed, scrolled or resized, or its picture changed: the
    // selection follows, and is dropped when the picture's size changed.
    void viewChanged();
    // The bar, made with the first selection (null until then).
    CropBar* bar() const { return bar_; }

private:
    // The picture edge under a point of the view.
    TPoint edgeAt(QPointF at) const;
    // The selection as the view shows it, in the view's coordinates.
    TRect shownInView() const;
    // The overlay, the bar and the caption after a change of the selection.
    void showSelection();
    // No selection any more: the overlay and the bar hidden.
    void endSelection();

    enum class Drag { None, New, Adjust };
    MainWindow& w_;
    CropOverlay* overlay_ = nullptr;
    CropBar* bar_ = nullptr;
    CropAspect aspect_;
    CropSelection selection_;
    bool active_ = false;
    Drag drag_ = Drag::None;
};
