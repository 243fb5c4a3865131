// SPDX-License-Identifier: MIT
// TPictureView: the picture view. It shows its picture with the image
// control's fit rule, centred when smaller than the view, and maps the
// view's points to the picture's pixels: the crop, the title, the
// watermark and "Resize" all go through it, so they land where they show.
#pragma once

#include "platform/ui/Image.h"

class TPictureView : public TImage {
public:
    explicit TPictureView(QWidget* parent = nullptr);

    // Where the picture is drawn, in control coordinates.
    TRect ViewRect() const { return DestRect(); }
    int ViewWidth() const { return ViewRect().Width(); }
    int ViewHeight() const { return ViewRect().Height(); }
    // The shown size alone, as a rectangle from the origin.
    TRect ShownSize() const { return Rect(0, 0, ViewWidth(), ViewHeight()); }

    // The picture's pixel under a point of the view, kept on the picture
    // (a point in the margin takes the nearest edge): never negative, never
    // past the last pixel. (0, 0) without a picture.
    TPoint ToPicture(int x, int y) const;
    // A rectangle of the view in picture pixels, each edge rounded half to
    // even; an edge in the margin above or left of the picture is kept on
    // it (never negative), one past its far side is not.
    TRect ToPicture(const TRect& rect) const;
    // The view's point showing a picture pixel.
    TPoint FromPicture(int x, int y) const;
};
