// The watermark tool: a text watermark from the title, a watermark file,
// and blending it into the picture where its control lies.
#include "MainWindow.h"

#include "imaging/PixelRoutines.h"
#include "platform/PictureFormats.h"
#include "platform/ui/Dialogs.h"

void MainWindow::createTextWatermark()
{
    const auto bitmap = MakeTextWatermark(titleLabel->Caption(), titleSettings(), titleLabel->size());
    watermarkImage->Picture().SetBitmap(*bitmap);
    watermarkToolChoice->setChecked(true);
}

void MainWindow::chooseWatermarkFile()
{
    QString name;
    if (!Dialogs().OpenPicture(this, GraphicFilter(), name))
        return;
    watermarkImage->SetFilename(name);
    reloadWatermark();
}

void MainWindow::reloadWatermark()
{
    const QString name = watermarkImage->Filename();
    if (name.isEmpty())
        return;
    TPicture& picture = watermarkImage->Picture();
    picture.LoadFromFile(name);
    // A graphic that is not a bitmap is drawn onto one, which then replaces it in the control.
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic()));
    watermarkImage->Invalidate();
}

void MainWindow::setWatermarkIntoPicture()
{
    // A mark blended into the reduced preview would be lost once the full picture replaces it.
    ensureFullPicture();
    if (!checkShownFullSize())
        return;
    const TGraphic* mark = watermarkImage->Picture().Graphic();
    if (!mark)
        return;
    // The destructor repaints on every way out, also when Change throws after some pixels were
    // written.
    struct Repaint {
        TPictureView* view;
        ~Repaint() { view->Invalidate(); }
    } repaint{pictureView};
    // The scroll positions turn the control's place in the window into one on the picture: x 40
    // with the bar at 300 gives 340.
    const TPoint at{watermarkImage->x() + HorzScrollBar().Position(), watermarkImage->y() + VertScrollBar().Position()};
    bool fits = true;
    // Change reports only whether the picture changed, so the refusal comes out through the
    // captured flag.
    document_->Change([&](TPicture& p) { fits = BlendWatermarkOn(p, *mark, at, blend_); });
    if (!fits)
        Dialogs().ShowMessage(this, QString::fromLatin1(kWatermarkTooTall));
}
