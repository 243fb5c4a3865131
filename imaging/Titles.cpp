// SPDX-License-Identifier: MIT
#include "Titles.h"

#include <QFontMetrics>

#include "Primitives.h"

// The canvas keeps the font and the clear brush afterwards; the clear brush stops each text pass
// from painting a background over the pass below it.
void DrawTitle(TCanvas& canvas, int x, int y, const QString& text, const TFont& font, TitleLook look)
{
    canvas.Font = font;
    canvas.Brush.Style = TBrushStyle::bsClear;
    if (look == TitleLook::Raised || look == TitleLook::Sunken) {
        // Raised gives dark = 1: the dark copy lands at (x + 1, y + 1), the light one at (x - 1, y
        // - 1). Sunken swaps the two.
        const int dark = look == TitleLook::Sunken ? -1 : 1;
        const int light = -dark;
        canvas.Font.SetColor(cl3DDkShadow);
        canvas.TextOut(x + dark, y + dark, text);
        canvas.Font.SetColor(cl3DLight);
        canvas.TextOut(x + light, y + light, text);
        // The shadow passes changed the canvas font's colour, so the given font is put back for
        // the top pass.
        canvas.Font = font;
    }
    canvas.TextOut(x, y, text);
}

void DrawTitleFrame(TCanvas& canvas, int x, int y, int w, int h, TColor color)
{
    TRect r = Rect(x, y, x + w, y + h);
    InflateRect(r, 6, 2);
    // A label of (10, 20, 100, 30) becomes (4, 18, 116, 52) by the inflation and (4, 20, 116, 54)
    // here, so the top edge stays level with the label.
    OffsetRect(r, 0, 2);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = color;
    canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, 20, 20);
}

std::unique_ptr<TBitmap> TextWatermark(const QString& text, const TFont& font, TitleLook look, int w, int h)
{
    TRect r = Rect(0, 0, w, h);
    InflateRect(r, 6, 3);
    auto bitmap = NewBitmap24Rect(r);
    bitmap->SetTransparent(true);
    DrawTitle(bitmap->Canvas(), 1, 1, text, font, look);
    return bitmap;
}

std::unique_ptr<TBitmap> CropBitmap(TBitmap& source, const TRect& rect)
{
    auto cropped = NewBitmap24(rect.Width(), rect.Height());
    cropped->Canvas().CopyRect(cropped->Canvas().ClipRect(), source.Canvas(), rect);
    return cropped;
}
