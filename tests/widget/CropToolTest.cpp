// SPDX-License-Identifier: MIT
// The crop selection in the window: it stays after the drag with its
// handles and the crop bar, held to the aspect chosen; a handle, the bar's
// fields and the aspect reshape it; Enter, a double click inside or "Crop"
// crop as one step; Escape drops it; the aspect is remembered.
#include <QFile>

#include "WindowFixture.h"
#include "app/CropBar.h"

namespace {
class CropToolTest : public WindowTest {
protected:
    // A 600 x 400 gradient, shown at 100 % in the middle of the view.
    MainWindow& photo()
    {
        MainWindow& f = open({writeBmp(QStringLiteral("g.bmp"), source)});
        f.SetClientSize(800, 500);
        return f;
    }
    // A view point of a picture edge.
    QPoint at(int x, int y) const
    {
        const TPoint p = form->pictureView->FromPicture(x, y);
        return {p.X, p.Y};
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys)
    {
        QTest::mousePress(form->pictureView, Qt::LeftButton, keys, from);
        QTest::mouseMove(form->pictureView, to);
        QTest::mouseRelease(form->pictureView, Qt::LeftButton, keys, to);
    }
    bool overlayShown() const
    {
        for (const QWidget* w : form->findChildren<QWidget*>())
            if (w->property("fixedOverlay").toBool() && w->isVisible())
                return true;
        return false;
    }
    CropBar& bar() const { return *form->cropTool().bar(); }
    const TBitmap& picture() const { return form->pictureView->Picture().Bitmap(); }
    const TBitmap source = GradientBitmap(600, 400);
};
} // namespace

// A 3:2 selection dragged, widened by its corner handle, typed narrower,
// then Enter: one step, the picture's part that was selected.
TEST_F(CropToolTest, PresetDragHandleTypedSizeThenEnter)
{
    MainWindow& f = photo();
    f.cropTool().setAspect({.preset = AspectPreset::ThreeTwo});
    drag(at(100, 100), at(400, 250), Qt::ShiftModifier);
    EXPECT_EQ(f.cropTool().selection(), Rect(100, 100, 400, 300));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("300 x 200"));
    EXPECT_TRUE(overlayShown());
    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().widthField->value(), 300);
    EXPECT_EQ(bar().heightField->value(), 200);
    // The bar sits clear of the status line and the tool bar.
    EXPECT_FALSE(bar().geometry().intersects(f.statusLine->geometry()));
    EXPECT_FALSE(bar().geometry().intersects(f.toolBar->geometry()));

    // The bottom-right handle, without a key: the ratio holds.
    drag(at(400, 300), at(460, 320), Qt::NoModifier);
    EXPECT_EQ(f.cropTool().selection(), Rect(100, 100, 460, 340));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("360 x 240"));
    EXPECT_EQ(picture().Width(), 600); // adjusting crops nothing

    // A typed width; the height follows the ratio.
    bar().widthField->setValue(150);
    EXPECT_EQ(f.cropTool().selection(), Rect(100, 100, 250, 200));
    EXPECT_EQ(bar().heightField->value(), 100);
    // Out of range: kept on the picture.
    bar().xField->setValue(5000);
    EXPECT_EQ(f.cropTool().selection(), Rect(450, 100, 600, 200));
    bar().xField->setValue(100);

    QTest::keyClick(&f, Qt::Key_Return);
    ASSERT_EQ(picture().Width(), 150);
    ASSERT_EQ(picture().Height(), 100);
    EXPECT_EQ(picture().PixelColor(0, 0), source.PixelColor(100, 100));
    EXPECT_EQ(picture().PixelColor(149, 99), source.PixelColor(249, 199));
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(bar().isVisible());
    EXPECT_FALSE(f.cropTool().active());
    f.undoAction->trigger();
    EXPECT_EQ(picture().Width(), 600);
    EXPECT_FALSE(f.document().CanUndo()); // the crop was one step
}

