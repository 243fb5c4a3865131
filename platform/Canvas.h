// SPDX-License-Identifier: MIT
// TCanvas: drawing on a bitmap with the classic device-context rules
// (no anti-aliasing for shapes, grey anti-aliased text, TextOut placing the
// top of the character cell at y). On a palette bitmap the drawing is done
// in true colour on the part of the picture it can touch, and every changed
// pixel takes the nearest palette entry.
#pragma once

#include <memory>
#include <vector>

#include <QRect>
#include <QRgb>
#include <QString>

#include "platform/Font.h"

class TBitmap;
class TGraphic;
class QPainter;
class NearestColourMap;

enum class TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

class TCanvas {
public:
    explicit TCanvas(TBitmap& owner);
    ~TCanvas();

    TBrush Brush;
    TPen Pen;
    TFont Font;

    TRect ClipRect() const;
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // The graphic at its own size, top-left at (x, y).
    void Draw(int x, int y, const TGraphic& graphic);
    // The graphic scaled to fill rect, without smoothing.
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    // Pixels of source's srcRect copied into dest, scaled if the sizes differ.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& srcRect);
    void FillRect(const TRect& rect);
    // Pen outline on the outermost pixels of rect, brush fill inside.
    void Rectangle(const TRect& rect);
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h);
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;

private:
    // Runs one drawing operation that touches nothing outside bounds
    // (picture pixels).
    template <typename Fn> void paint(const QRect& bounds, Fn&& fn);
    template <typename Fn> void paintIndexed(const QRect& bounds, Fn&& fn);
    // The nearest-colour map of a palette, kept while the palette stays.
    NearestColourMap& colourMap(const std::vector<QRgb>& palette);
    void applyPen(QPainter& p) const;
    TBitmap& owner_;
    std::vector<QRgb> mapPalette_;
    std::unique_ptr<NearestColourMap> map_;
};
