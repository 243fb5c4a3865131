// SPDX-License-Identifier: MIT
#include "Commands.h"

#include "imaging/PixelRoutines.h"

TitleSettings::TitleSettings()
{
    font.SetName(QString::fromLatin1(kDefaultTitleFont));
    font.SetHeight(kDefaultTitleHeight);
    font.SetColor(kDefaultTitleColour);
}

// The pointer is borrowed: the picture keeps the bitmap, so callers never delete it. dynamic_cast
// gives null both for a null graphic and for one of another kind, so one test covers both.
TBitmap* WorkingBitmap(TPicture& picture)
{
    auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic());
    return bitmap && !bitmap->Empty() ? bitmap : nullptr;
}

void TurnPicture(TPicture& picture, Turn turn)
{
    TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    const std::unique_ptr<TBitmap> turned = turn == Turn::Right ? RotateRight90(bitmap) : RotateLeft90(bitmap);
    picture.SetBitmap(*turned);
}

void ResizePicture(TPicture& picture, int maxDimension, const TRect& whenZero)
{
    TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    // With maxDimension 0 FitRect is skipped and whenZero goes to the resampler as it came.
    TRect target = whenZero;
    if (maxDimension != 0)
        FitRect(bitmap, maxDimension, target);
    // A null result means there is nothing to take over, and the picture keeps its bitmap.
    if (const std::unique_ptr<TBitmap> resized = ResizeGraphic(bitmap, target, ResampleFilter::Lanczos3))
        picture.SetBitmap(*resized);
}

void ResizePicture(TPicture& picture, const ResizeForm& form)
{
    TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    const QSize size(bitmap->Width(), bitmap->Height());
    const QSize target = ResizeTarget(size, form);
    if (target == size)
        return;
    const TRect rect{0, 0, target.width(), target.height()};
    if (const std::unique_ptr<TBitmap> resized = ResizeGraphic(bitmap, rect, ResampleFilter::Lanczos3))
        picture.SetBitmap(*resized);
}

void SharpenPicture(TPicture& picture)
{
    TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    // Sharpening works on the picture's own bitmap in place, so no SetBitmap follows as it does
    // after a turn or a resize.
    SharpenBitmap(bitmap, kSharpenStrength);
}

void ChangeContrast(TPicture& picture, ContrastStep step)
{
    TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    ContrastBitmap(bitmap, step == ContrastStep::Up ? kContrastUp : kContrastDown);
}

void FramePicture(TPicture& picture, FrameKind kind, const FrameSettings& s)
{
    TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    // Only the two banded kinds use s.band; a plain frame ignores it.
    switch (kind) {
    case FrameKind::Plain: FrameImage(bitmap, s.frameColor, s.borderColor, s.width); break;
    case FrameKind::BandAtBottom: FrameWithBottomSpace(bitmap, s.frameColor, s.borderColor, s.band, s.width); break;
    case FrameKind::BandAtTop: FrameWithTopSpace(bitmap, s.frameColor, s.borderColor, s.band, s.width); break;
    }
}

void CropPicture(TPicture& picture, const TRect& rect)
{
    TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    picture.SetBitmap(*CropBitmap(*bitmap, rect));
}

void DrawTitleOn(TPicture& picture, const QString& caption, const TitleSettings& title, TPoint at, QSize label)
{
    TBitmap* bitmap = WorkingBitmap(picture);
    if (!bitmap)
        return;
    TCanvas& canvas = bitmap->Canvas();
    // The title goes first: the frame takes the canvas font's colour as DrawTitle leaves it, and
    // drawn earlier it would get whatever colour the canvas held before.
    DrawTitle(canvas, at.X, at.Y, caption, title.font, title.look);
    if (title.frame)
        DrawTitleFrame(canvas, at.X, at.Y, label.width(), label.height(), canvas.Font.Color());
}

std::unique_ptr<TBitmap> MakeTextWatermark(const QString& caption, const TitleSettings& title, QSize label)
{
    return TextWatermark(caption, title.font, title.look, label.width(), label.height());
}

bool BlendWatermarkOn(TPicture& picture, const TGraphic& mark, TPoint at, int percent, QSize size)
{
    TBitmap* bitmap = WorkingBitmap(picture);
    // False is kept for a watermark that is too tall, so a picture without a bitmap answers true
    // and the caller shows no message.
    if (!bitmap)
        return true;
    std::unique_ptr<TBitmap> w = GraphicToBitmap(&mark);
    // The default QSize() is invalid and so means no resampling. A size equal to the mark's own is
    // skipped too, which leaves its pixels as they are.
    if (size.isValid() && !size.isEmpty() && size != QSize(w->Width(), w->Height()) && !w->Empty()) {
        // A see-through colour would not survive resampling: it becomes alpha.
        if (w->PixelFormat() != TPixelFormat::pf32bit)
            w = KeyedToAlpha(*w, w->PixelColor(0, 0));
        // The key colour was read from the top-left pixel before this step, since resampling can
        // mix that pixel with its neighbours.
        w = ScaleWatermark(*w, size.width(), size.height());
    }
    // Here alpha decides what shows, and -1 stands where the call below passes a key colour.
    if (w->PixelFormat() == TPixelFormat::pf32bit)
        return BlendWatermark(bitmap, w.get(), -1, at.X, at.Y, percent);
    w->SetTransparentColor(w->PixelColor(0, 0));
    return BlendWatermark(bitmap, w.get(), w->TransparentColor(), at.X, at.Y, percent);
}
