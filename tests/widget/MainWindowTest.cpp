// SPDX-License-Identifier: MIT
#include <QEnterEvent>

#include "WindowFixture.h"
#include "platform/Writers.h"

using MainWindow = WindowTest;

TEST_F(MainWindow, StartsEmptyWithTheToolBarFolded)
{
    TForm1& f = open();
    EXPECT_EQ(f.windowTitle(), QString());
    EXPECT_EQ(f.ClientWidth(), 764);
    EXPECT_EQ(f.ClientHeight(), 448);
    EXPECT_EQ(f.Panel1->size(), QSize(35, 38));
    EXPECT_EQ(f.Panel1->pos(), QPoint(0, 448 / 2 - 19));
    EXPECT_EQ(f.Label3->y(), f.Panel1->y() + 38);
    EXPECT_EQ(f.Image1->geometry(), QRect(0, 0, 764, 448));
    EXPECT_TRUE(f.Image1->Proportional());
    EXPECT_EQ(f.Image1->Picture().Graphic(), nullptr);
    EXPECT_TRUE(f.Movinglabel1->isVisible());
    EXPECT_FALSE(f.movingimage1->isVisible());
    EXPECT_EQ(f.movingimage1->size(), QSize(536, 80));
    EXPECT_FALSE(f.Edit1->isVisible());
    EXPECT_EQ(f.Transp(), 30);
    EXPECT_TRUE(f.ToolBtn1->isChecked());
    EXPECT_FALSE(f.SpinEdit1->isEnabled());
    EXPECT_EQ(f.SpinEdit1->Value(), 30);
    EXPECT_EQ(f.SpinEdit2->Value(), 5);
    EXPECT_EQ(f.SpinEdit3->Value(), 800);
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_FALSE(f.CheckBox2->isChecked());
    EXPECT_EQ(f.Shape1->BrushColor(), clWhite);
    EXPECT_EQ(f.Shape2->BrushColor(), clGray);
    EXPECT_TRUE(f.Normalfont1->isChecked());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);

    struct Place { QWidget* w; QRect r; };
    for (const Place& p : {Place{f.SpeedButton1, {5, 7, 25, 25}}, Place{f.Button1, {38, 7, 41, 25}},
                           Place{f.Shape5, {85, 10, 19, 19}}, Place{f.ToolBtn1, {107, 11, 45, 17}},
                           Place{f.ToolBtn2, {151, 13, 58, 13}}, Place{f.SpinEdit1, {215, 8, 46, 22}},
                           Place{f.CheckBox1, {267, 11, 47, 16}}, Place{f.LBtn, {315, 7, 25, 25}},
                           Place{f.RBtn, {342, 7, 25, 25}}, Place{f.Button2, {370, 7, 43, 25}},
                           Place{f.SpinEdit3, {417, 8, 52, 22}}, Place{f.SpeedButton4, {474, 7, 25, 25}},
                           Place{f.SpeedButton5, {501, 7, 25, 25}}, Place{f.SpeedButton6, {528, 7, 25, 25}},
                           Place{f.SpinEdit2, {557, 8, 43, 22}}, Place{f.Shape1, {603, 10, 22, 19}},
                           Place{f.Shape2, {624, 10, 20, 19}}, Place{f.CheckBox2, {652, 11, 37, 17}},
                           Place{f.SpeedButton2, {696, 7, 25, 25}}})
        EXPECT_EQ(p.w->geometry(), p.r) << p.w->objectName().toStdString();

    QStringList captions;
    for (QAction* a : f.PopupMenu3->actions())
        captions << a->text();
    EXPECT_EQ(captions.join(QLatin1Char(',')),
              QStringLiteral("New image,Reload image,Copy,Paste,Save,Set text,Edit text,Create watermark,Set "
                             "watermark,New watermark,UNDO,Redo,Add frame,Normal text,Raised text,Sunken text,Sharpen "
                             "image,Contrast +,Contrast -,Reload watermark"));
}

