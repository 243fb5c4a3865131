// SPDX-License-Identifier: MIT
// The picture commands of the tool bar and the picture's menu: each waits
// for the whole picture if only its preview is shown yet, reads its
// controls, runs the command through the document (one step of its
// history) and repaints the view.
#include "MainWindow.h"

#include "BusyFeedback.h"
#include "imaging/Commands.h"
#include "platform/ui/Dialogs.h"

namespace {
const QString kWorking = QStringLiteral("Working");
}

bool MainWindow::largePicture() const
{
    return (long long)pictureView->Picture().Width() * pictureView->Picture().Height() >= kBusyPixels;
}

void MainWindow::turn(Turn direction)
{
    ensureFullPicture();
    if (!dynamic_cast<TBitmap*>(pictureView->Picture().Graphic()))
        return;
    const BusyFeedback busy(statusLine, kWorking, largePicture());
    document_->Turn(direction);
    pictureView->Invalidate();
    pictureChanged(this);
}

void MainWindow::turnRight() { turn(Turn::Right); }

void MainWindow::turnLeft() { turn(Turn::Left); }

void MainWindow::runCommand(const std::function<void(TPicture&)>& command)
{
    ensureFullPicture();
    if (!WorkingBitmap(pictureView->Picture()))
        return;
    const BusyFeedback busy(statusLine, kWorking, largePicture());
    document_->Change(command);
    pictureView->Invalidate();
}

void MainWindow::resizePicture()
{
    runCommand([this](TPicture& p) { ResizePicture(p, resizeLimit->Value(), pictureView->ShownSize()); });
}

void MainWindow::openResizeDialog()
{
    ensureFullPicture();
    const TBitmap* bitmap = WorkingBitmap(pictureView->Picture());
    if (!bitmap)
        return;
    const QSize size(bitmap->Width(), bitmap->Height());
    ResizeForm form = resizeForm_;
    if (!Dialogs().ChooseResize(this, size, form))
        return;
    resizeForm_ = form;
    // A refused size is said before any step is taken.
    if (ResizeTarget(size, form) == size)
        return;
    runCommand([form](TPicture& p) { ResizePicture(p, form); });
}

void MainWindow::sharpen() { runCommand(SharpenPicture); }

void MainWindow::raiseContrast() { runCommand([](TPicture& p) { ChangeContrast(p, ContrastStep::Up); }); }

void MainWindow::lowerContrast() { runCommand([](TPicture& p) { ChangeContrast(p, ContrastStep::Down); }); }

FrameSettings MainWindow::frameSettings() const
{
    return {frameWidth->Value(), titleLabel->ClientHeight(), frameColourSwatch->BrushColor(), borderColourSwatch->BrushColor()};
}

void MainWindow::addFrame()
{
    runCommand([this](TPicture& p) { FramePicture(p, FrameKind::Plain, frameSettings()); });
}

void MainWindow::addFrameWithBottomBand()
{
    runCommand([this](TPicture& p) { FramePicture(p, FrameKind::BandAtBottom, frameSettings()); });
}

void MainWindow::addFrameWithTopBand()
{
    runCommand([this](TPicture& p) { FramePicture(p, FrameKind::BandAtTop, frameSettings()); });
}
