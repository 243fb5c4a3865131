// SPDX-License-Identifier: MIT
// A picture smaller than the view is shown in its middle; the crop, the
// title, the watermark and "Resize" map through that placement, and a
// start in the grey margin is kept on the picture.
#include "WindowFixture.h"
#include "app/CropTool.h"
#include "imaging/PixelRoutines.h"

namespace {
class CentredView : public WindowTest {
protected:
    // A 200 x 100 gradient, fitted (it is shown at 100 %, centred).
    MainWindow& small()
    {
        MainWindow& f = open({writeBmp(QStringLiteral("g.bmp"), source)});
        f.SetClientSize(800, 500);
        return f;
    }
    QPoint origin() const
    {
        const TRect r = form->pictureView->ViewRect();
        return {r.Left, r.Top};
    }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(form->pictureView, Qt::LeftButton, Qt::ShiftModifier, from);
        QTest::mouseMove(form->pictureView, to);
        caption = form->windowTitle();
        QTest::mouseRelease(form->pictureView, Qt::LeftButton, Qt::ShiftModifier, to);
        QTest::keyClick(form.get(), Qt::Key_Return); // the selection stays until Enter crops
    }
    const TBitmap& picture() { return form->pictureView->Picture().Bitmap(); }
    const TBitmap source = GradientBitmap(200, 100);
    QString caption;
};
} // namespace

TEST_F(CentredView, SmallPictureSitsInTheMiddle)
{
    MainWindow& f = small();
    EXPECT_EQ(f.pictureView->ViewRect(), Rect(300, 200, 500, 300));
    // Unticked "View" (100 %) and zoomed: still centred while it fits.
    f.fitViewBox->click();
    EXPECT_EQ(f.pictureView->ViewRect(), Rect(300, 200, 500, 300));
    QTest::keyClick(&f, Qt::Key_Plus);
    EXPECT_EQ(f.pictureView->ViewRect(), Rect(250, 175, 550, 325));
    // Larger than the view: from the top-left, scrolled.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&f, Qt::Key_Plus);
    EXPECT_EQ(f.pictureView->ViewRect().Left, 0);
    EXPECT_EQ(f.pictureView->ViewRect().Top, 0);
}

TEST_F(CentredView, ViewPointsMapToPicturePixelsKeptOnThePicture)
{
    MainWindow& f = small();
    const TPictureView& v = *f.pictureView;
    const struct {
        int x, y;
        TPoint pixel;
    } points[] = {{300, 200, {0, 0}}, {350, 240, {50, 40}}, {10, 10, {0, 0}}, {799, 499, {199, 99}},
                  {400, 10, {100, 0}}, {10, 260, {0, 60}}};
    for (const auto& p : points) {
        const TPoint got = v.ToPicture(p.x, p.y);
        EXPECT_EQ(got.X, p.pixel.X) << p.x << "," << p.y;
        EXPECT_EQ(got.Y, p.pixel.Y) << p.x << "," << p.y;
    }
    const TPoint back = v.FromPicture(50, 40);
    EXPECT_EQ(QPoint(back.X, back.Y), QPoint(350, 240));
    EXPECT_EQ(ViewToImageRect(Rect(0, 0, 400, 250), v, 0, 0), Rect(0, 0, 100, 50));
    EXPECT_EQ(ViewToImageRect(Rect(310, 205, 550, 320), v, 0, 0), Rect(10, 5, 250, 120));
}

TEST_F(CentredView, CropCutsWhatTheRectangleShows)
{
    MainWindow& f = small();
    drag(origin() + QPoint(20, 10), origin() + QPoint(120, 60));
    EXPECT_EQ(caption, QStringLiteral("100 x 50"));
    ASSERT_EQ(picture().Width(), 100);
    ASSERT_EQ(picture().Height(), 50);
    EXPECT_EQ(picture().PixelColor(0, 0), source.PixelColor(20, 10));
    EXPECT_EQ(picture().PixelColor(99, 49), source.PixelColor(119, 59));
    // A drag begun in the grey margin, above and left of the picture,
    // starts at its corner.
    f.undoAction->trigger();
    drag(QPoint(5, 5), origin() + QPoint(50, 30));
    EXPECT_EQ(caption, QStringLiteral("50 x 30"));
    ASSERT_EQ(picture().Width(), 50);
    EXPECT_EQ(picture().PixelColor(0, 0), source.PixelColor(0, 0));
    // Wholly in the margin: nothing to crop, nothing changes.
    f.undoAction->trigger();
    drag(QPoint(5, 5), QPoint(100, 100));
    EXPECT_EQ(picture().Width(), 200);
    EXPECT_FALSE(f.document().CanUndo());
}

TEST_F(CentredView, TitleAndWatermarkLandWhereTheyShow)
{
    MainWindow& f = small();
    f.titleLabel->SetCaption(QStringLiteral("M "));
    // A double click in the margin puts the label on the picture's corner.
    QTest::mouseDClick(f.pictureView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    EXPECT_EQ(f.titleLabel->pos(), origin());
    QTest::mouseDClick(f.pictureView, Qt::LeftButton, Qt::NoModifier, origin() + QPoint(40, 20));
    EXPECT_EQ(f.titleLabel->pos(), origin() + QPoint(40, 20));
    const TBitmap before = picture();
    f.setTitleAction->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_NE(picture().PixelColor(45, 30), before.PixelColor(45, 30)); // the title's ink
    EXPECT_EQ(picture().PixelColor(30, 10), before.PixelColor(30, 10)); // left of and above it
    // A label dragged into the margin is set at the picture's edge, with no error.
    f.undoAction->trigger();
    f.titleLabel->move(origin() - QPoint(60, 40));
    f.setTitleAction->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(f.document().Steps().UndoSteps(), 1u);

    auto grey = NewBitmap24(200, 100);
    FillBitmap(grey.get(), RGBColor(100, 100, 100));
    f.loadImage(writeBmp(QStringLiteral("grey.bmp"), *grey));
    dialogs.openAnswers = {writeBmp(QStringLiteral("mark.bmp"), GradientBitmap(20, 10))};
    f.watermarkToolChoice->click();
    f.newWatermarkAction->trigger();
    f.blendPercent->SetValue(50);
    const TColor m = GradientBitmap(20, 10).PixelColor(5, 3);
    const TColor blended = RGBColor((100 + GetRValue(m)) / 2, (100 + GetGValue(m)) / 2, (100 + GetBValue(m)) / 2);
    const QPoint at = origin() + QPoint(30, 40);
    f.watermarkImage->SetBounds(at.x(), at.y(), 0, 0);
    f.setWatermarkAction->trigger();
    EXPECT_EQ(picture().PixelColor(35, 43), blended);
    // From the margin: at the picture's corner.
    f.undoAction->trigger();
    f.watermarkImage->SetBounds(origin().x() - 50, origin().y() - 50, 0, 0);
    f.setWatermarkAction->trigger();
    EXPECT_EQ(picture().PixelColor(5, 3), blended);
}

// "Resize" with no limit makes the picture the size it is shown at.
TEST_F(CentredView, ResizeTakesTheShownSize)
{
    MainWindow& f = open({writeBmp(QStringLiteral("big.bmp"), GradientBitmap(1600, 1200))});
    f.SetClientSize(800, 500);
    ASSERT_EQ(f.pictureView->ViewRect(), Rect(67, 0, 733, 500));
    f.resizeLimit->SetValue(0);
    f.resizeButton->click();
    EXPECT_EQ(picture().Width(), 666);
    EXPECT_EQ(picture().Height(), 500);
}
