// SPDX-License-Identifier: MIT
#include <QEnterEvent>

#include "WindowFixture.h"
#include "app/ToolBar.h"
#include "platform/Writers.h"

using Window = WindowTest;

// With no file given, the window shows its defaults: sizes and places first, then the settings,
// the tool bar's table and the menu's wording and order.
TEST_F(Window, StartsEmptyWithTheToolBarFolded)
{
    MainWindow& f = open();
    EXPECT_EQ(f.windowTitle(), QString());
    EXPECT_EQ(f.ClientWidth(), 764);
    EXPECT_EQ(f.ClientHeight(), 448);
    EXPECT_EQ(f.toolBar->size(), QSize(35, 38));
    // Half of the bar's 38 pixels is 19, so its middle lies on the view's middle, at y = 205. The
    // status line follows directly below, at 243.
    EXPECT_EQ(f.toolBar->pos(), QPoint(0, 448 / 2 - 19));
    EXPECT_EQ(f.statusLine->y(), f.toolBar->y() + 38);
    EXPECT_EQ(f.pictureView->geometry(), QRect(0, 0, 764, 448));
    EXPECT_TRUE(f.pictureView->Proportional());
    EXPECT_EQ(f.pictureView->Picture().Graphic(), nullptr);
    EXPECT_TRUE(f.titleLabel->isVisible());
    EXPECT_FALSE(f.watermarkImage->isVisible());
    EXPECT_EQ(f.watermarkImage->size(), QSize(536, 80));
    EXPECT_FALSE(f.titleEditor->isVisible());
    EXPECT_EQ(f.blend(), 30);
    EXPECT_TRUE(f.titleToolChoice->isChecked());
    EXPECT_FALSE(f.blendPercent->isEnabled());
    EXPECT_EQ(f.blendPercent->Value(), 30);
    EXPECT_EQ(f.frameWidth->Value(), 5);
    EXPECT_EQ(f.resizeLimit->Value(), 800);
    EXPECT_TRUE(f.fitViewBox->isChecked());
    EXPECT_FALSE(f.watchClipboardBox->isChecked());
    EXPECT_EQ(f.frameColourSwatch->BrushColor(), clWhite);
    EXPECT_EQ(f.borderColourSwatch->BrushColor(), clGray);
    EXPECT_TRUE(f.normalTextAction->isChecked());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);

    // Every control of the tool bar's table, where the table puts it.
    for (const ToolBarControl& c : ToolBarControls()) {
        const QWidget* w = f.toolBar->findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_TRUE(w) << c.name;
        // Both are relative to the tool bar, and they hold while it is folded to 35 x 38.
        EXPECT_EQ(w->geometry(), c.place) << c.name;
    }
    // The loop above would also pass with a row gone from the table, so the count is checked by
    // itself.
    EXPECT_EQ(ToolBarControls().size(), 20u);
    // The window's member and the lookup by name must give the same widget.
    EXPECT_EQ(f.turnRightButton, f.toolBar->findChild<QWidget*>(QStringLiteral("turnRightButton")));

    QStringList captions;
    for (QAction* a : f.contextMenu->actions())
        captions << a->text();
    // Every action counts, in menu order; a separator would show up here as an empty entry.
    EXPECT_EQ(captions.join(QLatin1Char(',')),
              QStringLiteral("New image,Reload image,Copy,Paste,Save,Set text,Edit text,Create watermark,Set "
                             "watermark,New watermark,UNDO,Redo,Add frame,Normal text,Raised text,Sunken text,Sharpen "
                             "image,Contrast +,Contrast -,Resize...,Fit,100 %,Zoom in,Zoom out,Reload watermark,Watermark size,Watermark place,Recent,Stay on top"));
}

TEST_F(Window, StatusLineShowsTheHintUnderTheMouse)
{
    MainWindow& f = open();
    // The event is sent straight to the widget and handled before the call returns, so the real
    // mouse pointer plays no part.
    auto enter = [](QWidget* w) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &e);
    };
    enter(f.toolBarToggle); // its hint window is off, the status line still shows it
    EXPECT_EQ(f.statusLine->Caption(), QStringLiteral("Open and close menu bar"));
    EXPECT_TRUE(f.toolBarToggle->toolTip().isEmpty());
    enter(f.resizeButton);
    EXPECT_EQ(f.statusLine->Caption(), QStringLiteral("Resize image to selected dimension. "));
    // Being local, the child is destroyed when the test ends and takes itself off its parent, so
    // the button does not delete it a second time.
    QWidget child(f.frameButton); // no hint of its own: the parent's
    enter(&child);
    EXPECT_EQ(f.statusLine->Caption(), QStringLiteral("Add a frame around image of selected frame size"));
    // Over the picture: how to crop, without a hint window.
    enter(f.pictureView);
    EXPECT_TRUE(f.statusLine->Caption().startsWith(QStringLiteral("Hold Shift (or Alt) and drag")));
    EXPECT_TRUE(f.pictureView->toolTip().isEmpty());
}

