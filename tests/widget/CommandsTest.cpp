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
        // Undo takes back all but the turns, which take no snapshot.
        f.LoadImage(f.ImageFile());
        c.command(f);
        f.UNDO1->trigger();
        EXPECT_EQ(samePixels(picture(), source), QString::fromUtf8(c.name) != QLatin1String("right") &&
                                                     QString::fromUtf8(c.name) != QLatin1String("left"))
            << c.name << " undo";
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
    f.UNDO1->trigger();
    EXPECT_TRUE(samePixels(picture(), source));

    f.SpeedButton4->click();
    f.RBtn->click();
    EXPECT_EQ(picture().Width(), 90);
    f.UNDO1->trigger();
    EXPECT_TRUE(samePixels(picture(), source)); // the turn is lost with the frame

    f.Contrast1->trigger();
    TBitmap contrasted(picture());
    f.LBtn->click();
    f.UNDO1->trigger(); // back to the last snapshot, not to the unturned picture
    EXPECT_TRUE(samePixels(picture(), source));
    EXPECT_FALSE(samePixels(picture(), contrasted));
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
