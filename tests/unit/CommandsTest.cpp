// SPDX-License-Identifier: MIT
// The picture commands call their routines with the program's own
// strengths; the window and mervane-convert are checked against the
// commands, so the numbers live here once.
#include <functional>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "TestSupport.h"
#include "imaging/Commands.h"
#include "imaging/PixelRoutines.h"

// Holds each picture command to the pixel routine it stands for. The command runs on a TPicture
// and the routine on a TBitmap taken from the same source, and the two results must agree exactly,
// since SamePixels is called without a tolerance. Strengths such as 2.0 for sharpening or 15 and
// -10 for contrast are written out on the routine side, so a changed strength in a command fails
// here. Titles and watermarks also need a label size, measured before they are drawn. The last
// test sends one picture without pixels through the commands.
TEST(Commands, EachCallsItsRoutine)
{
    FrameSettings frame;
    frame.width = 3;
    frame.band = 11;
    frame.frameColor = clRed;
    frame.borderColor = clBlue;
    struct Case {
        const char* name;
        std::function<void(TPicture&)> command;
        std::function<void(TBitmap&)> routine;
    };
    // The 40 x 30 source explains the sizes: a width of 30 asks for 30 * 30 / 40 = 22.5 rows,
    // expected as 23, and a value of 80 exceeds both sides, so its routine does nothing. The crop
    // from (-2, 3) to (20, 13) is 22 x 10 and starts two columns left of the picture. The frame
    // lambdas hold frame by reference, so it must outlive them.
    const Case cases[] = {
        {"sharpen", SharpenPicture, [](TBitmap& b) { SharpenBitmap(&b, 2.0f); }},
        {"contrast +", [](TPicture& p) { ChangeContrast(p, ContrastStep::Up); }, [](TBitmap& b) { ContrastBitmap(&b, 15); }},
        {"contrast -", [](TPicture& p) { ChangeContrast(p, ContrastStep::Down); }, [](TBitmap& b) { ContrastBitmap(&b, -10); }},
        {"right", [](TPicture& p) { TurnPicture(p, Turn::Right); }, [](TBitmap& b) { b = *RotateRight90(&b); }},
        {"left", [](TPicture& p) { TurnPicture(p, Turn::Left); }, [](TBitmap& b) { b = *RotateLeft90(&b); }},
        {"resize", [](TPicture& p) { ResizePicture(p, 25); },
         [](TBitmap& b) {
             TRect r;
             FitRect(&b, 25, r);
             b = *ResizeGraphic(&b, r, ResampleFilter::Lanczos3);
         }},
        {"resize to a width", [](TPicture& p) { ResizePicture(p, ResizeForm{.by = ResizeBy::Width, .value = 30}); },
         [](TBitmap& b) { b = *ResizeGraphic(&b, Rect(0, 0, 30, 23), ResampleFilter::Lanczos3); }},
        {"resize form not enlarging", [](TPicture& p) { ResizePicture(p, ResizeForm{.value = 80}); }, [](TBitmap&) {}},
        {"resize 0 to the view", [](TPicture& p) { ResizePicture(p, 0, Rect(0, 0, 17, 9)); },
         [](TBitmap& b) { b = *ResizeGraphic(&b, Rect(0, 0, 17, 9), ResampleFilter::Lanczos3); }},
        {"frame", [&](TPicture& p) { FramePicture(p, FrameKind::Plain, frame); },
         [](TBitmap& b) { FrameImage(&b, clRed, clBlue, 3); }},
        {"bottom band", [&](TPicture& p) { FramePicture(p, FrameKind::BandAtBottom, frame); },
         [](TBitmap& b) { FrameWithBottomSpace(&b, clRed, clBlue, 11, 3); }},
        {"top band", [&](TPicture& p) { FramePicture(p, FrameKind::BandAtTop, frame); },
         [](TBitmap& b) { FrameWithTopSpace(&b, clRed, clBlue, 11, 3); }},
        {"crop", [](TPicture& p) { CropPicture(p, Rect(-2, 3, 20, 13)); },
         [](TBitmap& b) { b = *CropBitmap(b, Rect(-2, 3, 20, 13)); }},
    };
    const TBitmap source = GradientBitmap(40, 30);
    for (const Case& c : cases) {
        // A new picture for each case, so no command works on the result of the one before it.
        TPicture picture;
        picture.SetBitmap(source);
        c.command(picture);
        TBitmap expected = source;
        c.routine(expected);
        EXPECT_TRUE(SamePixels(picture.Bitmap(), expected)) << c.name;
    }
}

