// SPDX-License-Identifier: MIT
#include <QContextMenuEvent>
#include <QMenu>

#include "WindowFixture.h"
#include "complib/bitmapstuff.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

QStringList visibleItems(TForm1& f, QWidget* on)
{
    f.PopupMenu3Popup(on);
    QStringList out;
    for (QAction* a : f.PopupMenu3->actions())
        if (a->isVisible())
            out << a->text();
    return out;
}

void wheel(QWidget* w, int notches)
{
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Pixels that differ between two bitmaps of the same size.
int differing(const TBitmap& a, const TBitmap& b)
{
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += a.PixelColor(x, y) != b.PixelColor(x, y);
    return n;
}

} // namespace

class TitleTool : public WindowTest {
protected:
    // A window holding a white picture of the given size.
    TForm1& withPicture(int w, int h, bool fit = true)
    {
        auto white = NewBitmap24(w, h);
        TForm1& f = open({writeBmp(QStringLiteral("white.bmp"), *white)});
        if (!fit)
            f.CheckBox1->click();
        return f;
    }
    TBitmap picture() { return form->Image1->Picture().Bitmap(); }
};

TEST_F(TitleTool, DraggingKeepsTheGrabPointUnderTheMouse)
{
    TForm1& f = open();
    TMovinglabel* label = f.Movinglabel1;
    const QPoint start = label->pos();
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
    QTest::mouseMove(label, QPoint(30, 25));
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(label->pos(), start + QPoint(20, 20));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(label->pos(), start + QPoint(20, 20));

    // A second button during a drag neither stacks the cursor nor ends the
    // drag; the drag's own button ends it.
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QTest::mousePress(label, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 5));
    QTest::mouseRelease(label, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_TRUE(label->Dragging());
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_FALSE(label->Dragging());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The menu ends a drag before it opens.
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 5), label->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(label, &menu);
    EXPECT_FALSE(label->Dragging());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    f.PopupMenu3->close();
    QTest::mouseMove(label, QPoint(40, 40));
    EXPECT_EQ(label->pos(), start + QPoint(20, 20));

    label->SetMoveable(false);
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::mouseMove(label, QPoint(30, 25));
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
    EXPECT_EQ(label->pos(), start + QPoint(20, 20));
}

TEST_F(TitleTool, MenuShowsTheItemsOfTheObjectClicked)
{
    TForm1& f = open();
    EXPECT_EQ(visibleItems(f, f.Image1).join(QLatin1Char(',')),
              QStringLiteral("New image,Reload image,Copy,Paste,Save,UNDO,Redo,Sharpen image,Contrast +,Contrast -"));
    EXPECT_EQ(visibleItems(f, f.Movinglabel1).join(QLatin1Char(',')),
              QStringLiteral("Set text,Edit text,Create watermark,Add frame,Normal text,Raised text,Sunken text"));
    EXPECT_EQ(visibleItems(f, f.movingimage1).join(QLatin1Char(',')),
              QStringLiteral("Set watermark,New watermark,Reload watermark"));
}

TEST_F(TitleTool, ToolSwitchWheelAndFolding)
{
    TForm1& f = open();
    f.ToolBtn2->click();
    EXPECT_FALSE(f.Movinglabel1->isVisible());
    EXPECT_TRUE(f.movingimage1->isVisible());
    EXPECT_TRUE(f.SpinEdit1->isEnabled());
    f.SpinEdit1->SetValue(99);
    wheel(f.Image1, 2);
    EXPECT_EQ(f.SpinEdit1->Value(), 100);
    EXPECT_EQ(f.Transp(), 100);
    f.ToolBtn1->click();
    EXPECT_TRUE(f.Movinglabel1->isVisible());
    EXPECT_FALSE(f.movingimage1->isVisible());
    EXPECT_FALSE(f.SpinEdit1->isEnabled());
    const int size = f.Movinglabel1->Font().Size();
    wheel(f.Image1, -3);
    EXPECT_EQ(f.Movinglabel1->Font().Size(), size - 3);

    f.SpeedButton1->click();
    EXPECT_EQ(f.Panel1->width(), 735);
    f.Panel1->resize(36, 38);
    f.SpeedButton1->click();
    EXPECT_EQ(f.Panel1->width(), 35);
}

