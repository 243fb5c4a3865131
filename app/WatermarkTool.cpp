// SPDX-License-Identifier: MIT
#include "WatermarkTool.h"

#include "MainWindow.h"
#include "imaging/PixelRoutines.h"
#include "platform/PictureFormats.h"
#include "platform/ui/Dialogs.h"

void WatermarkTool::createFromTitle()
{
    const auto bitmap = MakeTextWatermark(w_.titleLabel->Caption(), w_.titleTool().settings(), w_.titleLabel->DeviceSize());
    w_.watermarkImage->Picture().SetBitmap(*bitmap);
    w_.watermarkToolChoice->setChecked(true);
}

void WatermarkTool::chooseFile()
{
    QString name;
    if (!Dialogs().OpenPicture(&w_, GraphicFilter(), QString(), name))
        return;
    w_.watermarkImage->SetFilename(name);
    reload();
}

void WatermarkTool::reload()
{
    const QString name = w_.watermarkImage->Filename();
    if (name.isEmpty())
        return;
    TPicture& picture = w_.watermarkImage->Picture();
    picture.LoadFromFile(name);
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic()));
    w_.watermarkImage->Invalidate();
}

void WatermarkTool::setIntoPicture()
{
    w_.ensureFullPicture();
    if (!w_.checkShownFullSize())
        return;
    const TGraphic* mark = w_.watermarkImage->Picture().Graphic();
    if (!mark)
        return;
    struct Repaint {
        TPictureView* view;
        ~Repaint() { view->Invalidate(); }
    } repaint{w_.pictureView};
    const TPoint at = w_.pictureView->ToPicture(w_.watermarkImage->x() + w_.HorzScrollBar().Position(),
                                                w_.watermarkImage->y() + w_.VertScrollBar().Position());
    bool fits = true;
    w_.document().Change([&](TPicture& p) { fits = BlendWatermarkOn(p, *mark, at, blend_); });
    if (!fits)
        Dialogs().ShowMessage(&w_, QString::fromLatin1(kWatermarkTooTall));
}

void WatermarkTool::blendPercentChanged() { blend_ = w_.blendPercent->Value(); }
