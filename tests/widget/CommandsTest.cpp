// SPDX-License-Identifier: MIT
#include "WindowFixture.h"
#include "complib/Commands.h"
#include "complib/bitmapstuff.h"

namespace {

bool samePixels(const TBitmap& a, const TBitmap& b)
{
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
    TForm1& withGradient(int w = 120, int h = 90)
    {
        source = GradientBitmap(w, h);
        return open({writeBmp(QStringLiteral("g.bmp"), source)});
    }
    const TBitmap& picture() { return form->Image1->Picture().Bitmap(); }
    TBitmap source;
};

TEST_F(Commands, EachCommandGivesItsRoutinesResult)
{
    struct Case {
        const char* name;
        std::function<void(TForm1&)> command;
        std::function<void(TPicture&)> expected;
    };
    // The controls as the window starts: frame width 5, white frame, grey
    // border; the title's label is made 32 high, the band's height.
    FrameSettings frame;
    frame.band = 32;
    const std::vector<Case> cases = {
        {"sharpen", [](TForm1& f) { f.Sharpenimage1->trigger(); }, SharpenPicture},
        {"contrast +", [](TForm1& f) { f.Contrast1->trigger(); }, [](TPicture& p) { ChangeContrast(p, true); }},
        {"contrast -", [](TForm1& f) { f.Contrast2->trigger(); }, [](TPicture& p) { ChangeContrast(p, false); }},
        {"right", [](TForm1& f) { f.RBtn->click(); }, [](TPicture& p) { TurnPicture(p, true); }},
        {"left", [](TForm1& f) { f.LBtn->click(); }, [](TPicture& p) { TurnPicture(p, false); }},
        {"resize 50",
         [](TForm1& f) {
             f.SpinEdit3->SetValue(50);
             f.Button2->click();
         },
         [](TPicture& p) { ResizePicture(p, 50); }},
        {"frame", [](TForm1& f) { f.SpeedButton4->click(); },
         [&](TPicture& p) { FramePicture(p, FrameKind::Plain, frame); }},
        {"bottom band", [](TForm1& f) { f.SpeedButton5->click(); },
         [&](TPicture& p) { FramePicture(p, FrameKind::BandAtBottom, frame); }},
        {"top band", [](TForm1& f) { f.SpeedButton6->click(); },
         [&](TPicture& p) { FramePicture(p, FrameKind::BandAtTop, frame); }},
    };
    for (const Case& c : cases) {
        TForm1& f = withGradient();
        f.Movinglabel1->SetAutoSize(false);
        f.Movinglabel1->resize(200, 32);
        TPicture expected;
        expected.SetBitmap(source);
        c.expected(expected);
        c.command(f);
        EXPECT_TRUE(samePixels(picture(), expected.Bitmap())) << c.name;
        // Undo takes back every command, and redo does it again.
        f.UNDO1->trigger();
        EXPECT_TRUE(samePixels(picture(), source)) << c.name << " undo";
        f.Redo1->trigger();
        EXPECT_TRUE(samePixels(picture(), expected.Bitmap())) << c.name << " redo";
        form.reset();
    }
}

TEST_F(Commands, EmptyPictureDoesNothing)
{
    TForm1& f = open();
    for (QAction* a : {f.Sharpenimage1, f.Contrast1, f.Contrast2})
        a->trigger();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{f.Button2, f.SpeedButton4, f.SpeedButton5,
                                                                      f.SpeedButton6, f.RBtn, f.LBtn})
        b->click();
    EXPECT_EQ(f.Image1->Picture().Width(), 0);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(Commands, UndoSequences)
{
    TForm1& f = withGradient();
    f.Sharpenimage1->trigger();
    f.UNDO1->trigger();
    f.UNDO1->trigger(); // nothing before the open
    EXPECT_TRUE(samePixels(picture(), source));

    f.SpeedButton4->click();
    const TBitmap framed(picture());
    f.RBtn->click();
    EXPECT_EQ(picture().Width(), 90);
    const TBitmap turned(picture());
    f.UNDO1->trigger(); // the turn alone
    EXPECT_TRUE(samePixels(picture(), framed));
    f.SpeedButton2->click();
    EXPECT_TRUE(samePixels(picture(), source));
    f.Redo1->trigger();
    f.Redo1->trigger();
    EXPECT_TRUE(samePixels(picture(), turned));
    f.Redo1->trigger(); // nothing left to redo
    EXPECT_TRUE(samePixels(picture(), turned));

    // A new change forgets what was undone.
    f.UNDO1->trigger();
    f.Contrast1->trigger();
    f.Redo1->trigger();
    EXPECT_FALSE(f.Document().CanRedo());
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
    for (const Case& c : {Case{"2000", 2000, 2000}, Case{"10000", 10000, 3000}, Case{"20000", 10000, 3000}}) {
        SCOPED_TRACE(c.typed);
        TForm1& f = withGradient(3000, 2500);
        QLineEdit* field = f.SpinEdit3->findChild<QLineEdit*>();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::number(c.shown));
        EXPECT_EQ(f.SpinEdit3->Value(), c.shown);
        f.Button2->click();
        EXPECT_EQ(picture().Width(), c.width);
        form.reset();
    }
}

TEST_F(Commands, ResizeToTheViewWhenTheLimitIsZero)
{
    TForm1& f = withGradient(2000, 1000);
    QTest::mouseDClick(f.SpinEdit3->findChild<QLineEdit*>(), Qt::LeftButton);
    EXPECT_EQ(f.SpinEdit3->Value(), 0);
    f.Button2->click();
    EXPECT_EQ(picture().Width(), 764);
    EXPECT_EQ(picture().Height(), 382);
    f.CheckBox1->click();
    f.Button2->click();
    EXPECT_EQ(picture().Width(), 764);
}

TEST_F(Commands, SharpenOfATinyPictureReportsTheError)
{
    TForm1& f = withGradient(2, 10);
    f.Sharpenimage1->trigger();
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Bitmap must be at least 3x3.")});
    EXPECT_TRUE(samePixels(picture(), source));
}

TEST_F(Commands, OversizedFrameIsRefusedAndThePictureKept)
{
    TForm1& f = withGradient(20, 12);
    f.SpinEdit2->SetValue(7);
    f.SpeedButton4->click();
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(samePixels(picture(), source));
}
