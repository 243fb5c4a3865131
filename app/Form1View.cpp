// SPDX-License-Identifier: MIT
// The fitted view of the working picture: scroll ranges, the tool bar's
// place and the caption, which names the source file and marks unsaved
// changes with "*".
#include "Form1.h"

#include "platform/FileNames.h"

void TForm1::PictureChanged(QObject*)
{
    const TGraphic* g = Image1->Picture().Graphic();
    if (!g)
        return;
    const bool fit = Image1->Proportional();
    HorzScrollBar().SetRange(fit ? 0 : g->Width());
    VertScrollBar().SetRange(fit ? 0 : g->Height());
    UpdateView();
}

void TForm1::UpdateView()
{
    if (!Panel1)
        return;
    Panel1->move(0, ClientHeight() / 2 - Panel1->height() / 2);
    Label3->move(Label3->x(), Panel1->y() + Panel1->height());
    if (Image1->ViewWidth() == 0)
        return;
    // A preview stands for the whole picture, whose size is given.
    const TGraphic* g = Image1->Picture().Graphic();
    const QSize size = !fullSize_.isEmpty() ? fullSize_ : g ? QSize(g->Width(), g->Height()) : QSize(0, 0);
    QString caption = QStringLiteral("Size: %1 x %2 [%3 x %4]")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(Image1->ViewWidth())
                          .arg(Image1->ViewHeight());
    const PictureDocument& doc = *document_;
    const QString source = doc.PreviewShown() ? doc.PreviewSource() : doc.Source();
    if (!source.isEmpty())
        caption += QStringLiteral(" - ") + ExtractFileName(source) +
                   (doc.Modified() && !doc.PreviewShown() ? QStringLiteral("*") : QString());
    setCaption(caption);
}

void TForm1::CheckBox1Click()
{
    EnsureFullPicture();
    Image1->SetProportional(CheckBox1->isChecked());
    PictureChanged(this);
}