TEST_F(MainWindow, StatusLineShowsTheHintUnderTheMouse)
{
    TForm1& f = open();
    auto enter = [](QWidget* w) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &e);
    };
    enter(f.SpeedButton1); // its hint window is off, the status line still shows it
    EXPECT_EQ(f.Label3->Caption(), QStringLiteral("Open and close menu bar"));
    EXPECT_TRUE(f.SpeedButton1->toolTip().isEmpty());
    enter(f.Button2);
    EXPECT_EQ(f.Label3->Caption(), QStringLiteral("Resize image to selected dimension. "));
    QWidget child(f.SpeedButton4); // no hint of its own: the parent's
    enter(&child);
    EXPECT_EQ(f.Label3->Caption(), QStringLiteral("Add a frame around image of selected frame size"));
    // Over the picture: how to crop, without a hint window.
    enter(f.Image1);
    EXPECT_TRUE(f.Label3->Caption().startsWith(QStringLiteral("Hold Shift (or Alt) and drag")));
    EXPECT_TRUE(f.Image1->toolTip().isEmpty());
}

TEST_F(MainWindow, LoadsFromTheCommandLineAndFitsTheView)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(1600, 1200));
    TForm1& f = open({a, QStringLiteral("/nonexistent/second.bmp")});
    EXPECT_EQ(f.ImageFile(), a);
    EXPECT_EQ(f.Image1->ViewRect(), Rect(0, 0, 597, 448));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Size: 1600 x 1200 [597 x 448] - a.bmp"));
    EXPECT_FALSE(f.IsShownFullSize());
    f.CheckBox1->click();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Size: 1600 x 1200 [1600 x 1200] - a.bmp"));
    EXPECT_EQ(f.HorzScrollBar().Range(), 1600);
    EXPECT_EQ(f.VertScrollBar().Range(), 1200);
    EXPECT_TRUE(f.IsShownFullSize());
}

TEST_F(MainWindow, PictureFormatsFollowTheFile)
{
    TForm1& f = open({FixtureDir() + QStringLiteral("/basic/palette8.bmp")});
    ASSERT_TRUE(f.Image1->Picture().HasBitmap());
    EXPECT_EQ(f.Image1->Picture().Bitmap().PixelFormat(), TPixelFormat::pf8bit);
    f.LoadImage(FixtureDir() + QStringLiteral("/basic/small.jpg"));
    ASSERT_TRUE(f.Image1->Picture().HasBitmap());
    EXPECT_EQ(f.Image1->Picture().Bitmap().PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(f.Image1->Picture().Width(), 64);
}

// A refused open changes nothing: not the picture, its source, the caption
// or the history.
TEST_F(MainWindow, ARefusedOpenChangesNothing)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20));
    TForm1& f = open({a});
    f.Sharpenimage1->trigger();
    const QString caption = f.windowTitle();
    const QString missing = dir.filePath(QStringLiteral("missing.bmp"));
    dialogs.openAnswers.push_back(missing);
    f.Newimage1->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("Cannot open file")));
    EXPECT_EQ(f.ImageFile(), a);
    EXPECT_EQ(f.windowTitle(), caption);
    EXPECT_EQ(f.Image1->Picture().Width(), 30);
    EXPECT_EQ(f.Document().Steps().UndoSteps(), 1u);

    f.LoadImage(dir.filePath(QStringLiteral("notes.txt")));
    EXPECT_EQ(f.ImageFile(), a);
    EXPECT_EQ(dialogs.errors.size(), 1);
}

