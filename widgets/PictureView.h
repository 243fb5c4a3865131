// SPDX-License-Identifier: MIT
// TPictureView: the picture view. It shows its picture with the image
// control's fit rule, centred when smaller than the view, and maps the
// view's points to the picture's pixels: the crop, the title, the
// watermark and "Resize" all go through it, so they land where they show.
// The view works in device pixels (TImage): the shown size and the zoom are
// the screen's pixels, the scroll ranges and the points of the view are
// control coordinates, and the mapping between them is made here alone.
#pragma once

#include <QPointF>
#include <QRectF>

#include "platform/ui/Image.h"

class TPictureView : public TImage {
public:
    explicit TPictureView(QWidget* parent = nullptr);

    // Where the picture is drawn, in control coordinates.
    TRect ViewRect() const { return DestRect(); }
    // The shown size in device pixels (at 100 % the picture's size).
    int ViewWidth() const { return DeviceRect().Width(); }
    int ViewHeight() const { return DeviceRect().Height(); }
    // The shown size alone, as a rectangle from the origin, in device pixels.
    TRect ShownSize() const { return Rect(0, 0, ViewWidth(), ViewHeight()); }
    // The shown size in control coordinates, rounded up: what the scroll
    // bars span.
    int ScrollWidth() const;
    int ScrollHeight() const;

    // The picture's pixel under a point of the view, kept on the picture
    // (a point in the margin takes the nearest edge): never negative, never
    // past the last pixel. (0, 0) without a picture.
    TPoint ToPicture(int x, int y) const;
    TPoint ToPicture(QPointF at) const;
    // A rectangle of the view in picture pixels, each edge rounded half to
    // even; an edge in the margin above or left of the picture is kept on
    // it (never negative), one past its far side is not. The fractional
    // form takes the pointer's exact place (at a fractional scale factor a
    // control coordinate is not a whole device pixel).
    TRect ToPicture(const TRect& rect) const;
    TRect ToPicture(const QRectF& rect) const;
    // The view's point showing a picture pixel, in control coordinates.
    TPoint FromPicture(int x, int y) const;
    // A length of the view in device pixels, from control coordinates.
    double ToDevice(double length) const { return length * PixelRatio(); }
};
