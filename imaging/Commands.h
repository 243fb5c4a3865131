// SPDX-License-Identifier: MIT
// The picture commands, free of widgets: what the window's buttons and menu
// items do to the working picture, and what mervane-convert's operations
// do. Both call these, so a command gives the same pixels wherever it runs.
//
// Each command works on the picture's bitmap and does nothing to a picture
// that holds no bitmap, or an empty one (see WorkingBitmap); taking the undo
// snapshot and repainting are the caller's.
#pragma once

#include <QCoreApplication>
#include <QSize>
#include <QString>

#include "imaging/Defaults.h"
#include "platform/ResizeForm.h"
#include "imaging/Titles.h"
#include "platform/Colors.h"
#include "platform/Font.h"
#include "platform/Picture.h"
#include "platform/Types.h"

// The strengths of the fixed commands.
constexpr float kSharpenStrength = 2.0f;
constexpr int kContrastUp = 15;    // "Contrast +"
constexpr int kContrastDown = -10; // "Contrast -"

// The message of a watermark that reaches below the picture.
// Shown through QCoreApplication::translate("Commands", ...).
inline const char* const kWatermarkTooTall = QT_TRANSLATE_NOOP("Commands", "Graphic height smaller than watermark!");

enum class FrameKind { Plain, BandAtBottom, BandAtTop };

struct FrameSettings {
    int width = kDefaultFrameWidth; // frame width in pixels
    int band = kDefaultBandHeight;  // height of the title band
    TColor frameColor = kDefaultFrameColour;
    TColor borderColor = kDefaultBorderColour; // 0: no border line
};

// The title's lettering. It starts as the default font (Defaults.h), normal
// lettering, no frame.
struct TitleSettings {
    TFont font;
    TitleLook look = TitleLook::Normal;
    bool frame = false; // the rounded frame around the title
    TitleSettings();
};

// The bitmap commands work on, or null when the picture has none or an
// empty one.
TBitmap* WorkingBitmap(TPicture& picture);

enum class Turn { Left, Right }; // Right: clockwise
enum class ContrastStep { Up, Down }; // "Contrast +", "Contrast -"

// A quarter turn.
void TurnPicture(TPicture& picture, Turn turn);

// Brings the longer side down to maxDimension (Lanczos3); with 0 the
// picture is brought to whenZero instead.
void ResizePicture(TPicture& picture, int maxDimension, const TRect& whenZero = TRect{});
// Resizes to ResizeTarget of the form (Lanczos3); nothing when that is the
// picture's own size. Throws what ResizeTarget throws, changing nothing.
void ResizePicture(TPicture& picture, const ResizeForm& form);

void SharpenPicture(TPicture& picture);
void ChangeContrast(TPicture& picture, ContrastStep step);
void FramePicture(TPicture& picture, FrameKind kind, const FrameSettings& settings);

// Keeps only the rectangle; parts of it beyond the picture are white.
void CropPicture(TPicture& picture, const TRect& rect);

// Draws the title with its label's top-left at `at`; label is the size of
// the title's label, which the frame goes around.
void DrawTitleOn(TPicture& picture, const QString& caption, const TitleSettings& title, TPoint at, QSize label);

// The text watermark of a caption: the title's lettering on white.
std::unique_ptr<TBitmap> MakeTextWatermark(const QString& caption, const TitleSettings& title, QSize label);

// Blends the watermark in with its top-left at `at` by percent, resampled
// to `size` first when one is given. One with an alpha channel blends by
// its alpha; in any other, its top-left pixel's colour is transparent (and
// becomes clear alpha when it is resampled).
// Returns false, changing nothing, when it reaches below the picture (the
// caller says kWatermarkTooTall); throws "Scan line index out of range"
// when it reaches above it.
bool BlendWatermarkOn(TPicture& picture, const TGraphic& mark, TPoint at, int percent, QSize size = QSize());