TEST_F(TitleTool, LooksCanAllBeUnchecked)
{
    TForm1& f = open();
    f.Raisefont1->trigger();
    EXPECT_TRUE(f.Raisefont1->isChecked());
    EXPECT_FALSE(f.Normalfont1->isChecked());
    f.Raisefont1->trigger();
    EXPECT_FALSE(f.Raisefont1->isChecked() || f.Normalfont1->isChecked() || f.Sinkfont1->isChecked());
}

TEST_F(TitleTool, SetTextDrawsAtTheLabelsPixelInEachLook)
{
    struct Case { const char* look; int dark, light; bool scrolled; };
    for (const Case& c : {Case{"normal", 0, 0, false}, Case{"normal", 0, 0, true}, Case{"raised", 1, -1, false},
                          Case{"sunken", -1, 1, true}}) {
        TForm1& f = withPicture(1000, 700, false);
        f.Movinglabel1->move(36, 17);
        if (c.scrolled) {
            f.HorzScrollBar().SetPosition(100);
            f.VertScrollBar().SetPosition(40);
            EXPECT_EQ(f.Movinglabel1->pos(), QPoint(-64, -23));
        }
        QAction* look = QString::fromUtf8(c.look) == QLatin1String("raised")   ? f.Raisefont1
                        : QString::fromUtf8(c.look) == QLatin1String("sunken") ? f.Sinkfont1
                                                                               : nullptr;
        if (look)
            look->trigger();
        f.Settext1->trigger();

        auto expected = NewBitmap24(1000, 700);
        TCanvas& canvas = expected->Canvas();
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Font = f.Movinglabel1->Font();
        if (look) {
            canvas.Font.SetColor(cl3DDkShadow);
            canvas.TextOut(36 + c.dark, 17 + c.dark, f.Movinglabel1->Caption());
            canvas.Font.SetColor(cl3DLight);
            canvas.TextOut(36 + c.light, 17 + c.light, f.Movinglabel1->Caption());
            canvas.Font = f.Movinglabel1->Font();
        }
        canvas.TextOut(36, 17, f.Movinglabel1->Caption());
        EXPECT_EQ(differing(picture(), *expected), 0) << c.look << (c.scrolled ? " scrolled" : "");
        form.reset();
    }
}

TEST_F(TitleTool, AddFrameDrawsARoundedRectangleAroundTheTitle)
{
    TForm1& f = withPicture(600, 400);
    f.Movinglabel1->SetCaption(QString());
    f.Movinglabel1->SetAutoSize(false);
    f.Movinglabel1->setGeometry(100, 50, 100, 32);
    f.Addframe1->trigger();
    f.Settext1->trigger();
    const TBitmap b = picture();
    // Corners are rounded; the straight edges lie on the rectangle's outline.
    EXPECT_EQ(b.PixelColor(150, 50), clGray);
    EXPECT_EQ(b.PixelColor(150, 85), clGray);
    EXPECT_EQ(b.PixelColor(94, 66), clGray);
    EXPECT_EQ(b.PixelColor(205, 66), clGray);
    EXPECT_EQ(b.PixelColor(150, 66), clWhite);
    EXPECT_EQ(b.PixelColor(150, 87), clWhite);
    EXPECT_EQ(b.PixelColor(93, 66), clWhite);
    EXPECT_EQ(b.PixelColor(206, 66), clWhite);
    EXPECT_EQ(b.PixelColor(94, 50), clWhite);
}

