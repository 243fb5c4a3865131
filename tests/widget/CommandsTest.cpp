// SPDX-License-Identifier: MIT
#include "WindowFixture.h"
#include "imaging/Commands.h"
#include "imaging/PixelRoutines.h"

namespace {

// Compares colours pixel by pixel, with no tolerance. Two empty bitmaps count as equal, since the
// loops then never run.
bool samePixels(const TBitmap& a, const TBitmap& b)
{
    // Sizes go first because the loops use a's bounds for both bitmaps: 120 x 90 against 90 x 120
    // would read outside b.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelColor(x, y) != b.PixelColor(x, y))
                return false;
    return true;
}

} // namespace

class Commands : public WindowTest {
protected:
    // Opens a gradient through a BMP file and keeps the original in source, which later checks use
    // as the untouched picture. Each call replaces source.
    MainWindow& withGradient(int w = 120, int h = 90)
    {
        source = GradientBitmap(w, h);
        return open({writeBmp(QStringLiteral("g.bmp"), source)});
    }
    // Refers to the window's current picture, so it changes with every command; a test that needs
    // an earlier state copies it into a TBitmap first.
    const TBitmap& picture() { return form->pictureView->Picture().Bitmap(); }
    TBitmap source;
};

TEST_F(Commands, EachCommandGivesItsRoutinesResult)
{
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> command;
        std::function<void(TPicture&)> expected;
    };
    // The controls as the window starts: frame width 5, white frame, grey
    // border; the title's label is made 32 high, the band's height.
    FrameSettings frame;
    frame.band = 32;
    // The frame lambdas capture the settings by reference, so frame has to outlive this table.
    const std::vector<Case> cases = {
        {"sharpen", [](MainWindow& f) { f.sharpenAction->trigger(); }, SharpenPicture},
        {"contrast +", [](MainWindow& f) { f.contrastUpAction->trigger(); }, [](TPicture& p) { ChangeContrast(p, ContrastStep::Up); }},
        {"contrast -", [](MainWindow& f) { f.contrastDownAction->trigger(); }, [](TPicture& p) { ChangeContrast(p, ContrastStep::Down); }},
        {"right", [](MainWindow& f) { f.turnRightButton->click(); }, [](TPicture& p) { TurnPicture(p, Turn::Right); }},
        {"left", [](MainWindow& f) { f.turnLeftButton->click(); }, [](TPicture& p) { TurnPicture(p, Turn::Left); }},
        {"resize 50",
         [](MainWindow& f) {
             // 50 is below both sides of the 120 x 90 picture, so this case really shrinks it.
             f.resizeLimit->SetValue(50);
             f.resizeButton->click();
         },
         [](TPicture& p) { ResizePicture(p, 50); }},
        {"frame", [](MainWindow& f) { f.frameButton->click(); },
         [&](TPicture& p) { FramePicture(p, FrameKind::Plain, frame); }},
        {"bottom band", [](MainWindow& f) { f.frameWithBottomBandButton->click(); },
         [&](TPicture& p) { FramePicture(p, FrameKind::BandAtBottom, frame); }},
        {"top band", [](MainWindow& f) { f.frameWithTopBandButton->click(); },
         [&](TPicture& p) { FramePicture(p, FrameKind::BandAtTop, frame); }},
    };
    for (const Case& c : cases) {
        MainWindow& f = withGradient();
        // With auto-size on, the label could take its height from its text again and the band
        // would no longer match the 32 expected.
        f.titleLabel->SetAutoSize(false);
        f.titleLabel->resize(200, 32);
        TPicture expected;
        expected.SetBitmap(source);
        c.expected(expected);
        c.command(f);
        EXPECT_TRUE(samePixels(picture(), expected.Bitmap())) << c.name;
        // Undo takes back every command, and redo does it again.
        f.undoAction->trigger();
        EXPECT_TRUE(samePixels(picture(), source)) << c.name << " undo";
        f.redoAction->trigger();
        EXPECT_TRUE(samePixels(picture(), expected.Bitmap())) << c.name << " redo";
        // Destroys the window so that the next case starts with default controls and an empty undo
        // history. The reference f is dead from here on.
        form.reset();
    }
}

