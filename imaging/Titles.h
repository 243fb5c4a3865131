// SPDX-License-Identifier: MIT
// Drawing titles into pictures: the lettering in its look, the rounded
// frame around it, the text watermark, and the crop's copy. Shared by the
// window's commands and the command-line tool.
#pragma once

#include <memory>

#include <QString>
#include <QSize>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

// Raised lettering has its light edge up-left and its dark edge down-right,
// sunken the reverse. None draws the plain text only.
enum class TitleLook { None, Normal, Raised, Sunken };

// The text's top-left character cell at (x, y), after the two shadow
// passes of a raised or sunken look; no accelerator processing.
void DrawTitle(TCanvas& canvas, int x, int y, const QString& text, const TFont& font, TitleLook look);

// The unfilled rounded frame of a title whose label covers (x, y, w, h):
// 6 pixels wider on each side, 4 pixels taller below, 2-pixel pen.
void DrawTitleFrame(TCanvas& canvas, int x, int y, int w, int h, TColor color);

// A white (w + 6) x (h + 3) bitmap with the text at (1, 1), white being
// its transparent colour.
std::unique_ptr<TBitmap> TextWatermark(const QString& text, const TFont& font, TitleLook look, int w, int h);

// A new 24-bit bitmap of the rectangle's size holding the pixels of rect;
// parts of rect outside the picture stay white.
std::unique_ptr<TBitmap> CropBitmap(TBitmap& source, const TRect& rect);
