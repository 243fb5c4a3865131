// SPDX-License-Identifier: MIT
#include <QWheelEvent>

#include "WindowFixture.h"
#include "app/CropTool.h"
#include "app/ViewZoom.h"

using Zoom = WindowTest;

namespace {
// Sends the event straight to the widget. Qt counts 120 units of angle for one wheel notch;
// positive notches turn the wheel away from the user. The position is in the widget's own
// coordinates.
void wheel(QWidget* w, QPoint at, int notches, Qt::KeyboardModifiers keys)
{
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, keys, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}
QPoint scrolled(MainWindow& f) { return {f.HorzScrollBar().Position(), f.VertScrollBar().Position()}; }
// Takes the text between the first "[" in the title and the next "]", such as "37 %". It is empty
// if the title has no bracket.
QString zoomOf(MainWindow& f) { return f.windowTitle().section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0); }
} // namespace

TEST(ZoomSteps, StepFromAnyScale)
{
    const struct {
        double scale;
        int direction;
        double next;
    } cases[] = {
        {0.373, 1, 0.5}, {0.373, -1, 0.33}, {1.0, 1, 1.5}, {1.0, -1, 0.67}, {0.25, -1, 0.25},
        {8.0, 1, 8.0},   {0.334, 1, 0.5},   {0.1, 1, 0.25}, {20.0, -1, 8.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NextZoomStep(c.scale, c.direction), c.next) << c.scale << " " << c.direction;
}

TEST_F(Zoom, KeysStepFitAndShowFullSize)
{
    MainWindow& f = open({writeBmp(QStringLiteral("a.bmp"), GradientBitmap(1600, 1200))});
    // Fitted by height: a client 448 high gives 448 / 1200 = 0.373, shown as 37 %.
    EXPECT_EQ(zoomOf(f), QStringLiteral("37 %"));
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* zoom;
        bool fitted;
    } steps[] = {
        {Qt::Key_Plus, Qt::ShiftModifier, "50 %", false},
        {Qt::Key_Minus, Qt::NoModifier, "33 %", false},
        {Qt::Key_Minus, Qt::NoModifier, "25 %", false},
        {Qt::Key_Minus, Qt::ControlModifier, "25 %", false},
        {Qt::Key_1, Qt::ControlModifier, "100 %", false},
        {Qt::Key_Equal, Qt::ControlModifier, "150 %", false},
        {Qt::Key_Plus, Qt::KeypadModifier, "200 %", false},
        {Qt::Key_0, Qt::ControlModifier, "37 %", true},
    };
    // Each key starts from the zoom the one before left, so the order of the table matters. The
    // second minus reaches the lowest step and the third stays there.
    for (const auto& s : steps) {
        QTest::keyClick(&f, Qt::Key(s.key), s.modifiers);
        EXPECT_EQ(zoomOf(f), QLatin1String(s.zoom)) << s.zoom;
        EXPECT_EQ(f.fitViewBox->isChecked(), s.fitted) << s.zoom;
        // Fitted, there is nothing to scroll; otherwise the range is the full width of the
        // enlarged view.
        EXPECT_EQ(f.HorzScrollBar().Range(), s.fitted ? 0 : f.pictureView->ViewWidth()) << s.zoom;
    }
    // Typing a minus into a number field is the field's.
    f.resizeLimit->setFocus();
    // The key goes to the focused field, and the picture must stay fitted.
    QTest::keyClick(f.resizeLimit, Qt::Key_Minus);
    EXPECT_EQ(zoomOf(f), QStringLiteral("37 %"));
    // Unticking "View" is 100 %.
    f.fitViewBox->click();
    EXPECT_EQ(zoomOf(f), QStringLiteral("100 %"));
}