TEST_F(Window, LoadsFromTheCommandLineAndFitsTheView)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(1600, 1200));
    MainWindow& f = open({a, QStringLiteral("/nonexistent/second.bmp")});
    EXPECT_EQ(f.imageFile(), a);
    // The height decides: 448 / 1200 is about 0.373, which makes 1600 wide into 597. The 167
    // columns left over are halved to 83, so the picture runs from 83 to 680. The same scale gives
    // the 37 % in the caption.
    EXPECT_EQ(f.pictureView->ViewRect(), Rect(83, 0, 680, 448));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Size: 1600 x 1200 [37 %] - a.bmp"));
    EXPECT_FALSE(f.isShownFullSize());
    // The box starts ticked, so this click turns fitting off; the scroll ranges then equal the
    // picture's own size.
    f.fitViewBox->click();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Size: 1600 x 1200 [100 %] - a.bmp"));
    EXPECT_EQ(f.HorzScrollBar().Range(), 1600);
    EXPECT_EQ(f.VertScrollBar().Range(), 1200);
    EXPECT_TRUE(f.isShownFullSize());
}

TEST_F(Window, PictureFormatsFollowTheFile)
{
    MainWindow& f = open({FixtureDir() + QStringLiteral("/basic/palette8.bmp")});
    ASSERT_TRUE(f.pictureView->Picture().HasBitmap());
    // An 8-bit file stays 8-bit in memory, while the JPEG below is held as 24-bit.
    EXPECT_EQ(f.pictureView->Picture().Bitmap().PixelFormat(), TPixelFormat::pf8bit);
    f.loadImage(FixtureDir() + QStringLiteral("/basic/small.jpg"));
    ASSERT_TRUE(f.pictureView->Picture().HasBitmap());
    EXPECT_EQ(f.pictureView->Picture().Bitmap().PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(f.pictureView->Picture().Width(), 64);
}

// A refused open changes nothing: not the picture, its source, the caption
// or the history.
TEST_F(Window, ARefusedOpenChangesNothing)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20));
    MainWindow& f = open({a});
    // Gives the history one step and the caption its unsaved mark, so the checks below would
    // notice if either were lost.
    f.sharpenAction->trigger();
    const QString caption = f.windowTitle();
    const QString missing = dir.filePath(QStringLiteral("missing.bmp"));
    // The scripted dialog hands out this answer when the New image command asks for a file.
    dialogs.openAnswers.push_back(missing);
    f.newImageAction->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("Cannot open file")));
    EXPECT_EQ(f.imageFile(), a);
    EXPECT_EQ(f.windowTitle(), caption);
    EXPECT_EQ(f.pictureView->Picture().Width(), 30);
    EXPECT_EQ(f.document().Steps().UndoSteps(), 1u);

    f.loadImage(dir.filePath(QStringLiteral("notes.txt")));
    EXPECT_EQ(f.imageFile(), a);
    // Still the one error from the dialog's open: this name is passed over without a message.
    EXPECT_EQ(dialogs.errors.size(), 1);
}

