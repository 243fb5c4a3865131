// SPDX-License-Identifier: MIT
// What the window holds in pixels: after every command the picture and its
// history; during a command, that and the one new picture the command
// makes (a step shares the picture's pixels until one of them changes). A
// turn adds nothing to the history.
#include "WindowFixture.h"
#include "platform/PixelStore.h"

namespace {

// Runs one series of commands through a single window and holds the bytes PixelStore counts
// against what the picture and its history account for. Before each step the test notes both sizes
// and resets the peak. Afterwards the peak must fit the old history, the old picture and the
// larger of the old and new pictures, and what stays live must fit the new picture and history.
// Both counts are taken less the amount live before the first load. The steps work on each other's
// results, so their order matters.
std::size_t pixelBytes(TImage* image)
{
    const TGraphic* graphic = image->Picture().Graphic();
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
    return bitmap && !bitmap->Empty() ? bitmap->ByteStride() * std::size_t(bitmap->Height()) : 0;
}

std::size_t historyBytes(MainWindow& f)
{
    const auto* bitmap = dynamic_cast<const TBitmap*>(f.pictureView->Picture().Graphic());
    return f.document().Steps().Bytes(bitmap ? *bitmap : TBitmap());
}

} // namespace

using MemoryBound = WindowTest;

TEST_F(MemoryBound, EveryCommandHoldsThePictureItsHistoryAndOneNewPicture)
{
    const QString first = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(1203, 901));
    const QString second = writeBmp(QStringLiteral("b.bmp"), GradientBitmap(1000, 1100));
    MainWindow& f = open();
    f.fitViewBox->click(); // full size, so titles and watermarks may be set
    f.resizeLimit->SetValue(700);
    QApplication::processEvents();
    // Read only after the pending events have run, so that bitmaps the window makes while settling
    // count as fixed and not towards the first step.
    const std::size_t fixed = PixelStore::LiveBytes();
    // Glyph and label bitmaps made along the way.
    const std::size_t slack = 256 * 1024;

    struct Step {
        const char* name;
        std::function<void()> run;
        // False for the two turns and the undo, which must leave the history no larger in bytes
        // than they found it.
        bool holdsPixels = true;
    };
    const Step steps[] = {
        {"load", [&] { f.loadImage(first); }},
        {"sharpen", [&] { f.sharpenAction->trigger(); }},
        {"contrast up", [&] { f.contrastUpAction->trigger(); }},
        {"contrast down", [&] { f.contrastDownAction->trigger(); }},
        {"turn right", [&] { f.turnRightButton->click(); }, false},
        {"turn left", [&] { f.turnLeftButton->click(); }, false},
        {"plain frame", [&] { f.frameButton->click(); }},
        {"frame with top band", [&] { f.frameWithBottomBandButton->click(); }},
        {"frame with bottom band", [&] { f.frameWithTopBandButton->click(); }},
        {"title", [&] { f.setTitleAction->trigger(); }},
        {"watermark", [&] {
             f.watermarkToolChoice->click();
             f.watermarkImage->SetBounds(0, 0, 0, 0);
             f.setWatermarkAction->trigger();
             f.titleToolChoice->click();
         }},
        {"undo", [&] { f.undoAction->trigger(); }, false},
        {"resize", [&] { f.resizeButton->click(); }},
        {"crop", [&] {
             QTest::mousePress(f.pictureView, Qt::LeftButton, Qt::AltModifier, QPoint(10, 10));
             QTest::mouseMove(f.pictureView, QPoint(300, 200));
             QTest::mouseRelease(f.pictureView, Qt::LeftButton, Qt::AltModifier, QPoint(300, 200));
             QTest::keyClick(&f, Qt::Key_Return);
         }},
        {"load another", [&] { f.loadImage(second); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = pixelBytes(f.pictureView);
        const std::size_t historyBefore = historyBytes(f);
        PixelStore::ResetPeak();
        step.run();
        QApplication::processEvents();
        const std::size_t after = pixelBytes(f.pictureView);
        // Without a picture the limits below would say nothing about the step.
        ASSERT_GT(after, 0u);
        const std::size_t peak = PixelStore::PeakBytes() - fixed;
        EXPECT_LE(peak, historyBefore + before + std::max(before, after) + slack);
        if (!step.holdsPixels) {
            EXPECT_LE(historyBytes(f), historyBefore);
        }
        EXPECT_LE(PixelStore::LiveBytes() - fixed, after + historyBytes(f) + slack);
    }
    // A command that failed with a message could leave the picture alone and still keep within
    // every limit above.
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}