TEST_F(Zoom, CtrlWheelKeepsThePointUnderThePointer)
{
    MainWindow& f = open({writeBmp(QStringLiteral("a.bmp"), GradientBitmap(600, 400))});
    wheel(f.pictureView, QPoint(300, 200), 1, Qt::ControlModifier);
    EXPECT_EQ(zoomOf(f), QStringLiteral("150 %"));
    // The point lies at (450, 300) when enlarged by 1.5; less the pointer's (300, 200), that
    // leaves a scroll of (150, 100).
    EXPECT_EQ(scrolled(f), QPoint(150, 100)); // picture point (300, 200) still under the pointer
    // The view's coordinates include the scroll, so the same client point is now (300, 200) +
    // (150, 100).
    wheel(f.pictureView, QPoint(450, 300), -1, Qt::ControlModifier); // at (300, 200) of the client
    EXPECT_EQ(zoomOf(f), QStringLiteral("100 %"));
    EXPECT_EQ(scrolled(f), QPoint(0, 0));

    // A plain wheel scrolls the larger picture; over the title it sizes the font.
    QTest::keyClick(&f, Qt::Key_Plus);
    QTest::keyClick(&f, Qt::Key_Plus);
    ASSERT_EQ(zoomOf(f), QStringLiteral("200 %"));
    const QPoint before = scrolled(f);
    const int font = f.titleLabel->Font().Size();
    wheel(f.pictureView, QPoint(700, 700), -1, Qt::NoModifier);
    // One notch towards the user scrolls down by 96 pixels and leaves the horizontal position
    // alone.
    EXPECT_EQ(scrolled(f), before + QPoint(0, 96));
    EXPECT_EQ(f.titleLabel->Font().Size(), font);
    wheel(f.titleLabel, QPoint(5, 5), 1, Qt::NoModifier);
    EXPECT_EQ(f.titleLabel->Font().Size(), font + 1);
    EXPECT_EQ(scrolled(f), before + QPoint(0, 96));
}

TEST_F(Zoom, MiddleDragAndSpaceDragPan)
{
    MainWindow& f = open({writeBmp(QStringLiteral("a.bmp"), GradientBitmap(600, 400))});
    QTest::keyClick(&f, Qt::Key_1, Qt::ControlModifier);
    // The 600 x 400 picture fits the window at this zoom, so the press is not taken.
    EXPECT_FALSE(f.zoom().press(Qt::MiddleButton, QPoint())); // nothing to pan at 100 %
    QTest::keyClick(&f, Qt::Key_Plus);
    QTest::keyClick(&f, Qt::Key_Plus);
    const QPoint start = scrolled(f);
    QTest::mousePress(f.pictureView, Qt::MiddleButton, {}, QPoint(500, 400));
    QTest::mouseMove(f.pictureView, QPoint(450, 350));
    // The view moves along with the pan, so a pointer that stays still has a new position in the
    // view's coordinates. Adding the distance scrolled makes up for that.
    QTest::mouseRelease(f.pictureView, Qt::MiddleButton, {}, QPoint(450, 350) + (scrolled(f) - start));
    // The picture follows the pointer: 50 pixels left and up raises both scroll positions by 50.
    EXPECT_EQ(scrolled(f), start + QPoint(50, 50));
    EXPECT_EQ(f.pictureView->Picture().Width(), 600); // no crop, no change

    // With space held the left button pans too. The state is set directly instead of through a key
    // press.
    f.zoom().setSpaceHeld(true);
    const QPoint second = scrolled(f);
    QTest::mousePress(f.pictureView, Qt::LeftButton, {}, QPoint(600, 500));
    QTest::mouseMove(f.pictureView, QPoint(620, 530));
    QTest::mouseRelease(f.pictureView, Qt::LeftButton);
    // Dragging right and down lowers the scroll positions. The earlier pan by 50 leaves room for
    // the 20 and 30 taken off here.
    EXPECT_EQ(scrolled(f), second - QPoint(20, 30));
}