TEST(Commands, TitlesAndWatermarks)
{
    const TBitmap source = GradientBitmap(90, 60);
    TitleSettings title;
    title.look = TitleLook::Raised;
    title.frame = true;
    const QString caption = QStringLiteral("Hi ");
    const QSize label = LabelTextSize(title.font, caption);

    TPicture titled;
    titled.SetBitmap(source);
    DrawTitleOn(titled, caption, title, TPoint{4, 5}, label);
    TBitmap expected = source;
    // Text first, then the frame at the same corner, as large as the measured label.
    DrawTitle(expected.Canvas(), 4, 5, caption, title.font, TitleLook::Raised);
    DrawTitleFrame(expected.Canvas(), 4, 5, label.width(), label.height(), clGray);
    EXPECT_TRUE(SamePixels(titled.Bitmap(), expected));

    // The mark's top-left colour is transparent; 40 percent of it is blended.
    const std::unique_ptr<TBitmap> mark = MakeTextWatermark(caption, title, label);
    TPicture marked;
    marked.SetBitmap(source);
    // A mark that starts three columns left of the picture is still accepted.
    EXPECT_TRUE(BlendWatermarkOn(marked, *mark, TPoint{-3, 2}, 40));
    expected = source;
    TBitmap w = *TextWatermark(caption, title.font, TitleLook::Raised, label.width(), label.height());
    // Has to come before the blend, which is passed w.TransparentColor() as the colour to leave
    // out.
    w.SetTransparentColor(w.PixelColor(0, 0));
    BlendWatermark(&expected, &w, w.TransparentColor(), -3, 2, 40);
    EXPECT_TRUE(SamePixels(marked.Bitmap(), expected));

    // Reaching below the picture changes nothing.
    TPicture tooLow;
    tooLow.SetBitmap(source);
    // One row too low: a mark 20 rows high would start at 41 and end at 61, past the picture's 60
    // rows.
    EXPECT_FALSE(BlendWatermarkOn(tooLow, *mark, TPoint{0, 60 - mark->Height() + 1}, 40));
    EXPECT_TRUE(SamePixels(tooLow.Bitmap(), source));
}

// Without pixels to work on, a command leaves the picture as it is.
TEST(Commands, NothingToWorkOn)
{
    // This picture holds a bitmap, but one of width 0. The loop below shares it, so each command
    // also has to leave it fit for the next.
    TPicture empty;
    empty.SetBitmap(TBitmap());
    const std::function<void(TPicture&)> commands[] = {
        SharpenPicture,
        [](TPicture& p) { ChangeContrast(p, ContrastStep::Up); },
        [](TPicture& p) { TurnPicture(p, Turn::Right); },
        [](TPicture& p) { ResizePicture(p, 10); },
        [](TPicture& p) { FramePicture(p, FrameKind::BandAtTop, FrameSettings{}); },
        [](TPicture& p) { CropPicture(p, Rect(0, 0, 5, 5)); },
        [](TPicture& p) { DrawTitleOn(p, QStringLiteral("x"), TitleSettings{}, TPoint{0, 0}, QSize(10, 10)); },
    };
    for (const auto& command : commands) {
        command(empty);
        EXPECT_TRUE(empty.HasBitmap());
        EXPECT_EQ(empty.Width(), 0);
    }
    // A bitmap without pixels counts as nothing to work on, although HasBitmap() is true for it.
    EXPECT_EQ(WorkingBitmap(empty), nullptr);
}
