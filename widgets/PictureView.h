// SPDX-License-Identifier: MIT
// TPictureView: the picture view. It shows its picture with the image
// control's fit rule and tells where the picture is drawn.
#pragma once

#include "platform/ui/Image.h"

class TPictureView : public TImage {
public:
    explicit TPictureView(QWidget* parent = nullptr) : TImage(parent) {}

    // Where the picture is drawn, in control coordinates.
    TRect ViewRect() const { return DestRect(); }
    int ViewWidth() const { return ViewRect().Width(); }
    int ViewHeight() const { return ViewRect().Height(); }
};
