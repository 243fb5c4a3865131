// The picture commands: quarter turns, resize, sharpen, contrast, frames.
// Each takes the undo snapshot (the turns excepted), calls the bitmap
// routine on the working picture and repaints the view.
#include "Form1.h"

#include "complib/bitmapstuff.h"

TBitmap* TForm1::workingBitmap()
{
    auto* bitmap = dynamic_cast<TBitmap*>(Image1->Picture().Graphic());
    return bitmap && !bitmap->Empty() ? bitmap : nullptr;
}

void TForm1::rotate(std::unique_ptr<TBitmap> (*turn)(TBitmap*))
{
    auto* bitmap = dynamic_cast<TBitmap*>(Image1->Picture().Graphic());
    if (!bitmap)
        return;
    const std::unique_ptr<TBitmap> turned = turn(bitmap);
    Image1->Picture().SetBitmap(*turned);
    Image1->Invalidate();
    PictureChanged(this);
}

void TForm1::RBtnClick() { rotate(RotateRight90); }

void TForm1::LBtnClick() { rotate(RotateLeft90); }

void TForm1::Button2Click()
{
    TBitmap* bitmap = workingBitmap();
    if (!bitmap)
        return;
    SaveUndo();
    TRect target;
    if (SpinEdit3->Value() != 0)
        FitRect(bitmap, SpinEdit3->Value(), target);
    else
        target = Image1->ViewRect();
    const std::unique_ptr<TBitmap> resized = ResizeGraphic(bitmap, target, 5);
    if (resized)
        Image1->Picture().SetBitmap(*resized);
    Image1->Invalidate();
}

void TForm1::applyToPixels(const std::function<void(TBitmap*)>& routine)
{
    TBitmap* bitmap = workingBitmap();
    if (!bitmap)
        return;
    SaveUndo();
    routine(bitmap);
    Image1->Invalidate();
}

void TForm1::Sharpenimage1Click() { applyToPixels([](TBitmap* b) { SharpenBitmap(b, 2.0f); }); }

void TForm1::Contrast1Click() { applyToPixels([](TBitmap* b) { ContrastBitmap(b, 15); }); }

void TForm1::Contrast2Click() { applyToPixels([](TBitmap* b) { ContrastBitmap(b, -10); }); }

void TForm1::frame(int kind)
{
    TBitmap* bitmap = workingBitmap();
    if (!bitmap)
        return;
    SaveUndo();
    const int width = SpinEdit2->Value();
    const int band = Movinglabel1->ClientHeight();
    const TColor border = Shape2->BrushColor();
    const TColor fill = Shape1->BrushColor();
    if (kind == 0)
        FrameImage(bitmap, fill, border, width);
    else if (kind == 1)
        FrameWithBottomSpace(bitmap, fill, border, band, width);
    else
        FrameWithTopSpace(bitmap, fill, border, band, width);
    Image1->Invalidate();
}

void TForm1::SpeedButton4Click() { frame(0); }

void TForm1::SpeedButton5Click() { frame(1); }

void TForm1::SpeedButton6Click() { frame(2); }
