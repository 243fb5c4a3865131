// SPDX-License-Identifier: MIT
// The watermark tool: a text watermark from the title, a watermark file,
// and blending it into the picture where its control lies.
#include "Form1.h"

#include "complib/bitmapstuff.h"
#include "platform/PictureFormats.h"
#include "platform/ui/Dialogs.h"

// Three handlers fill the watermark control with the title's text, a chosen file or the file it
// last named, and a fourth blends its picture into the document. Choosing a file stores the name
// and then runs the reload, so both load along one path.
void TForm1::Watermarktext1Click()
{
    const auto bitmap = MakeTextWatermark(Movinglabel1->Caption(), titleSettings(), Movinglabel1->size());
    movingimage1->Picture().SetBitmap(*bitmap);
    ToolBtn2->setChecked(true);
}

void TForm1::Newwatermark2Click()
{
    QString name;
    if (!Dialogs().OpenPicture(this, GraphicFilter(), name))
        return;
    movingimage1->SetFilename(name);
    Reloadwatermark1Click();
}

void TForm1::Reloadwatermark1Click()
{
    const QString name = movingimage1->Filename();
    if (name.isEmpty())
        return;
    TPicture& picture = movingimage1->Picture();
    picture.LoadFromFile(name);
    // A graphic of another kind is turned into a bitmap and replaces the loaded one.
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic(), true));
    movingimage1->Invalidate();
}

void TForm1::Setwatermark1Click()
{
    EnsureFullPicture();
    if (!CheckShownFullSize())
        return;
    const TGraphic* mark = movingimage1->Picture().Graphic();
    if (!mark)
        return;
    // Its destructor repaints the view on each way out from here, an exception included.
    struct Repaint {
        TImageRect* view;
        ~Repaint() { view->Invalidate(); }
    } repaint{Image1};
    // Adding the scroll positions turns the control's place into the picture's: x 40 scrolled by
    // 100 gives 140.
    const TPoint at{movingimage1->x() + HorzScrollBar().Position(), movingimage1->y() + VertScrollBar().Position()};
    bool fits = true;
    document_->Change([&](TPicture& p) { fits = BlendWatermarkOn(p, *mark, at, FTransp); });
    if (!fits)
        Dialogs().ShowMessage(this, QString::fromLatin1(kWatermarkTooTall));
}
