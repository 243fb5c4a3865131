// SPDX-License-Identifier: MIT
#include <cmath>
#include <functional>
#include <vector>

#include <QContextMenuEvent>
#include <QMenu>

#include "WindowFixture.h"
#include "app/ToolBarRows.h"
#include "imaging/PixelRoutines.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

QStringList visibleItems(MainWindow& f, MenuGroup group)
{
    f.prepareContextMenu(group);
    QStringList out;
    for (QAction* a : f.contextMenu->actions())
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

class TitleToolTest : public WindowTest {
protected:
    // A window holding a white picture of the given size.
    MainWindow& withPicture(int w, int h, bool fit = true)
    {
        auto white = NewBitmap24(w, h);
        MainWindow& f = open({writeBmp(QStringLiteral("white.bmp"), *white)});
        if (!fit)
            f.fitViewBox->click();
        return f;
    }
    TBitmap picture() { return form->pictureView->Picture().Bitmap(); }
};

TEST_F(TitleToolTest, DraggingKeepsTheGrabPointUnderTheMouse)
{
    MainWindow& f = open();
    TMovingLabel* label = f.titleLabel;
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
    f.contextMenu->close();
    QTest::mouseMove(label, QPoint(40, 40));
    EXPECT_EQ(label->pos(), start + QPoint(20, 20));

    label->SetMoveable(false);
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::mouseMove(label, QPoint(30, 25));
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
    EXPECT_EQ(label->pos(), start + QPoint(20, 20));
}

TEST_F(TitleToolTest, MenuShowsTheItemsOfTheObjectClicked)
{
    MainWindow& f = open();
    EXPECT_EQ(visibleItems(f, MenuGroup::Picture).join(QLatin1Char(',')),
              QStringLiteral("New image,Reload image,Copy,Paste,Save,UNDO,Redo,Sharpen image,Contrast +,Contrast -,Resize...,"
                             "Fit,100 %,Zoom in,Zoom out,Recent,Stay on top"));
    EXPECT_EQ(visibleItems(f, MenuGroup::Title).join(QLatin1Char(',')),
              QStringLiteral("Set text,Edit text,Create watermark,Add frame,Normal text,Raised text,Sunken text"));
    EXPECT_EQ(visibleItems(f, MenuGroup::Watermark).join(QLatin1Char(',')),
              QStringLiteral("Set watermark,New watermark,Reload watermark,Watermark size,Watermark place"));
}

TEST_F(TitleToolTest, ToolSwitchWheelAndFolding)
{
    MainWindow& f = open();
    f.watermarkToolChoice->click();
    EXPECT_FALSE(f.titleLabel->isVisible());
    EXPECT_TRUE(f.watermarkImage->isVisible());
    EXPECT_TRUE(f.blendPercent->isEnabled());
    f.blendPercent->SetValue(99);
    wheel(f.watermarkImage, 2);
    EXPECT_EQ(f.blendPercent->Value(), 100);
    EXPECT_EQ(f.blend(), 100);
    f.titleToolChoice->click();
    EXPECT_TRUE(f.titleLabel->isVisible());
    EXPECT_FALSE(f.watermarkImage->isVisible());
    EXPECT_FALSE(f.blendPercent->isEnabled());
    const int size = f.titleLabel->Font().Size();
    wheel(f.titleLabel, -3);
    EXPECT_EQ(f.titleLabel->Font().Size(), size - 3);
    wheel(f.pictureView, -3); // only over the label
    EXPECT_EQ(f.titleLabel->Font().Size(), size - 3);

    f.toolBarToggle->click();
    EXPECT_EQ(f.toolBar->width(), kUnfoldedToolBarWidth);
    f.toolBar->resize(36, 38);
    f.toolBarToggle->click();
    EXPECT_EQ(f.toolBar->width(), 35);
}

TEST_F(TitleToolTest, LooksCanAllBeUnchecked)
{
    MainWindow& f = open();
    f.raisedTextAction->trigger();
    EXPECT_TRUE(f.raisedTextAction->isChecked());
    EXPECT_FALSE(f.normalTextAction->isChecked());
    f.raisedTextAction->trigger();
    EXPECT_FALSE(f.raisedTextAction->isChecked() || f.normalTextAction->isChecked() || f.sunkenTextAction->isChecked());
}

TEST_F(TitleToolTest, SetTextDrawsAtTheLabelsPixelInEachLook)
{
    struct Case { const char* look; int dark, light; bool scrolled; };
    for (const Case& c : {Case{"normal", 0, 0, false}, Case{"normal", 0, 0, true}, Case{"raised", 1, -1, false},
                          Case{"sunken", -1, 1, true}}) {
        MainWindow& f = withPicture(1000, 700, false);
        f.titleLabel->move(36, 17);
        if (c.scrolled) {
            f.HorzScrollBar().SetPosition(100);
            f.VertScrollBar().SetPosition(40);
            EXPECT_EQ(f.titleLabel->pos(), QPoint(-64, -23));
        }
        QAction* look = QString::fromUtf8(c.look) == QLatin1String("raised")   ? f.raisedTextAction
                        : QString::fromUtf8(c.look) == QLatin1String("sunken") ? f.sunkenTextAction
                                                                               : nullptr;
        if (look)
            look->trigger();
        f.setTitleAction->trigger();

        auto expected = NewBitmap24(1000, 700);
        TCanvas& canvas = expected->Canvas();
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Font = f.titleLabel->Font();
        if (look) {
            canvas.Font.SetColor(cl3DDkShadow);
            canvas.TextOut(36 + c.dark, 17 + c.dark, f.titleLabel->Caption());
            canvas.Font.SetColor(cl3DLight);
            canvas.TextOut(36 + c.light, 17 + c.light, f.titleLabel->Caption());
            canvas.Font = f.titleLabel->Font();
        }
        canvas.TextOut(36, 17, f.titleLabel->Caption());
        EXPECT_EQ(differing(picture(), *expected), 0) << c.look << (c.scrolled ? " scrolled" : "");
        form.reset();
    }
}

TEST_F(TitleToolTest, AddFrameDrawsARoundedRectangleAroundTheTitle)
{
    MainWindow& f = withPicture(600, 400);
    f.titleLabel->SetCaption(QString());
    f.titleLabel->SetAutoSize(false);
    // The picture is centred in the view: the label on its (100, 50).
    f.titleLabel->setGeometry(f.pictureView->ViewRect().Left + 100, f.pictureView->ViewRect().Top + 50, 100, 32);
    f.titleFrameAction->trigger();
    f.setTitleAction->trigger();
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

// Shrunk to fit, the label shows the title at the view's scale, and "Set
// text" draws it in the font as set at the label's place in picture
// pixels. Only a window without a picture refuses.
TEST_F(TitleToolTest, SetTextInTheFittedView)
{
    MainWindow& empty = open();
    empty.setTitleAction->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Image is either not present \r\nor not showing full size")});
    form.reset();
    dialogs.messages.clear();

    // Fitted, and zoomed in to 200 % and scrolled.
    struct Case { int w, h; bool zoomed; const char* caption; };
    for (const Case& c : {Case{1600, 1200, false, "Size: 1600 x 1200 [37 %] - white.bmp"},
                          Case{600, 400, true, "Size: 600 x 400 [200 %] - white.bmp"}}) {
        MainWindow& f = withPicture(c.w, c.h);
        if (c.zoomed) {
            f.zoom().zoomTo(2.0, QPoint(0, 0));
            f.HorzScrollBar().SetPosition(150);
            f.VertScrollBar().SetPosition(100);
        }
        ASSERT_EQ(f.windowTitle(), QString::fromLatin1(c.caption));
        const double scale = double(f.pictureView->ViewWidth()) / c.w;
        TMovingLabel* label = f.titleLabel;
        const TFont font = label->Font();
        EXPECT_EQ(label->ShownFont().Height(), -int(std::lround(-font.Height() * scale)));
        // Its lettering the font as set drawn at the view's scale (a font
        // rounded to whole pixels would be a few percent off the title).
        EXPECT_EQ(label->height(), int(std::ceil(LabelTextSize(font, label->Caption()).height() * scale - 1e-9)));
        EXPECT_EQ(label->width(), int(std::ceil(LabelTextSize(font, label->Caption()).width() * scale - 1e-9)));
        EXPECT_EQ(label->PictureSize(), LabelTextSize(font, label->Caption()));
        // On the view's pixel (400, 300) of the picture: its pixel 400 / scale.
        const QPoint shown = f.pictureView->pos() + QPoint(f.pictureView->ViewRect().Left, f.pictureView->ViewRect().Top);
        label->move(shown + QPoint(400, 300));
        f.setTitleAction->trigger();
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_TRUE(f.document().CanUndo());

        auto expected = NewBitmap24(c.w, c.h);
        TCanvas& canvas = expected->Canvas();
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Font = font;
        const int x = int(std::lround(400 / scale)), y = int(std::lround(300 / scale));
        canvas.TextOut(x, y, label->Caption());
        EXPECT_EQ(differing(picture(), *expected), 0) << c.caption << " at " << x << "," << y;
        form.reset();
    }
}

TEST_F(TitleToolTest, EditorCommitsTrimmedTextWithOneBlank)
{
    MainWindow& f = open();
    QTest::mouseDClick(f.titleLabel, Qt::LeftButton);
    ASSERT_TRUE(f.titleEditor->isVisible());
    // Over the label, as high, as wide as its text needs (at least the label).
    EXPECT_EQ(f.titleEditor->y(), f.titleLabel->y());
    EXPECT_EQ(f.titleEditor->height(), f.titleLabel->height());
    EXPECT_GE(f.titleEditor->x() + f.titleEditor->width(), f.titleLabel->x() + f.titleLabel->width());
    EXPECT_EQ(f.titleEditor->text(), QStringLiteral("Mervane"));
    f.titleEditor->setText(QStringLiteral("  word  "));
    QTest::keyClick(f.titleEditor, Qt::Key_Return);
    EXPECT_FALSE(f.titleEditor->isVisible());
    EXPECT_EQ(f.titleLabel->Caption(), QStringLiteral("word "));
    f.editTitleAction->trigger();
    f.titleEditor->clear();
    QTest::mouseDClick(f.titleEditor, Qt::LeftButton);
    EXPECT_EQ(f.titleLabel->Caption(), QStringLiteral(" "));
    EXPECT_FALSE(f.titleEditor->isVisible());
}

// The editor takes the keys, in the title's font and colour; Escape leaves
// the title as it was, a click elsewhere keeps the new text.
TEST_F(TitleToolTest, EditorTakesTheKeyboard)
{
    MainWindow& f = open();
    QApplication::setActiveWindow(&f);
    f.fitViewBox->setFocus();
    f.editTitleAction->trigger();
    ASSERT_TRUE(f.titleEditor->hasFocus());
    EXPECT_EQ(f.titleEditor->font().family(), f.titleLabel->Font().ToQFont().family());
    EXPECT_EQ(f.titleEditor->palette().color(QPalette::Text), ColorToQColor(clGray));
    QTest::keyClicks(f.titleEditor, QStringLiteral("Alps"));
    QTest::keyClick(f.titleEditor, Qt::Key_Space);
    EXPECT_TRUE(f.fitViewBox->isChecked());
    QTest::keyClick(f.titleEditor, Qt::Key_Escape);
    EXPECT_FALSE(f.titleEditor->isVisible());
    EXPECT_EQ(f.titleLabel->Caption(), QStringLiteral("Mervane "));

    f.editTitleAction->trigger();
    QTest::keyClicks(f.titleEditor, QStringLiteral("Alps"));
    QTest::mouseClick(f.pictureView, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_FALSE(f.titleEditor->isVisible());
    EXPECT_EQ(f.titleLabel->Caption(), QStringLiteral("Alps "));
}

namespace {
// The leftmost column holding lettering in a control's picture, in its
// parent's coordinates.
int firstInkColumn(QWidget* w)
{
    const QImage shot = w->grab().toImage();
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (qAlpha(shot.pixel(x, y)) > 0 && qGray(shot.pixel(x, y)) < 160)
                return w->x() + x;
    return -1;
}
} // namespace

// The editor shows the text where the label did, and widens as the text
// grows: the cursor at the end of a long title stays in sight, with the
// first letter still where it was.
TEST_F(TitleToolTest, EditorGrowsWithTheText)
{
    MainWindow& f = open();
    const int labelInk = firstInkColumn(f.titleLabel);
    ASSERT_GE(labelInk, 0);
    f.editTitleAction->trigger();
    QLineEdit* editor = f.titleEditor;
    editor->end(false);
    EXPECT_EQ(firstInkColumn(editor), labelInk);
    const int start = editor->width();
    QTest::keyClicks(editor, QStringLiteral(" over the high mountain pass in the morning"));
    const QFontMetrics metrics(editor->font());
    EXPECT_GT(editor->width(), start);
    EXPECT_GE(editor->width(), metrics.horizontalAdvance(editor->text()) + 4);
    EXPECT_LE(editor->x() + editor->width(), editor->parentWidget()->width());
    // Nothing scrolled away: the first letter is where it was.
    EXPECT_EQ(firstInkColumn(editor), labelInk);
    // It never reaches past the window.
    QTest::keyClicks(editor, QString(200, QLatin1Char('W')));
    EXPECT_EQ(editor->x() + editor->width(), editor->parentWidget()->width());
}

// After "Set text" the label shows no text over the title set, until it is
// moved (or edited); its outline still shows where it is.
TEST_F(TitleToolTest, LabelStepsAsideAfterSetText)
{
    MainWindow& f = withPicture(600, 400);
    TMovingLabel* label = f.titleLabel;
    const TRect shown = f.pictureView->ViewRect();
    label->move(shown.Left + 50, shown.Top + 40);
    auto ink = [&] {
        const QImage shot = label->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += qAlpha(shot.pixel(x, y)) > 0 && qGray(shot.pixel(x, y)) < 200;
        return n;
    };
    ASSERT_GT(ink(), 20);
    f.setTitleAction->trigger();
    EXPECT_FALSE(label->TextShown());
    EXPECT_EQ(ink(), 0);
    // A click without a move keeps it aside; a drag brings it back.
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(label->TextShown());
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(label, QPoint(25, 45));
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(label->TextShown());
    EXPECT_GT(ink(), 20);
    // Editing and undoing bring it back too.
    for (QAction* after : {f.editTitleAction, f.undoAction}) {
        f.setTitleAction->trigger();
        ASSERT_FALSE(label->TextShown());
        after->trigger();
        EXPECT_TRUE(label->TextShown()) << after->text().toStdString();
        f.titleTool().cancelEdit();
    }
}

// Once set, the watermark in the picture shows alone: the control shows
// again when moved, changed, or the picture steps back.
TEST_F(TitleToolTest, WatermarkPreviewStepsAsideAfterSetWatermark)
{
    MainWindow& f = withPicture(800, 600);
    TMovingImage* mark = f.watermarkImage;
    f.createWatermarkAction->trigger();
    const double shown = mark->Opacity();
    ASSERT_GT(shown, 0.0);
    f.setWatermarkAction->trigger();
    ASSERT_TRUE(f.document().CanUndo());
    EXPECT_EQ(mark->Opacity(), 0.0);
    // Zooming keeps it aside.
    f.zoomInAction->trigger();
    EXPECT_EQ(mark->Opacity(), 0.0);
    f.zoomToFit();
    QTest::mousePress(mark, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(mark, QPoint(25, 15));
    QTest::mouseRelease(mark, Qt::LeftButton, Qt::NoModifier, QPoint(25, 15));
    EXPECT_EQ(mark->Opacity(), shown);
    for (const auto& [name, after] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"blend", [&] { f.blendPercent->SetValue(50); }},
             {"undo", [&] { f.undoAction->trigger(); }}}) {
        f.setWatermarkAction->trigger();
        ASSERT_EQ(mark->Opacity(), 0.0) << name;
        after();
        EXPECT_GT(mark->Opacity(), 0.0) << name;
    }
}

TEST_F(TitleToolTest, FontDialogSetsTheTitleFontAndSwatch)
{
    MainWindow& f = open();
    TFont chosen = f.titleLabel->Font();
    chosen.SetName(QStringLiteral("DejaVu Serif"));
    chosen.SetColor(clRed);
    dialogs.fontAnswers = {std::nullopt, chosen};
    f.fontButton->click();
    EXPECT_EQ(f.titleLabel->Font().Name(), QStringLiteral("Arial"));
    EXPECT_EQ(f.titleColourSwatch->BrushColor(), clGray);
    f.fontButton->click();
    EXPECT_EQ(f.titleLabel->Font().Name(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(f.titleColourSwatch->BrushColor(), clRed);
}

class Crop : public TitleToolTest {
protected:
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers release = Qt::AltModifier)
    {
        const Qt::KeyboardModifiers press = release ? release : Qt::AltModifier;
        QTest::mousePress(form->pictureView, Qt::LeftButton, press, from);
        QTest::mouseMove(form->pictureView, to);
        caption = form->windowTitle();
        overlayShown = false;
        for (QWidget* w : form->findChildren<QWidget*>())
            overlayShown |= w->property("fixedOverlay").toBool() && w->isVisible();
        QTest::mouseRelease(form->pictureView, Qt::LeftButton, release, to);
        QTest::keyClick(form.get(), Qt::Key_Return); // the selection stays until Enter crops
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
        MainWindow& f = open({writeBmp(QStringLiteral("g.bmp"), source)});
        f.SetClientSize(800, 500);
        ASSERT_EQ(f.pictureView->ViewRect(), Rect(67, 0, 733, 500));
        drag({167, 100}, {500, 350}, key);
        EXPECT_EQ(caption, QStringLiteral("800 x 600"));
        EXPECT_TRUE(overlayShown);
        const TBitmap b = picture();
        ASSERT_EQ(b.Width(), 800);
        ASSERT_EQ(b.Height(), 600);
        EXPECT_EQ(b.PixelColor(0, 0), source.PixelColor(240, 240));
        EXPECT_EQ(b.PixelColor(799, 599), source.PixelColor(1039, 839));
        EXPECT_EQ(f.windowTitle(), f.imageFile());
        f.undoAction->trigger();
        EXPECT_EQ(picture().Width(), 1600);
    }
}

// The rectangle between the two corners, whichever way it was dragged.
TEST_F(Crop, ADragInAnyDirectionCropsBetweenItsCorners)
{
    const TBitmap source = GradientBitmap(1600, 1200);
    MainWindow& f = open({writeBmp(QStringLiteral("g.bmp"), source)});
    f.SetClientSize(800, 500);
    const struct {
        QPoint from, to;
    } drags[] = {{{500, 350}, {167, 100}}, {{167, 350}, {500, 100}}, {{500, 100}, {167, 350}}};
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << d.from.x() << "," << d.from.y() << " to " << d.to.x() << "," << d.to.y());
        drag(d.from, d.to);
        EXPECT_EQ(caption, QStringLiteral("800 x 600"));
        ASSERT_EQ(picture().Width(), 800);
        EXPECT_EQ(picture().Height(), 600);
        EXPECT_EQ(picture().PixelColor(0, 0), source.PixelColor(240, 240));
        f.undoAction->trigger();
        EXPECT_EQ(picture().Width(), 1600);
    }
}

// A click with the key held selects nothing, and letting go of the key
// before the button abandons the selection: no crop, no step, and the
// caption shows the picture again.
TEST_F(Crop, AnEmptyOrAbandonedSelectionChangesNothing)
{
    MainWindow& f = open({writeBmp(QStringLiteral("g.bmp"), GradientBitmap(300, 200))});
    const QString shown = f.windowTitle();
    const QPoint at(f.pictureView->ViewRect().Left, f.pictureView->ViewRect().Top);
    QTest::mouseClick(f.pictureView, Qt::LeftButton, Qt::AltModifier, at + QPoint(50, 50));
    drag(at + QPoint(10, 10), at + QPoint(60, 60), Qt::NoModifier);
    EXPECT_TRUE(overlayShown);
    EXPECT_EQ(caption, QStringLiteral("50 x 50"));
    EXPECT_EQ(picture().Width(), 300);
    EXPECT_FALSE(f.document().CanUndo());
    EXPECT_EQ(f.windowTitle(), shown);
}

TEST_F(Crop, ScrolledFullSizeDragAddsTheScrollPositions)
{
    const TBitmap source = GradientBitmap(1600, 1200);
    MainWindow& f = open({writeBmp(QStringLiteral("g.bmp"), source)});
    f.fitViewBox->click();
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

// A drag past the picture's far corner selects up to its edges: the
// selection, its handles and the crop stay on the picture.
TEST_F(Crop, SelectionPastThePictureStopsAtItsEdges)
{
    const TBitmap source = GradientBitmap(100, 80);
    MainWindow& f = open({writeBmp(QStringLiteral("g.bmp"), source)});
    const QPoint at(f.pictureView->ViewRect().Left, f.pictureView->ViewRect().Top);
    drag(at + QPoint(50, 40), at + QPoint(150, 120));
    EXPECT_EQ(caption, QStringLiteral("50 x 40"));
    const TBitmap b = picture();
    ASSERT_EQ(b.Width(), 50);
    ASSERT_EQ(b.Height(), 40);
    EXPECT_EQ(b.PixelColor(49, 39), source.PixelColor(99, 79));
    EXPECT_EQ(b.PixelColor(0, 0), source.PixelColor(50, 40));
}

TEST_F(Crop, DoubleClickPlacesTheVisibleTool)
{
    MainWindow& f = open();
    QTest::mouseDClick(f.pictureView, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_EQ(f.titleLabel->pos(), QPoint(200, 150));
    f.watermarkToolChoice->click();
    QTest::mouseDClick(f.pictureView, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    EXPECT_EQ(f.watermarkImage->pos(), QPoint(120, 90));
    EXPECT_EQ(f.titleLabel->pos(), QPoint(200, 150));
}
