// SPDX-License-Identifier: MIT
#include "Primitives.h"

#include "platform/Canvas.h"

// Helpers that create, paint and convert bitmaps, holding no state between calls. Painting goes
// through the bitmap's own canvas, new bitmaps pass to the caller as unique_ptr, and a null
// graphic or bitmap makes a call do nothing or return null.
void GraphicBounds(const TGraphic* graphic, TRect& rect)
{
    if (graphic)
        rect = Rect(0, 0, graphic->Width(), graphic->Height());
}

std::unique_ptr<TBitmap> NewBitmap24(int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    return bitmap;
}

// Left and Top are not subtracted: (10, 10, 50, 40) gives 50 x 40, not 40 x 30.
std::unique_ptr<TBitmap> NewBitmap24Rect(const TRect& rect) { return NewBitmap24(rect.Right, rect.Bottom); }

void FillBitmap(TBitmap* bitmap, TColor color)
{
    if (!bitmap)
        return;
    TCanvas& canvas = bitmap->Canvas();
    canvas.Brush.Color = color;
    canvas.FillRect(canvas.ClipRect());
}

void OutlineBitmap(TBitmap* bitmap, TColor fillColor, TColor lineColor)
{
    if (!bitmap)
        return;
    TCanvas& canvas = bitmap->Canvas();
    // With a clear brush Rectangle draws its line only, so 0 cannot ask for a black inside here,
    // though FillBitmap does paint with it.
    if (fillColor == 0)
        canvas.Brush.Style = TBrushStyle::bsClear;
    else
        canvas.Brush.Color = fillColor;
    canvas.Pen.Color = lineColor;
    canvas.Rectangle(canvas.ClipRect());
}

std::unique_ptr<TBitmap> GraphicToBitmap(const TGraphic* graphic)
{
    if (!graphic)
        return nullptr;
    const QString kind = graphic->ClassName();
    // The exact class name decides, so a derived type reporting another name goes through Assign.
    const bool drawn = kind == QLatin1String("TIcon") || kind == QLatin1String("TMetafile");
    // A copied bitmap or decoded picture brings its own pixels: a white
    // picture made first would only be thrown away.
    auto result = !drawn ? std::make_unique<TBitmap>() : NewBitmap24(graphic->Width(), graphic->Height());
    result->SetTransparent(graphic->Transparent());
    if (drawn)
        result->Canvas().Draw(0, 0, *graphic);
    else
        result->Assign(*graphic);
    result->SetPalette(graphic->Palette());
    return result;
}
