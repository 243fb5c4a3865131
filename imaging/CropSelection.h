// SPDX-License-Identifier: MIT
// The crop selection's geometry, free of widgets: a rectangle in picture
// pixels (edges: Right and Bottom are one past the last pixel), kept on the
// picture, drawn from a corner, shaped by its eight handles, moved whole or
// typed as X, Y, W, H, and held to an aspect ratio when one is chosen.
#pragma once

#include <array>
#include <span>

#include <QString>

#include "platform/Types.h"

// What a press takes hold of: a side, a corner, the inside, or nothing.
enum class CropHandle { None, Inside, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

enum class AspectPreset { Free, Picture, Square, FourFive, ThreeTwo, FourThree, SixteenNine, Custom };

// The aspect choice: a preset or a custom W:H, upright or lying.
struct CropAspect {
    AspectPreset preset = AspectPreset::Free;
    int customWidth = 1; // the custom ratio's sides, 1 to kMaxAspectSide
    int customHeight = 1;
    bool portrait = false;
    bool operator==(const CropAspect&) const = default;
};

inline constexpr int kMaxAspectSide = 100;

struct AspectPresetEntry {
    AspectPreset preset;
    const char* key;     // its word in the settings file
    const char* caption; // as the aspect list shows it
    int width, height;   // the ratio; 0 for free, as the picture and custom
};

// The presets in the order the aspect list shows them.
std::span<const AspectPresetEntry> AspectPresets();

// A width:height ratio; none (free) when either side is 0.
struct AspectRatio {
    int width = 0;
    int height = 0;
    bool free() const { return width <= 0 || height <= 0; }
};

// The ratio a choice holds the selection to on a picture of the size: the
// longer side across when lying, upright when portrait (a square stays so).
AspectRatio RatioOf(const CropAspect& aspect, int pictureWidth, int pictureHeight);

// The settings file's text of a choice, as "3:2 landscape", "free",
// "picture portrait" or "5:7 portrait" (custom), and back. Text that does
// not read as a choice gives free.
QString AspectToText(const CropAspect& aspect);
CropAspect AspectFromText(const QString& text);

enum class CropField { X, Y, Width, Height };

class CropSelection {
public:
    CropSelection() = default;
    CropSelection(int pictureWidth, int pictureHeight) : pictureW_(pictureWidth), pictureH_(pictureHeight) {}

    const TRect& rect() const { return rect_; }
    bool empty() const { return rect_.Width() <= 0 || rect_.Height() <= 0; }
    int pictureWidth() const { return pictureW_; }
    int pictureHeight() const { return pictureH_; }

    // Holds the selection to the ratio from now on; a selection there
    // takes the ratio keeping its area and middle, as far as the picture
    // allows.
    void setRatio(AspectRatio ratio);
    AspectRatio ratio() const { return ratio_; }

    // A drag: the handle taken at a picture point, then where the pointer
    // is. None begins a new selection from the point, dragged out in any
    // direction. Points off the picture are kept on it.
    void begin(CropHandle handle, TPoint at);
    void dragTo(TPoint at);

    // A typed value in picture pixels, kept on the picture: a width or
    // height too large for the place moves the selection back, the ratio
    // gives the other side; sizes are at least 1.
    void setField(CropField field, int value);

private:
    TPoint clamped(TPoint p) const;
    // The rectangle of size w x h from an anchor, towards the signs.
    TRect fromAnchor(TPoint anchor, int w, int h, int sx, int sy) const;
    void dragCorner(TPoint anchor, TPoint to);
    void dragSide(CropHandle side, TPoint to);
    // The largest (w, h) of the ratio within the given bounds.
    void fitRatio(int& w, int& h, int maxW, int maxH, bool byWidth) const;

    int pictureW_ = 0;
    int pictureH_ = 0;
    AspectRatio ratio_;
    TRect rect_;
    // The drag under way: the handle, the rectangle and point it began at.
    CropHandle handle_ = CropHandle::None;
    TRect start_;
    TPoint from_;
};

// The eight handles' middles of a rectangle, corners first, then sides:
// top-left, top-right, bottom-right, bottom-left, top, right, bottom, left.
std::array<TPoint, 8> HandlePoints(const TRect& shown);

// Which handle of a selection shown at `shown` (view coordinates) lies
// under p: a handle within `grab` of it, else a side within `grab` of its
// line, else the inside.
CropHandle HandleAt(const TRect& shown, TPoint p, int grab);
