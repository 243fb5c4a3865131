// SPDX-License-Identifier: MIT
// The fitted view of the working picture: scroll ranges, the tool bar's
// place and the caption, which names the source file and marks unsaved
// changes with "*".
#include "MainWindow.h"

#include <cmath>

#include "platform/FileNames.h"

void MainWindow::pictureChanged(QObject*)
{
    const TGraphic* g = pictureView->Picture().Graphic();
    if (!g)
        return;
    const bool fit = pictureView->Proportional();
    HorzScrollBar().SetRange(fit ? 0 : pictureView->ScrollWidth());
    VertScrollBar().SetRange(fit ? 0 : pictureView->ScrollHeight());
    updateView();
}

void MainWindow::updateView()
{
    if (!toolBar)
        return;
    if (toolBarUnfolded_)
        layoutToolBar();
    toolBar->move(0, ClientHeight() / 2 - toolBar->height() / 2);
    statusLine->move(statusLine->x(), toolBar->y() + toolBar->height());
    if (pictureView->ViewWidth() == 0)
        return;
    // A preview stands for the whole picture, whose size is given.
    const TGraphic* g = pictureView->Picture().Graphic();
    const QSize size = !fullSize_.isEmpty() ? fullSize_ : g ? QSize(g->Width(), g->Height()) : QSize(0, 0);
    // A preview is shown at its own scale: the zoom is that of the whole.
    const int percent = !fullSize_.isEmpty() && fullSize_.width() > 0
                            ? int(std::lround(100.0 * pictureView->ViewWidth() / fullSize_.width()))
                            : zoom_.shownPercent();
    const double scale = size.width() > 0 ? double(pictureView->ViewWidth()) / size.width() : 1.0;
    titleTool_.followView(scale);
    watermarkTool_.followView(scale, size);
    QString caption =
        tr("Size: %1 x %2 [%3 %]").arg(size.width()).arg(size.height()).arg(percent);
    const PictureDocument& doc = *document_;
    const QString source = doc.PreviewShown() ? doc.PreviewSource() : doc.Source();
    if (!source.isEmpty())
        caption += QStringLiteral(" - ") + (source == PictureDocument::kClipboardSource ? tr("Clipboard image") : ExtractFileName(source)) +
                   (doc.Modified() && !doc.PreviewShown() ? QStringLiteral("*") : QString());
    setCaption(caption);
    cropTool_.viewChanged();
}

void MainWindow::fitViewChanged()
{
    ensureFullPicture();
    // Unticked: the picture at full size.
    pictureView->SetScale(1.0);
    pictureView->SetProportional(fitViewBox->isChecked());
    pictureChanged(this);
}
