// SPDX-License-Identifier: MIT
// The resize dialog: its own fields, and the window running the chosen form
// as one step.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "WindowFixture.h"
#include "imaging/Commands.h"
#include "platform/ui/ResizeDialog.h"
#include "tests/unit/BitmapCheck.h"

// Tests resizing by dialog, first through the window and then on the dialog alone. In the window
// tests the fixture's dialogs object stands in for the real dialog: it hands out the queued
// answers in order, an empty one being a cancel, and records what it was offered. The picture's
// size, its pixels and the undo steps then show what the window did with each answer. The last
// test builds a ResizeDialog itself and works its child widgets, found by object name.
class ResizeDialogs : public WindowTest {
protected:
    MainWindow& withGradient(int w, int h)
    {
        source = GradientBitmap(w, h);
        return open({writeBmp(QStringLiteral("g.bmp"), source)});
    }
    QSize shown() const { return {form->pictureView->Picture().Width(), form->pictureView->Picture().Height()}; }
    TBitmap source;
};

TEST_F(ResizeDialogs, TheWindowRunsTheChosenFormAsOneStep)
{
    MainWindow& w = withGradient(120, 90);
    const ResizeForm width60{.by = ResizeBy::Width, .value = 60};
    // One answer for each of the three openings: 120 x 90 becomes 60 x 45, stays so after the
    // cancel, then is halved.
    dialogs.resizeAnswers = {width60, std::nullopt, ResizeForm{.by = ResizeBy::Percent, .value = 50}};
    w.resizeDialogButton->click();
    EXPECT_EQ(dialogs.lastResizePicture, QSize(120, 90));
    EXPECT_EQ(shown(), QSize(60, 45));
    TPicture expected;
    expected.SetBitmap(source);
    ResizePicture(expected, width60);
    EXPECT_TRUE(SamePixels(w.pictureView->Picture().Bitmap(), expected.Bitmap()));

    w.resizeDialogAction->trigger(); // cancelled: nothing changes
    EXPECT_EQ(shown(), QSize(60, 45));
    EXPECT_EQ(dialogs.lastResizeStart.by, ResizeBy::Width); // the last choice is offered again
    EXPECT_EQ(dialogs.lastResizeStart.value, 60);

    w.resizeDialogAction->trigger();
    // Half of 45 is 22.5, which rounds up to 23.
    EXPECT_EQ(shown(), QSize(30, 23));
    // Two undos lead back to the start although the dialog opened three times, because the
    // cancelled one left no step.
    w.undo();
    EXPECT_EQ(shown(), QSize(60, 45));
    w.undo();
    EXPECT_EQ(shown(), QSize(120, 90));
    EXPECT_EQ(dialogs.resizeCalls, 3);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(ResizeDialogs, ARefusedOrUnchangedSizeTakesNoStep)
{
    MainWindow& w = withGradient(120, 90);
    w.turnRightButton->click(); // the step an undo would take back
    // The turned picture is 90 x 120, so 9000 percent would make its long side 10800.
    dialogs.resizeAnswers = {ResizeForm{.by = ResizeBy::Percent, .value = 9000, .enlarge = true},
                             ResizeForm{.by = ResizeBy::LongSide, .value = 500}};
    w.resizeDialogButton->click();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("above 10000"))) << dialogs.errors[0].toStdString();
    w.resizeDialogButton->click(); // larger, not asked to enlarge
    EXPECT_EQ(shown(), QSize(90, 120));
    // Had either resize left a step, this one undo would take back that step and the picture would
    // still be 90 x 120.
    w.undo();
    EXPECT_EQ(shown(), QSize(120, 90));
}

TEST_F(ResizeDialogs, TheDialogShowsTheSizeAndRefusesTooLarge)
{
    ResizeDialog dialog({6000, 4000}, ResizeForm{.by = ResizeBy::Width, .value = 1200});
    auto* by = dialog.findChild<QComboBox*>(QStringLiteral("resizeBy"));
    auto* value = dialog.findChild<QSpinBox*>(QStringLiteral("resizeValue"));
    auto* enlarge = dialog.findChild<QCheckBox*>(QStringLiteral("resizeEnlarge"));
    auto* target = dialog.findChild<QLabel*>(QStringLiteral("resizeTarget"));
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(by && value && enlarge && target && ok);
    // The height follows the width: 4000 * 1200 / 6000 = 800.
    EXPECT_EQ(target->text(), QStringLiteral("1200 x 800"));
    EXPECT_EQ(value->maximum(), kMaxResizeSide);

    for (const int side : kResizePresets) {
        dialog.findChild<QPushButton*>(QStringLiteral("resizePreset%1").arg(side))->click();
        EXPECT_EQ(dialog.form().by, ResizeBy::LongSide);
        EXPECT_EQ(dialog.form().value, side);
    }
    // Shows the preset clicked last, so kResizePresets has to end with 3840; the height is 4000 *
    // 3840 / 6000 = 2560.
    EXPECT_EQ(target->text(), QStringLiteral("3840 x 2560"));

    by->setCurrentIndex(int(ResizeBy::Percent));
    // Doubling without leave to enlarge keeps the size, which is still a valid choice, so OK stays
    // enabled. Once enlarging is allowed the same 200 percent is refused, while 150 percent gives
    // 9000 and passes.
    value->setValue(200);
    EXPECT_EQ(target->text(), QStringLiteral("6000 x 4000 (unchanged)"));
    EXPECT_TRUE(ok->isEnabled());
    enlarge->setChecked(true);
    EXPECT_FALSE(ok->isEnabled()); // 12000 wide
    value->setValue(150);
    EXPECT_EQ(target->text(), QStringLiteral("9000 x 6000"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.form().by, ResizeBy::Percent);
    EXPECT_TRUE(dialog.form().enlarge);
}