// In a window too narrow for one row the bar takes two, every control on
// screen, still at the foot of the window.
TEST_F(CropToolTest, BarFitsANarrowWindow)
{
    const struct {
        int width;
        bool twoRows;
    } cases[] = {{1100, false}, {430, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        MainWindow& f = photo();
        f.SetClientSize(c.width, 500);
        drag(at(10, 10), at(100, 100), Qt::ShiftModifier);
        ASSERT_TRUE(bar().isVisible());
        const QRect cropAt(bar().cancelButton->mapTo(f.ClientArea(), QPoint(0, 0)), bar().cancelButton->size());
        EXPECT_LE(cropAt.right(), f.ClientWidth());
        EXPECT_EQ(bar().geometry().bottom() + 1, f.ClientArea()->height());
        EXPECT_EQ(bar().xField->y() > bar().aspectList->geometry().bottom(), c.twoRows);
    }
}

// Escape, "Cancel", a picture that changes size and an adjusted selection
// made empty all drop the selection; none is a step.
TEST_F(CropToolTest, DroppedSelectionsChangeNothing)
{
    MainWindow& f = photo();
    const QString shown = f.windowTitle();
    const struct {
        const char* name;
        std::function<void()> drop;
    } drops[] = {
        {"Escape", [&] { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Cancel", [&] { bar().cancelButton->click(); }},
        {"a side dragged onto its opposite", [&] { drag(at(300, 200), at(100, 200), Qt::NoModifier); }},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.name);
        drag(at(100, 100), at(300, 200), Qt::AltModifier);
        ASSERT_TRUE(f.cropTool().active());
        d.drop();
        EXPECT_FALSE(f.cropTool().active());
        EXPECT_FALSE(overlayShown());
        EXPECT_FALSE(bar().isVisible());
        EXPECT_EQ(f.windowTitle(), shown);
        QTest::keyClick(&f, Qt::Key_Return); // nothing left to crop
        EXPECT_EQ(picture().Width(), 600);
        EXPECT_FALSE(f.document().CanUndo());
    }
    // A turn: the selection measured the picture before it.
    drag(at(100, 100), at(300, 200), Qt::AltModifier);
    f.turnRightButton->click();
    EXPECT_FALSE(f.cropTool().active());
    EXPECT_FALSE(overlayShown());
}

// A double click inside the selection crops; outside it the title label
// goes there as before. "Crop" on the bar crops too.
TEST_F(CropToolTest, DoubleClickInsideOrCropButton)
{
    MainWindow& f = photo();
    drag(at(100, 100), at(300, 200), Qt::ShiftModifier);
    QTest::mouseDClick(f.pictureView, Qt::LeftButton, Qt::NoModifier, at(200, 150));
    ASSERT_EQ(picture().Width(), 200);
    EXPECT_EQ(picture().Height(), 100);
    EXPECT_EQ(picture().PixelColor(0, 0), source.PixelColor(100, 100));

    drag(at(10, 10), at(60, 50), Qt::ShiftModifier);
    bar().cropButton->click();
    EXPECT_EQ(picture().Width(), 50);
    EXPECT_EQ(picture().Height(), 40);

    // No selection now: the title label goes where it was double-clicked.
    QTest::mouseDClick(f.pictureView, Qt::LeftButton, Qt::NoModifier, at(30, 20));
    EXPECT_EQ(picture().Width(), 50);
    EXPECT_EQ(f.titleLabel->pos(), at(30, 20));
}

// At 200 % the selection is measured in picture pixels and the overlay
// follows the view when it zooms back to fit.
TEST_F(CropToolTest, AnyZoomMapsThroughTheView)
{
    MainWindow& f = photo();
    QTest::keyClick(&f, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Plus);
    QTest::keyClick(&f, Qt::Key_Plus);
    ASSERT_EQ(f.pictureView->ViewWidth(), 1200);
    drag(at(250, 150), at(350, 210), Qt::ShiftModifier);
    EXPECT_EQ(f.cropTool().selection(), Rect(250, 150, 350, 210));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("100 x 60"));
    QTest::keyClick(&f, Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(f.cropTool().active());
    EXPECT_EQ(f.cropTool().selection(), Rect(250, 150, 350, 210));
    EXPECT_TRUE(f.cropTool().inside(at(300, 180).x(), at(300, 180).y()));
    EXPECT_FALSE(f.cropTool().inside(at(240, 180).x(), at(240, 180).y()));
    QTest::keyClick(&f, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(picture().Width(), 100);
    EXPECT_EQ(picture().PixelColor(0, 0), source.PixelColor(250, 150));
}

// The aspect chosen on the bar reshapes the selection and is kept in the
// settings file for the next start; an unreadable one reads as free.
TEST_F(CropToolTest, AspectChoiceReshapesAndIsRemembered)
{
    MainWindow& f = photo();
    drag(at(100, 100), at(400, 300), Qt::ShiftModifier);
    bar().aspectList->setCurrentIndex(bar().aspectList->findData(int(AspectPreset::Custom)));
    EXPECT_TRUE(bar().customWidth->isEnabled());
    bar().customWidth->setValue(5);
    bar().customHeight->setValue(7);
    bar().orientation->setCurrentIndex(1);
    // Upright 5:7 (to rounding), on the picture, about the same middle.
    const TRect r = f.cropTool().selection();
    EXPECT_LE(std::abs(r.Width() * 7 - r.Height() * 5), 7);
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= 600 && r.Bottom <= 400);
    EXPECT_NEAR(r.Left + r.Right, 500, 60);
    EXPECT_NEAR(r.Top + r.Bottom, 400, 60);
    EXPECT_EQ(f.cropTool().aspect(), (CropAspect{AspectPreset::Custom, 5, 7, true}));
    f.saveSettings();
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("CropAspect=5:7 portrait"));
    file.close();

    MainWindow& again = photo();
    EXPECT_EQ(again.cropTool().aspect(), (CropAspect{AspectPreset::Custom, 5, 7, true}));
    drag(at(0, 0), at(600, 400), Qt::ShiftModifier);
    EXPECT_EQ(again.cropTool().selection(), Rect(0, 0, 286, 400));
    EXPECT_EQ(bar().aspect(), again.cropTool().aspect());
    EXPECT_FALSE(bar().orientation->currentIndex() == 0);
}
