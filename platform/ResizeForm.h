// SPDX-License-Identifier: MIT
// The ways a resize can be asked for (the longest side, the width, the
// height, or a percentage) and the size each gives a picture: the one rule
// the window's resize dialog and mervane-convert's resize options share.
#pragma once

#include <QSize>
#include <QString>

// The largest side a resize may ask for.
constexpr int kMaxResizeSide = 10000;

enum class ResizeBy { LongSide, Width, Height, Percent };

struct ResizeForm {
    ResizeBy by = ResizeBy::LongSide;
    int value = 1600;     // pixels, or the percentage
    bool enlarge = false; // a larger size is kept only when asked for
};

// The long-side presets offered for the web.
inline constexpr int kResizePresets[] = {1080, 1600, 2048, 3840};

// The size a width x height picture is resized to: the named side set, the
// other following the aspect (at least 1 pixel). A result larger than the
// picture on either side gives the picture's own size unless the form asks
// to enlarge. Throws std::invalid_argument with a message for the user for
// a value of 0 or less, or a result with a side beyond kMaxResizeSide.
QSize ResizeTarget(QSize picture, const ResizeForm& form);

// The form of a resize option's value: "1600" (the longest side) or "50%"
// for --resize, a number of pixels for --resize-width and --resize-height
// (`by` says which). A percentage above 100 asks to enlarge. Throws
// std::invalid_argument for any other text.
ResizeForm ParseResizeForm(ResizeBy by, const QString& text);
