// SPDX-License-Identifier: MIT
// Work the user waits on shows the busy cursor and a status line before it
// starts; a save runs aside while the window goes on repainting.
#include <QTimer>

#include "WindowFixture.h"
#include "tests/unit/BitmapCheck.h"
#include "platform/Writers.h"

namespace {

bool busyCursorShown()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

using BusyFeedbackTest = WindowTest;

TEST_F(BusyFeedbackTest, SavingALargePictureShowsProgressAndKeepsPainting)
{
    const QString source = dir.filePath(QStringLiteral("photo.png"));
    const TBitmap picture = NoiseBitmap(2400, 1700, 4);
    WritePictureFile(picture, source);
    MainWindow& f = open({source});
    ASSERT_EQ(f.pictureView->Picture().Width(), 2400);
    PaintCounter counter(f.pictureView);

    // Runs inside the save when the save lets the event loop go on.
    bool ranDuringSave = false, busy = false;
    QString line;
    int paintsBefore = 0;
    QTimer::singleShot(0, [&] {
        ranDuringSave = true;
        busy = busyCursorShown();
        line = f.statusLine->Caption();
        paintsBefore = counter.paints;
        f.pictureView->update();
    });
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    const int paintsAfterSave = counter.paints;

    ASSERT_TRUE(ranDuringSave);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Saving"))) << line.toStdString();
    EXPECT_GT(paintsAfterSave, paintsBefore) << "the view was not repainted during the save";
    // Afterwards: the usual cursor, the saved name, the same pixels.
    EXPECT_FALSE(busyCursorShown());
    EXPECT_EQ(f.statusLine->Caption(), QStringLiteral("Saved photo[1].png"));
    TPicture written;
    written.LoadFromFile(dir.filePath(QStringLiteral("photo[1].png")));
    ASSERT_TRUE(written.HasBitmap());
    EXPECT_TRUE(SamePixels(written.Bitmap(), picture));
}

// The feedback is up while a command works on a large picture (seen from
// inside the command, when the picture changes) and down afterwards; a
// small picture gets none.
TEST_F(BusyFeedbackTest, LargeCommandsShowTheBusyCursorFirst)
{
    struct Case { int width, height; bool expectBusy; };
    for (const Case& k : {Case{2100, 2000, true}, Case{300, 200, false}}) {
        SCOPED_TRACE(k.width);
        MainWindow& f = open({writeBmp(QStringLiteral("p.bmp"), GradientBitmap(k.width, k.height))});
        struct Command { const char* name; std::function<void()> run; };
        const Command commands[] = {
            {"turn", [&] { f.turnRightButton->click(); }},
            {"sharpen", [&] { f.sharpenAction->trigger(); }},
            {"undo", [&] { f.undoAction->trigger(); }},
        };
        for (const Command& c : commands) {
            SCOPED_TRACE(c.name);
            bool busy = false;
            QString line;
            const auto shown = f.pictureView->Picture().OnChange;
            f.pictureView->Picture().OnChange = [&] {
                busy = busyCursorShown();
                line = f.statusLine->Caption();
                shown();
            };
            c.run();
            f.pictureView->Picture().OnChange = shown;
            EXPECT_EQ(busy, k.expectBusy);
            EXPECT_EQ(line.startsWith(QStringLiteral("Working")), k.expectBusy) << line.toStdString();
            EXPECT_FALSE(busyCursorShown());
            EXPECT_FALSE(f.statusLine->Caption().startsWith(QStringLiteral("Working")));
        }
        form.reset();
    }
}
