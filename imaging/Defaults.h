// SPDX-License-Identifier: MIT
// The starting choices that the window and mervane-convert share, so that a
// picture made with the defaults looks the same from either: the title's
// lettering and place, the watermark's share of each pixel, and the frame.
#pragma once

#include "platform/Colors.h"
#include "platform/Types.h"

constexpr const char* kDefaultTitleFont = "Arial";
constexpr int kDefaultTitleHeight = -27; // 27 pixels (see TFont::Height)
constexpr TColor kDefaultTitleColour = clGray;
constexpr TPoint kDefaultTitlePosition{36, 17}; // the title label's top-left on the picture
constexpr int kDefaultBlendPercent = 30;
constexpr int kDefaultFrameWidth = 5;  // pixels
constexpr int kDefaultBandHeight = 32; // pixels: the height of the title's label
constexpr TColor kDefaultFrameColour = clWhite;
constexpr TColor kDefaultBorderColour = clGray; // the frame's border line
