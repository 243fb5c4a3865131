// SPDX-License-Identifier: MIT
#include "Frames.h"

#include <QCoreApplication>

#include "Primitives.h"
#include "Resample.h"
#include "platform/Canvas.h"
#include "platform/SizeLimit.h"

namespace {

// What tells the three frames apart. Sizes are 64-bit so that absurd typed
// widths or bands are refused instead of overflowing.
struct FrameLayout {
    int64_t framedWidth, framedHeight;
    int64_t shrinkX, shrinkY; // taken off the picture's size when the frame width is over 0
    int innerX, innerY;       // where the shrunk picture is drawn
};

void frameGraphic(TGraphic* graphic, TColor frameColor, TColor borderColor, int frameWidth,
                  const FrameLayout& layout)
{
    auto* target = dynamic_cast<TBitmap*>(graphic);
    if (!target)
        throw Exception(QCoreApplication::translate("Frames", "Only a bitmap can be framed"));

    int64_t innerW = graphic->Width();
    int64_t innerH = graphic->Height();
    if (frameWidth > 0) {
        innerW -= layout.shrinkX;
        innerH -= layout.shrinkY;
    }
    if (innerW < 0 || innerH < 0)
        throw Exception(QCoreApplication::translate("Frames", "Frame width %1 is too large for a picture of %2 x %3")
                            .arg(frameWidth)
                            .arg(graphic->Width())
                            .arg(graphic->Height()));
    CheckPictureSize(layout.framedWidth, layout.framedHeight, 24);

    auto framed = NewBitmap24(int(layout.framedWidth), int(layout.framedHeight));
    if (borderColor == 0)
        FillBitmap(framed.get(), frameColor);
    else
        OutlineBitmap(framed.get(), frameColor, borderColor);
    // The shrunk picture goes straight into the frame where it fits inside
    // (a frame width of 0 or less puts it partly outside, to be clipped).
    const TRect inner = Rect(layout.innerX, layout.innerY, layout.innerX + int(innerW), layout.innerY + int(innerH));
    if (inner.Left >= 0 && inner.Top >= 0 && inner.Right <= framed->Width() && inner.Bottom <= framed->Height()) {
        StretchIntoBitmap(graphic, *framed, inner, ResampleFilter::Lanczos3);
    } else if (const std::unique_ptr<TBitmap> picture =
                   ResizeGraphic(graphic, Rect(0, 0, int(innerW), int(innerH)), ResampleFilter::Lanczos3)) {
        // An inner size of zero gives an empty picture, which draws nothing.
        framed->Canvas().Draw(layout.innerX, layout.innerY, *picture);
    }
    target->Assign(*framed);
}

} // namespace

void FrameImage(TGraphic* graphic, TColor frameColor, TColor borderColor, int frameWidth)
{
    if (!graphic)
        return;
    const int64_t b = frameWidth;
    frameGraphic(graphic, frameColor, borderColor, frameWidth,
                 {graphic->Width(), graphic->Height(), 2 * b, 2 * b, frameWidth, frameWidth});
}

void FrameWithTopSpace(TGraphic* graphic, TColor frameColor, TColor borderColor, int bandHeight, int frameWidth)
{
    if (!graphic)
        return;
    const int64_t b = frameWidth;
    frameGraphic(graphic, frameColor, borderColor, frameWidth,
                 {graphic->Width(), int64_t(graphic->Height()) + bandHeight, 2 * b, b, frameWidth, bandHeight});
}

void FrameWithBottomSpace(TGraphic* graphic, TColor frameColor, TColor borderColor, int bandHeight, int frameWidth)
{
    if (!graphic)
        return;
    const int64_t b = frameWidth;
    frameGraphic(graphic, frameColor, borderColor, frameWidth,
                 {graphic->Width(), int64_t(graphic->Height()) + bandHeight - b, 2 * b, 2 * b, frameWidth,
                  frameWidth});
}
