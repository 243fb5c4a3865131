// SPDX-License-Identifier: MIT
// Selection and crop: Alt+drag or Shift+drag over the picture draws the
// dotted rectangle; letting go with the key held crops to the rectangle
// between the two corners, whichever way it was dragged.
#include "Form1.h"

#include <algorithm>
#include <cmath>

#include "FocusOverlay.h"
#include "complib/bitmapstuff.h"
#include "platform/Canvas.h"

TRect ViewToImageRect(const TRect& rect, const TImageRect& view, int horzPosition, int vertPosition)
{
    if (view.ViewWidth() == 0 || view.ViewHeight() == 0)
        return Rect(0, 0, 0, 0);
    const double sx = double(view.Picture().Width()) / double(view.ViewWidth());
    const double sy = double(view.Picture().Height()) / double(view.ViewHeight());
    // Products in extended precision, rounded half to even.
    auto scale = [](int v, double s) { return int(std::llrint(static_cast<long double>(v) * static_cast<long double>(s))); };
    return Rect(scale(rect.Left, sx) + horzPosition, scale(rect.Top, sy) + vertPosition,
                scale(rect.Right, sx) + horzPosition, scale(rect.Bottom, sy) + vertPosition);
}

void TForm1::drawFocusRect(const TRect& rect)
{
    if (!overlay_)
        overlay_ = new FocusOverlay(ClientArea());
    overlay_->toggle(rect);
}

namespace {
// The rectangle between two corners, left above right.
TRect normalised(const TRect& r)
{
    return Rect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                std::max(r.Top, r.Bottom));
}

// Alt+drag selects, and Shift+drag too: many window managers take Alt+drag
// for moving the window, so there Alt never reaches the picture.
bool selectKeyHeld(Qt::KeyboardModifiers shift) { return shift & (Qt::AltModifier | Qt::ShiftModifier); }
} // namespace

void TForm1::Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    FDownX = x;
    FDownY = y;
    if (!selectKeyHeld(shift) || button != Qt::LeftButton)
        return;
    // The selection is measured on the whole picture.
    EnsureFullPicture();
    SelectOrigin = TPoint{x - HorzScrollBar().Position(), y - VertScrollBar().Position()};
    Selecting = true;
    SelectRect = Rect(SelectOrigin.X, SelectOrigin.Y, SelectOrigin.X, SelectOrigin.Y);
    drawFocusRect(SelectRect);
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (!Selecting)
        return;
    drawFocusRect(SelectRect);
    SelectRect = normalised(
        Rect(SelectOrigin.X, SelectOrigin.Y, x - HorzScrollBar().Position(), y - VertScrollBar().Position()));
    drawFocusRect(SelectRect);
    const TRect r = ViewToImageRect(SelectRect, *Image1, HorzScrollBar().Position(), VertScrollBar().Position());
    setCaption(QStringLiteral("%1 x %2").arg(r.Width()).arg(r.Height()));
}

void TForm1::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers shift, int, int)
{
    if (!Selecting)
        return;
    Selecting = false;
    drawFocusRect(SelectRect);
    SelectRect = ViewToImageRect(SelectRect, *Image1, HorzScrollBar().Position(), VertScrollBar().Position());
    // Let go of the key first, or nothing selected: nothing is cropped and
    // the caption shows the picture again.
    if (!selectKeyHeld(shift) || SelectRect.Width() <= 0 || SelectRect.Height() <= 0) {
        UpdateView();
        return;
    }
    struct Finally {
        TForm1* f;
        ~Finally()
        {
            f->Image1->Invalidate();
            f->setCaption(f->document_->Source());
        }
    } finally{this};
    const TRect selected = SelectRect;
    document_->Change([&](TPicture& p) { p.SetBitmap(*CropBitmap(p.Bitmap(), selected)); });
}

void TForm1::Image1DblClick()
{
    const int x = FDownX - HorzScrollBar().Position();
    const int y = FDownY - VertScrollBar().Position();
    if (Movinglabel1->isVisible())
        Movinglabel1->move(x, y);
    else
        movingimage1->SetBounds(x, y, movingimage1->width(), movingimage1->height());
}