TEST_F(Commands, EmptyPictureDoesNothing)
{
    MainWindow& f = open();
    for (QAction* a : {f.sharpenAction, f.contrastUpAction, f.contrastDownAction})
        a->trigger();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{f.resizeButton, f.frameButton, f.frameWithBottomBandButton,
                                                                      f.frameWithTopBandButton, f.turnRightButton, f.turnLeftButton})
        b->click();
    EXPECT_EQ(f.pictureView->Picture().Width(), 0);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(Commands, UndoSequences)
{
    MainWindow& f = withGradient();
    f.sharpenAction->trigger();
    f.undoAction->trigger();
    f.undoAction->trigger(); // nothing before the open
    EXPECT_TRUE(samePixels(picture(), source));

    f.frameButton->click();
    const TBitmap framed(picture());
    f.turnRightButton->click();
    // A turn swaps the sides, so 90 is the framed picture's height: the plain frame was drawn
    // within the 120 x 90 picture and did not enlarge it.
    EXPECT_EQ(picture().Width(), 90);
    const TBitmap turned(picture());
    f.undoAction->trigger(); // the turn alone
    EXPECT_TRUE(samePixels(picture(), framed));
    f.undoButton->click();
    EXPECT_TRUE(samePixels(picture(), source));
    f.redoAction->trigger();
    f.redoAction->trigger();
    EXPECT_TRUE(samePixels(picture(), turned));
    f.redoAction->trigger(); // nothing left to redo
    EXPECT_TRUE(samePixels(picture(), turned));

    // A new change forgets what was undone.
    f.undoAction->trigger();
    f.contrastUpAction->trigger();
    f.redoAction->trigger();
    // The undone turn is gone for good. Had redo still brought it back, the width would be 90 and
    // not that of the framed picture.
    EXPECT_FALSE(f.document().CanRedo());
    EXPECT_EQ(picture().Width(), framed.Width());
    EXPECT_FALSE(samePixels(picture(), framed));
}

// A typed limit is what the box shows and what Resize uses: up to 10000,
// and a number beyond that shows as 10000 at once, never as what is left of
// the typing.
TEST_F(Commands, TheResizeLimitShowsWhatIsTyped)
{
    // A limit beyond the shorter side leaves the picture as it is.
    struct Case { const char* typed; int shown; int width; };
    // On 3000 x 2500, a limit of 2000 is under the shorter side and makes the longer one 2000.
    // 10000 is over it, so the width stays 3000, and 20000 is cut to 10000 with the same result.
    for (const Case& c : {Case{"2000", 2000, 2000}, Case{"10000", 10000, 3000}, Case{"20000", 10000, 3000}}) {
        SCOPED_TRACE(c.typed);
        MainWindow& f = withGradient(3000, 2500);
        QLineEdit* field = f.resizeLimit->findChild<QLineEdit*>();
        // Selecting the old value makes the first digit replace it; otherwise the digits would be
        // added to what the field already holds.
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::number(c.shown));
        EXPECT_EQ(f.resizeLimit->Value(), c.shown);
        f.resizeButton->click();
        EXPECT_EQ(picture().Width(), c.width);
        form.reset();
    }
}

TEST_F(Commands, ResizeToTheViewWhenTheLimitIsZero)
{
    MainWindow& f = withGradient(2000, 1000);
    QTest::mouseDClick(f.resizeLimit->findChild<QLineEdit*>(), Qt::LeftButton);
    EXPECT_EQ(f.resizeLimit->Value(), 0);
    f.resizeButton->click();
    // 2000 x 1000 becomes 764 x 382, which keeps the 2:1 shape. The second resize below, after the
    // fit box is clicked, must leave that width alone.
    EXPECT_EQ(picture().Width(), 764);
    EXPECT_EQ(picture().Height(), 382);
    f.fitViewBox->click();
    f.resizeButton->click();
    EXPECT_EQ(picture().Width(), 764);
}

TEST_F(Commands, SharpenOfATinyPictureReportsTheError)
{
    MainWindow& f = withGradient(2, 10);
    f.sharpenAction->trigger();
    // A width of 2 is under the minimum although the height of 10 is enough. The error must leave
    // the pixels untouched.
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Bitmap must be at least 3x3.")});
    EXPECT_TRUE(samePixels(picture(), source));
}

TEST_F(Commands, OversizedFrameIsRefusedAndThePictureKept)
{
    MainWindow& f = withGradient(20, 12);
    // Two borders of 7 need 14 pixels, which fit in the width of 20 but not in the height of 12.
    f.frameWidth->SetValue(7);
    f.frameButton->click();
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(samePixels(picture(), source));
}
