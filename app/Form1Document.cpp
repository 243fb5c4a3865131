// The working picture as a document: loading, the undo snapshot, saving
// and the clipboard.
#include "Form1.h"

#include "complib/bitmapstuff.h"
#include "platform/PictureFormats.h"
#include "platform/ui/Dialogs.h"

void TForm1::LoadImage(const QString& fileName)
{
    if (!IsImageFile(fileName))
        return;
    FImageFile = fileName;
    setCaption(FImageFile);
    SaveUndo();
    TPicture& picture = Image1->Picture();
    picture.LoadFromFile(FImageFile);
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic(), true));
    Image1->Invalidate();
    // Lay the view out again for the new picture.
    resize(width() + 1, height());
    resize(width() - 1, height());
    UpdateView();
}

void TForm1::Newimage1Click()
{
    QString name;
    if (!Dialogs().OpenPicture(this, GraphicFilter(), name))
        return;
    FImageFile = name;
    LoadImage(FImageFile);
}

void TForm1::Reloadimage1Click()
{
    if (FImageFile == QLatin1String("Clipboard image"))
        Paste2->trigger();
    else
        LoadImage(FImageFile);
    Image1->Refresh();
}

void TForm1::FileDrop1Drop(QObject*)
{
    const QString name = FileDrop1->Files().value(0);
    if (!IsImageFile(name))
        return;
    SaveUndo();
    LoadImage(name);
}

bool TForm1::IsShownFullSize() const
{
    const TGraphic* g = Image1->Picture().Graphic();
    const auto* bitmap = dynamic_cast<const TBitmap*>(g);
    if (!bitmap || bitmap->Empty())
        return false;
    return bitmap->Width() <= Image1->ClientWidth() && bitmap->Height() <= Image1->ClientHeight();
}

void TForm1::SaveUndo()
{
    const TGraphic* g = Image1->Picture().Graphic();
    const auto* bitmap = dynamic_cast<const TBitmap*>(g);
    if (!bitmap || bitmap->Empty())
        return;
    Undo->Picture().Assign(Image1->Picture());
}

void TForm1::RestoreUndo()
{
    const auto* bitmap = dynamic_cast<const TBitmap*>(Undo->Picture().Graphic());
    if (!bitmap || bitmap->Empty())
        return;
    Image1->Picture().Assign(Undo->Picture());
    Image1->Invalidate();
}

void TForm1::Copy1Click() {}

void TForm1::Paste2Click() {}

void TForm1::Save1Click() {}
