// SPDX-License-Identifier: MIT
// TImageRect: the picture view. It shows its picture with the image
// control's fit rule and tells where the picture is drawn.
#pragma once

#include "platform/ui/Image.h"

class TImageRect : public TImage {
public:
    explicit TImageRect(QWidget* parent = nullptr) : TImage(parent) {}

    // Where the picture is drawn, in control coordinates.
    TRect ViewRect() const { return DestRect(); }
    int ViewWidth() const { return ViewRect().Width(); }
    int ViewHeight() const { return ViewRect().Height(); }

    int Offset_X() const { return offsetX_; }
    void SetOffset_X(int value) { offsetX_ = value; }
    int Offset_Y() const { return offsetY_; }
    void SetOffset_Y(int value) { offsetY_ = value; }

private:
    int offsetX_ = 0;
    int offsetY_ = 0;
};