TEST_F(Zoom, CropAndTitlesMapAtAnyZoom)
{
    MainWindow& f = open({writeBmp(QStringLiteral("a.bmp"), GradientBitmap(600, 400))});
    QTest::keyClick(&f, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Plus);
    QTest::keyClick(&f, Qt::Key_Plus);
    ASSERT_EQ(zoomOf(f), QStringLiteral("200 %"));
    // The client rectangle (0, 0)-(100, 100) scrolled by (100, 50) at 200 %.
    f.HorzScrollBar().SetPosition(100);
    f.VertScrollBar().SetPosition(50);
    // Add the scroll, then divide by the scale of 2: left (0 + 100) / 2 = 50, top (0 + 50) / 2 =
    // 25, right (100 + 100) / 2 = 100, bottom (100 + 50) / 2 = 75.
    const TRect r = ViewToImageRect(Rect(0, 0, 100, 100), *f.pictureView, 100, 50);
    EXPECT_EQ(r.Left, 50);
    EXPECT_EQ(r.Top, 25);
    EXPECT_EQ(r.Right, 100);
    EXPECT_EQ(r.Bottom, 75);
    // A title is set into the picture where it shows only at 100 %.
    EXPECT_FALSE(f.isShownFullSize());
    QTest::keyClick(&f, Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(f.isShownFullSize());

    // A picture larger than the view, at 100 % and scrolled, takes the title too.
    QTest::keyClick(&f, Qt::Key_0, Qt::ControlModifier);
    // Loaded while the view is fitted, so the larger picture is shown reduced.
    f.loadImage(writeBmp(QStringLiteral("b.bmp"), GradientBitmap(1600, 1200)));
    EXPECT_FALSE(f.isShownFullSize());
    QTest::keyClick(&f, Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(f.isShownFullSize());
}

TEST_F(Zoom, EnlargedPixelsAreWholeBlocks)
{
    TBitmap checker;
    checker.Allocate(4, 4, TPixelFormat::pf24bit);
    // White where x + y is even, black elsewhere, so every neighbour across or down differs.
    for (int y = 0; y < 4; ++y) {
        uint8_t* row = checker.ScanLine(y);
        for (int x = 0; x < 4; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = (x + y) % 2 ? 0 : 255;
    }
    MainWindow& f = open({writeBmp(QStringLiteral("c.bmp"), checker)});
    // More presses than there are steps, which ends at the highest one, 800 %.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&f, Qt::Key_Plus);
    ASSERT_EQ(zoomOf(f), QStringLiteral("800 %"));
    const TRect r = f.pictureView->ViewRect();
    // At 8 times, the 4 x 4 picture covers 32 x 32 pixels from the view rectangle's corner.
    const QImage shown = f.pictureView->grab(QRect(r.Left, r.Top, 32, 32)).toImage();
    // Dividing by 8 gives the source pixel: (9, 0) belongs to (1, 0), which is black. Smoothing
    // would blur the block edges and put some pixels on the wrong side of 128.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(QColor(shown.pixel(x, y)).lightness() > 128, ((x / 8 + y / 8) % 2) == 0) << x << "," << y;
}

// The picture's menu zooms as its keys do.
TEST_F(Zoom, MenuItemsZoom)
{
    MainWindow& f = open({writeBmp(QStringLiteral("a.bmp"), GradientBitmap(1600, 1200))});
    const struct {
        QAction* item;
        const char* zoom;
    } steps[] = {{f.zoomInAction, "50 %"},      {f.zoomOutAction, "33 %"}, {f.actualSizeAction, "100 %"},
                 {f.zoomInAction, "150 %"},     {f.fitAction, "37 %"}};
    // The items act on the zoom left by the one before: 37 to 50, down to 33, then 100, 150 and
    // back to fitted.
    for (const auto& s : steps) {
        s.item->trigger();
        EXPECT_EQ(zoomOf(f), QLatin1String(s.zoom)) << s.item->text().toStdString();
    }
    EXPECT_TRUE(f.fitViewBox->isChecked());
}