// A file cut short shows what could be read, and the status line says so.
TEST_F(Window, ADamagedPhotoOpensWithANote)
{
    const QString whole = dir.filePath(QStringLiteral("whole.jpg"));
    WritePictureFile(GradientBitmap(200, 160), whole);
    QByteArray bytes = FileBytes(whole);
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A JPEG states its size near the start, so half the file still gives the full width of 200;
    // what is lost is picture data at the end.
    out.write(bytes.left(bytes.size() / 2));
    out.close();

    // The intact file goes first, to show that the note comes from the damage and not from every
    // JPEG.
    MainWindow& f = open({whole});
    EXPECT_NE(f.statusLine->Caption(), QStringLiteral("The file is damaged: part of the picture is missing"));
    f.loadImage(cut);
    EXPECT_EQ(f.pictureView->Picture().Width(), 200);
    EXPECT_EQ(f.statusLine->Caption(), QStringLiteral("The file is damaged: part of the picture is missing"));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(Window, AnErrorAtStartUpIsReportedAndTheWindowStillOpens)
{
    QFile bad(dir.filePath(QStringLiteral("bad.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The first two bytes are a bitmap's signature, but what follows is no valid header, so the
    // failure comes while the file is being read.
    bad.write("BM this is not a bitmap");
    bad.close();
    MainWindow& f = open({bad.fileName()});
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QString());
    EXPECT_EQ(f.imageFile(), QString());
    EXPECT_EQ(f.pictureView->Picture().Graphic(), nullptr);
}

// The caption names the source file and marks what is not in a file yet.
TEST_F(Window, TheCaptionNamesTheSourceAndMarksUnsavedChanges)
{
    MainWindow& f = open({writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20))});
    const QString shown = QStringLiteral("Size: 30 x 20 [100 %] - a.bmp");
    EXPECT_EQ(f.windowTitle(), shown);
    f.sharpenAction->trigger();
    EXPECT_EQ(f.windowTitle(), shown + QLatin1Char('*'));
    // Saving clears the mark although the picture stays sharpened: the mark tells whether the
    // picture is in a file, not whether it was edited.
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.windowTitle(), shown);
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier); // as opened
    EXPECT_EQ(f.windowTitle(), shown);
    f.contrastUpAction->trigger();
    EXPECT_EQ(f.windowTitle(), shown + QLatin1Char('*'));
    f.copyAction->trigger();
    // The pasted picture has the same size, but its source is now the clipboard, so the file name
    // goes and the mark stays.
    f.pasteAction->trigger();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Size: 30 x 20 [100 %] - Clipboard image*"));
}

TEST_F(Window, UndoTakesBackTheLastLoad)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20));
    const QString b = writeBmp(QStringLiteral("b.bmp"), GradientBitmap(50, 40));
    MainWindow& f = open();
    f.undoAction->trigger(); // nothing to take back yet
    EXPECT_EQ(f.pictureView->Picture().Graphic(), nullptr);
    f.loadImage(a);
    f.undoAction->trigger(); // the first load snapshotted an empty picture
    // The width stays at 30: undo does not go back to the empty picture from before the first
    // load.
    EXPECT_EQ(f.pictureView->Picture().Width(), 30);
    f.loadImage(b);
    f.undoButton->click();
    EXPECT_EQ(f.pictureView->Picture().Width(), 30);
    EXPECT_EQ(f.imageFile(), a); // the source comes back with the picture
}

TEST_F(Window, ViewRectFollowsTheFitRule)
{
    TPictureView view;
    view.resize(800, 500);
    view.SetProportional(true);
    // w and h are the picture's size, cw and ch the view's.
    struct Case { int w, h, cw, ch; TRect expected; bool center = false; };
    // The tighter side sets the scale and fractions are cut: 1600 x 1200 in 800 x 500 gives 666
    // from 666.67. A picture that fits, such as 300 x 200, is not enlarged. The row for 1024 x 768
    // expects 799 where the exact ratio gives 800, so another order of arithmetic may fail it.
    // Centring halves the space left over: (800 - 666) / 2 = 67, and 67 + 666 = 733.
    const Case cases[] = {
        {1600, 1200, 800, 500, Rect(0, 0, 666, 500)}, {300, 200, 800, 500, Rect(0, 0, 300, 200)},
        {1024, 768, 802, 600, Rect(0, 0, 799, 600)},  {1000, 1000, 800, 500, Rect(0, 0, 500, 500)},
        {500, 1000, 800, 500, Rect(0, 0, 250, 500)},  {2000, 100, 800, 500, Rect(0, 0, 800, 40)},
        {801, 600, 800, 600, Rect(0, 0, 800, 599)},   {300, 200, 800, 500, Rect(250, 150, 550, 350), true},
        {1600, 1200, 800, 500, Rect(67, 0, 733, 500), true},
    };
    for (const Case& c : cases) {
        // One view serves all rows, so size, centring and picture are each set anew before the
        // rectangle is read.
        view.resize(c.cw, c.ch);
        view.SetCenter(c.center);
        TBitmap b;
        // Just the bitmap's size matters here; its pixels are not filled in.
        b.Allocate(c.w, c.h, TPixelFormat::pf8bit);
        view.Picture().SetBitmap(b);
        EXPECT_EQ(view.ViewRect(), c.expected) << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
    }
}

TEST_F(Window, PanelIsCentredVertically)
{
    MainWindow& f = open();
    // An odd height shows the rounding: 451 / 2 is cut to 225, less 19 gives 206, and the status
    // line sits 38 lower at 244.
    f.SetClientSize(764, 451);
    f.updateView();
    EXPECT_EQ(f.ClientHeight(), 451);
    EXPECT_EQ(f.toolBar->y(), 206);
    EXPECT_EQ(f.statusLine->y(), 244);
}
