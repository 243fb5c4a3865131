// SPDX-License-Identifier: MIT
// The picture commands of the tool bar and the picture's menu: each waits
// for the whole picture if only its preview is shown yet, reads its
// controls, runs the command through the document (one step of its
// history) and repaints the view.
#include "Form1.h"

#include "BusyFeedback.h"
#include "complib/Commands.h"

namespace {
const QString kWorking = QStringLiteral("Working");
}

bool TForm1::largePicture() const
{
    return (long long)Image1->Picture().Width() * Image1->Picture().Height() >= kBusyPixels;
}

void TForm1::turn(bool right)
{
    EnsureFullPicture();
    if (!dynamic_cast<TBitmap*>(Image1->Picture().Graphic()))
        return;
    const BusyFeedback busy(Label3, kWorking, largePicture());
    document_->Turn(right);
    Image1->Invalidate();
    PictureChanged(this);
}

void TForm1::RBtnClick() { turn(true); }

void TForm1::LBtnClick() { turn(false); }

void TForm1::runCommand(const std::function<void(TPicture&)>& command)
{
    EnsureFullPicture();
    if (!WorkingBitmap(Image1->Picture()))
        return;
    const BusyFeedback busy(Label3, kWorking, largePicture());
    document_->Change(command);
    Image1->Invalidate();
}

void TForm1::Button2Click()
{
    runCommand([this](TPicture& p) { ResizePicture(p, SpinEdit3->Value(), Image1->ViewRect()); });
}

void TForm1::Sharpenimage1Click() { runCommand(SharpenPicture); }

void TForm1::Contrast1Click() { runCommand([](TPicture& p) { ChangeContrast(p, true); }); }

void TForm1::Contrast2Click() { runCommand([](TPicture& p) { ChangeContrast(p, false); }); }

FrameSettings TForm1::frameSettings() const
{
    return {SpinEdit2->Value(), Movinglabel1->ClientHeight(), Shape1->BrushColor(), Shape2->BrushColor()};
}

void TForm1::SpeedButton4Click()
{
    runCommand([this](TPicture& p) { FramePicture(p, FrameKind::Plain, frameSettings()); });
}

void TForm1::SpeedButton5Click()
{
    runCommand([this](TPicture& p) { FramePicture(p, FrameKind::BandAtBottom, frameSettings()); });
}

void TForm1::SpeedButton6Click()
{
    runCommand([this](TPicture& p) { FramePicture(p, FrameKind::BandAtTop, frameSettings()); });
}