// A file cut short shows what could be read, and the status line says so.
TEST_F(MainWindow, ADamagedPhotoOpensWithANote)
{
    const QString whole = dir.filePath(QStringLiteral("whole.jpg"));
    WritePictureFile(GradientBitmap(200, 160), whole);
    QByteArray bytes = FileBytes(whole);
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
    out.close();

    TForm1& f = open({whole});
    EXPECT_NE(f.Label3->Caption(), QStringLiteral("The file is damaged: part of the picture is missing"));
    f.LoadImage(cut);
    EXPECT_EQ(f.Image1->Picture().Width(), 200);
    EXPECT_EQ(f.Label3->Caption(), QStringLiteral("The file is damaged: part of the picture is missing"));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(MainWindow, AnErrorAtStartUpIsReportedAndTheWindowStillOpens)
{
    QFile bad(dir.filePath(QStringLiteral("bad.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM this is not a bitmap");
    bad.close();
    TForm1& f = open({bad.fileName()});
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QString());
    EXPECT_EQ(f.ImageFile(), QString());
    EXPECT_EQ(f.Image1->Picture().Graphic(), nullptr);
}

// The caption names the source file and marks what is not in a file yet.
TEST_F(MainWindow, TheCaptionNamesTheSourceAndMarksUnsavedChanges)
{
    TForm1& f = open({writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20))});
    const QString shown = QStringLiteral("Size: 30 x 20 [30 x 20] - a.bmp");
    EXPECT_EQ(f.windowTitle(), shown);
    f.Sharpenimage1->trigger();
    EXPECT_EQ(f.windowTitle(), shown + QLatin1Char('*'));
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.windowTitle(), shown);
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier); // as opened
    EXPECT_EQ(f.windowTitle(), shown);
    f.Contrast1->trigger();
    EXPECT_EQ(f.windowTitle(), shown + QLatin1Char('*'));
    f.Copy1->trigger();
    f.Paste2->trigger();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Size: 30 x 20 [30 x 20] - Clipboard image*"));
}

TEST_F(MainWindow, UndoTakesBackTheLastLoad)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20));
    const QString b = writeBmp(QStringLiteral("b.bmp"), GradientBitmap(50, 40));
    TForm1& f = open();
    f.UNDO1->trigger(); // nothing to take back yet
    EXPECT_EQ(f.Image1->Picture().Graphic(), nullptr);
    f.LoadImage(a);
    f.UNDO1->trigger(); // the first load snapshotted an empty picture
    EXPECT_EQ(f.Image1->Picture().Width(), 30);
    f.LoadImage(b);
    f.SpeedButton2->click();
    EXPECT_EQ(f.Image1->Picture().Width(), 30);
    EXPECT_EQ(f.ImageFile(), a); // the source comes back with the picture
}

TEST_F(MainWindow, ViewRectFollowsTheFitRule)
{
    TImageRect view;
    view.resize(800, 500);
    view.SetProportional(true);
    struct Case { int w, h, cw, ch; TRect expected; bool center = false; };
    const Case cases[] = {
        {1600, 1200, 800, 500, Rect(0, 0, 666, 500)}, {300, 200, 800, 500, Rect(0, 0, 300, 200)},
        {1024, 768, 802, 600, Rect(0, 0, 799, 600)},  {1000, 1000, 800, 500, Rect(0, 0, 500, 500)},
        {500, 1000, 800, 500, Rect(0, 0, 250, 500)},  {2000, 100, 800, 500, Rect(0, 0, 800, 40)},
        {801, 600, 800, 600, Rect(0, 0, 800, 599)},   {300, 200, 800, 500, Rect(250, 150, 550, 350), true},
        {1600, 1200, 800, 500, Rect(67, 0, 733, 500), true},
    };
    for (const Case& c : cases) {
        view.resize(c.cw, c.ch);
        view.SetCenter(c.center);
        TBitmap b;
        b.Allocate(c.w, c.h, TPixelFormat::pf8bit);
        view.Picture().SetBitmap(b);
        EXPECT_EQ(view.ViewRect(), c.expected) << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
    }
}

TEST_F(MainWindow, PanelIsCentredVertically)
{
    TForm1& f = open();
    f.SetClientSize(764, 451);
    f.UpdateView();
    EXPECT_EQ(f.ClientHeight(), 451);
    EXPECT_EQ(f.Panel1->y(), 206);
    EXPECT_EQ(f.Label3->y(), 244);
}
