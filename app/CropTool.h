// SPDX-License-Identifier: MIT
// The crop tool: Alt+drag or Shift+drag over the picture draws the dotted
// rectangle; letting go with the key held crops to the rectangle between
// the two corners, whichever way it was dragged.
#pragma once

#include <QPointF>
#include <QRectF>
#include <Qt>

#include "platform/Types.h"

class FocusOverlay;
class MainWindow;
class TPictureView;

// Maps a rectangle of the window's client area to picture pixels: the
// scroll positions added, then the view's placement and scale undone; the
// edges are kept on the picture. A view of zero size gives (0, 0, 0, 0).
TRect ViewToImageRect(const TRect& rect, const TPictureView& view, int horzPosition, int vertPosition);
// The same for the pointer's exact places (fractional at a fractional
// scale factor).
TRect ViewToImageRect(const QRectF& rect, const TPictureView& view, int horzPosition, int vertPosition);

class CropTool {
public:
    explicit CropTool(MainWindow& window) : w_(window) {}

    // The mouse over the picture, in the view's coordinates.
    void press(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPointF at);
    void move(Qt::KeyboardModifiers keys, QPointF at);
    void release(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPointF at);

private:
    void drawFocusRect(const TRect& rect);

    MainWindow& w_;
    FocusOverlay* overlay_ = nullptr;
    bool selecting_ = false;
    // The corners in client coordinates, exactly where the pointer was, and
    // the rectangle drawn between them.
    QPointF origin_;
    QRectF selected_;
    TRect selection_;
};