TEST_F(TitleTool, SetTextNeedsThePictureAtFullSize)
{
    TForm1& f = withPicture(1600, 1200);
    f.Settext1->trigger();
    ASSERT_EQ(f.windowTitle(), QStringLiteral("Size: 1600 x 1200 [597 x 448] - white.bmp"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Image is either not present \r\nor not showing full size")});
    EXPECT_FALSE(f.Document().CanUndo()); // the first load is no step, and nothing changed since
    EXPECT_EQ(differing(picture(), *NewBitmap24(1600, 1200)), 0);
}

TEST_F(TitleTool, EditorCommitsTrimmedTextWithOneBlank)
{
    TForm1& f = open();
    QTest::mouseDClick(f.Movinglabel1, Qt::LeftButton);
    ASSERT_TRUE(f.Edit1->isVisible());
    EXPECT_EQ(f.Edit1->geometry(), f.Movinglabel1->geometry());
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("Mervane"));
    f.Edit1->setText(QStringLiteral("  word  "));
    QTest::keyClick(f.Edit1, Qt::Key_Return);
    EXPECT_FALSE(f.Edit1->isVisible());
    EXPECT_EQ(f.Movinglabel1->Caption(), QStringLiteral("word "));
    f.Edittext1->trigger();
    f.Edit1->clear();
    QTest::mouseDClick(f.Edit1, Qt::LeftButton);
    EXPECT_EQ(f.Movinglabel1->Caption(), QStringLiteral(" "));
    EXPECT_FALSE(f.Edit1->isVisible());
}

// The editor takes the keys, in the title's font and colour; Escape leaves
// the title as it was, a click elsewhere keeps the new text.
TEST_F(TitleTool, EditorTakesTheKeyboard)
{
    TForm1& f = open();
    QApplication::setActiveWindow(&f);
    f.CheckBox1->setFocus();
    f.Edittext1->trigger();
    ASSERT_TRUE(f.Edit1->hasFocus());
    EXPECT_EQ(f.Edit1->font().family(), f.Movinglabel1->Font().ToQFont().family());
    EXPECT_EQ(f.Edit1->palette().color(QPalette::Text), ColorToQColor(clGray));
    QTest::keyClicks(f.Edit1, QStringLiteral("Alps"));
    QTest::keyClick(f.Edit1, Qt::Key_Space);
    EXPECT_TRUE(f.CheckBox1->isChecked());
    QTest::keyClick(f.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(f.Edit1->isVisible());
    EXPECT_EQ(f.Movinglabel1->Caption(), QStringLiteral("Mervane "));

    f.Edittext1->trigger();
    QTest::keyClicks(f.Edit1, QStringLiteral("Alps"));
    QTest::mouseClick(f.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_FALSE(f.Edit1->isVisible());
    EXPECT_EQ(f.Movinglabel1->Caption(), QStringLiteral("Alps "));
}

TEST_F(TitleTool, FontDialogSetsTheTitleFontAndSwatch)
{
    TForm1& f = open();
    TFont chosen = f.Movinglabel1->Font();
    chosen.SetName(QStringLiteral("DejaVu Serif"));
    chosen.SetColor(clRed);
    dialogs.fontAnswers = {std::nullopt, chosen};
    f.Button1->click();
    EXPECT_EQ(f.Movinglabel1->Font().Name(), QStringLiteral("Arial"));
    EXPECT_EQ(f.Shape5->BrushColor(), clGray);
    f.Button1->click();
    EXPECT_EQ(f.Movinglabel1->Font().Name(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(f.Shape5->BrushColor(), clRed);
}

class Crop : public TitleTool {
protected:
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers release = Qt::AltModifier)
    {
        const Qt::KeyboardModifiers press = release ? release : Qt::AltModifier;
        QTest::mousePress(form->Image1, Qt::LeftButton, press, from);
        QTest::mouseMove(form->Image1, to);
        caption = form->windowTitle();
        overlayShown = false;
        for (QWidget* w : form->findChildren<QWidget*>())
            overlayShown |= w->property("fixedOverlay").toBool() && w->isVisible();
        QTest::mouseRelease(form->Image1, Qt::LeftButton, release, to);
    }
    QString caption;
    bool overlayShown = false;
};

// Shift selects as Alt does (Alt+drag moves windows on many desktops), and
// the dotted rectangle is on screen during the drag.
TEST_F(Crop, FittedDragCropsTheCorrespondingArea)
{
    const TBitmap source = GradientBitmap(1600, 1200);
    for (Qt::KeyboardModifier key : {Qt::AltModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(key);
        TForm1& f = open({writeBmp(QStringLiteral("g.bmp"), source)});
        f.SetClientSize(800, 500);
        ASSERT_EQ(f.Image1->ViewRect(), Rect(0, 0, 666, 500));
        drag({100, 100}, {433, 350}, key);
        EXPECT_EQ(caption, QStringLiteral("800 x 600"));
        EXPECT_TRUE(overlayShown);
        const TBitmap b = picture();
        ASSERT_EQ(b.Width(), 800);
        ASSERT_EQ(b.Height(), 600);
        EXPECT_EQ(b.PixelColor(0, 0), source.PixelColor(240, 240));
        EXPECT_EQ(b.PixelColor(799, 599), source.PixelColor(1039, 839));
        EXPECT_EQ(f.windowTitle(), f.ImageFile());
        f.UNDO1->trigger();
        EXPECT_EQ(picture().Width(), 1600);
    }
}

// The rectangle between the two corners, whichever way it was dragged.
TEST_F(Crop, ADragInAnyDirectionCropsBetweenItsCorners)
{
    const TBitmap source = GradientBitmap(1600, 1200);
    TForm1& f = open({writeBmp(QStringLiteral("g.bmp"), source)});
    f.SetClientSize(800, 500);
    const struct {
        QPoint from, to;
    } drags[] = {{{433, 350}, {100, 100}}, {{100, 350}, {433, 100}}, {{433, 100}, {100, 350}}};
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << d.from.x() << "," << d.from.y() << " to " << d.to.x() << "," << d.to.y());
        drag(d.from, d.to);
        EXPECT_EQ(caption, QStringLiteral("800 x 600"));
        ASSERT_EQ(picture().Width(), 800);
        EXPECT_EQ(picture().Height(), 600);
        EXPECT_EQ(picture().PixelColor(0, 0), source.PixelColor(240, 240));
        f.UNDO1->trigger();
        EXPECT_EQ(picture().Width(), 1600);
    }
}

// A click with the key held selects nothing, and letting go of the key
// before the button abandons the selection: no crop, no step, and the
// caption shows the picture again.
TEST_F(Crop, AnEmptyOrAbandonedSelectionChangesNothing)
{
    TForm1& f = open({writeBmp(QStringLiteral("g.bmp"), GradientBitmap(300, 200))});
    const QString shown = f.windowTitle();
    QTest::mouseClick(f.Image1, Qt::LeftButton, Qt::AltModifier, QPoint(50, 50));
    drag({10, 10}, {60, 60}, Qt::NoModifier);
    EXPECT_TRUE(overlayShown);
    EXPECT_EQ(caption, QStringLiteral("50 x 50"));
    EXPECT_EQ(picture().Width(), 300);
    EXPECT_FALSE(f.Document().CanUndo());
    EXPECT_EQ(f.windowTitle(), shown);
}

TEST_F(Crop, ScrolledFullSizeDragAddsTheScrollPositions)
{
    const TBitmap source = GradientBitmap(1600, 1200);
    TForm1& f = open({writeBmp(QStringLiteral("g.bmp"), source)});
    f.CheckBox1->click();
    f.HorzScrollBar().SetPosition(200);
    f.VertScrollBar().SetPosition(100);
    // Window points (10, 20) and (110, 70) lie at (210, 120) and (310, 170) of the view.
    drag({210, 120}, {310, 170});
    const TBitmap b = picture();
    ASSERT_EQ(b.Width(), 100);
    ASSERT_EQ(b.Height(), 50);
    EXPECT_EQ(b.PixelColor(0, 0), source.PixelColor(210, 120));
    EXPECT_EQ(b.PixelColor(99, 49), source.PixelColor(309, 169));
}

TEST_F(Crop, SelectionBeyondThePictureIsWhite)
{
    open({writeBmp(QStringLiteral("g.bmp"), GradientBitmap(100, 80))});
    drag({50, 40}, {150, 120});
    const TBitmap b = picture();
    ASSERT_EQ(b.Width(), 100);
    EXPECT_EQ(b.PixelColor(99, 79), clWhite);
    EXPECT_NE(b.PixelColor(0, 0), clWhite);
}

TEST_F(Crop, DoubleClickPlacesTheVisibleTool)
{
    TForm1& f = open();
    QTest::mouseDClick(f.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_EQ(f.Movinglabel1->pos(), QPoint(200, 150));
    f.ToolBtn2->click();
    QTest::mouseDClick(f.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    EXPECT_EQ(f.movingimage1->pos(), QPoint(120, 90));
    EXPECT_EQ(f.Movinglabel1->pos(), QPoint(200, 150));
}
