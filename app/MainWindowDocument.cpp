// SPDX-License-Identifier: MIT
// The window's side of the document (PictureDocument.h): opening with a
// preview, undo and redo, saving and the clipboard.
#include "MainWindow.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "BusyFeedback.h"
#include "EarlyPreview.h"
#include "FullPictureLoad.h"
#include "imaging/PixelRoutines.h"
#include "platform/FileNames.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/read/JpegReader.h"
#include "platform/ui/Dialogs.h"

namespace {
const QString kClipboardImage = QStringLiteral("Clipboard image");
// Files from this size take long enough to read to be felt.
constexpr qint64 kBusyFileBytes = 2'000'000;
// JPEGs from this size are shown from a reduced decode first.
constexpr long long kPreviewPixels = 4'000'000;
}

void MainWindow::loadImage(const QString& fileName)
{
    if (!IsImageFile(fileName))
        return;
    // The picture still being read for the previous open is of no use now.
    dropPreview();
    const BusyFeedback busy(statusLine, tr("Opening %1").arg(ExtractFileName(fileName)),
                            QFileInfo(fileName).size() >= kBusyFileBytes);
    if (openPreview(fileName))
        return;
    try {
        showLoaded(document_->Open(fileName));
        rememberOpened(fileName);
    } catch (...) {
        // Nothing changed: the caption names what is shown.
        updateView();
        throw;
    }
}

void MainWindow::showLoaded(bool damaged)
{
    // What could be read is shown, so the user can rescue it.
    if (damaged)
        showStatus(tr("The file is damaged: part of the picture is missing"));
    pictureView->Invalidate();
    titleTool_.showLabel();
    watermarkTool_.showPreview();
    // Lay the view out again for the new picture.
    resize(width() + 1, height());
    resize(width() - 1, height());
    updateView();
}

bool MainWindow::openPreview(const QString& fileName)
{
    // Only the fitted view can stand a smaller picture in for the whole.
    if (!pictureView->Proportional())
        return false;
    const PictureFormat* format = FindPictureFormat(ExtractFileExt(fileName).mid(1));
    if (!format || format->load != LoadJpeg)
        return false;
    JpegPreview preview;
    FileContents contents;
    try {
        const QSize view(pictureView->ClientWidth(), pictureView->ClientHeight());
        if (!EarlyPreview::Take(fileName, view, kPreviewPixels, contents, preview)) {
            contents = ReadWholeFile(fileName);
            preview = DecodeJpegPreview(contents.View(), view.width(), view.height(), kPreviewPixels);
        }
    } catch (const std::exception&) {
        // The whole read says what is wrong, in its own words.
        return false;
    }
    if (preview.bitmap.Empty())
        return false;
    fullSize_ = QSize(preview.width, preview.height);
    fullLoad_->Start(fileName, std::move(contents));
    document_->ShowPreview(fileName, preview.bitmap);
    pictureView->Invalidate();
    resize(width() + 1, height());
    resize(width() - 1, height());
    updateView();
    return true;
}

bool MainWindow::fullPicturePending() const { return fullLoad_->Pending(); }

void MainWindow::ensureFullPicture()
{
    if (!fullLoad_->Pending())
        return;
    {
        BusyFeedback busy(statusLine, tr("Opening %1").arg(ExtractFileName(document_->PreviewSource())));
        waitingForFull_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{waitingForFull_};
        busy.RunAside(fullLoad_->Waiter());
    }
    takeFullPicture();
}

void MainWindow::takeFullPicture()
{
    if (!fullLoad_->Pending())
        return;
    std::unique_ptr<TGraphic> graphic;
    try {
        graphic = fullLoad_->Take();
    } catch (...) {
        // As when a file cannot be read at once: nothing changes.
        dropPreview();
        updateView();
        throw;
    }
    const QString name = document_->PreviewSource();
    fullSize_ = QSize();
    showLoaded(document_->TakeOpened(name, std::move(graphic)));
    rememberOpened(name);
}

void MainWindow::dropPreview()
{
    if (!document_->PreviewShown())
        return;
    fullLoad_->Discard();
    fullSize_ = QSize();
    document_->DropPreview();
    pictureView->Invalidate();
}

void MainWindow::openImage()
{
    QString name;
    // Where the picture shown came from, as the user most likely goes on there.
    const QString shown = document_->PreviewShown() ? document_->PreviewSource()
                          : document_->CanQuickSave() ? document_->Source()
                                                      : QString();
    const QString folder = shown.isEmpty() ? QString() : ExtractFilePath(shown);
    if (!Dialogs().OpenPicture(this, GraphicFilter(), folder, name))
        return;
    loadImage(name);
}

void MainWindow::reloadImage()
{
    ensureFullPicture();
    if (document_->FromClipboard())
        pasteAction->trigger();
    else if (!document_->Source().isEmpty())
        loadImage(document_->Source());
    pictureView->Refresh();
}

void MainWindow::openDroppedFile(QObject*)
{
    const QString name = fileDrop->Files().value(0);
    if (!IsImageFile(name))
        return;
    loadImage(name);
}

bool MainWindow::isShownFullSize() const
{
    const TGraphic* g = pictureView->Picture().Graphic();
    const auto* bitmap = dynamic_cast<const TBitmap*>(g);
    if (!bitmap || bitmap->Empty())
        return false;
    // One picture pixel a view pixel, scrolled or not: what is placed over
    // the view lands where it shows.
    return pictureView->ViewWidth() == bitmap->Width() && pictureView->ViewHeight() == bitmap->Height();
}

bool MainWindow::checkPictureShown()
{
    const auto* bitmap = dynamic_cast<const TBitmap*>(pictureView->Picture().Graphic());
    if (bitmap && !bitmap->Empty())
        return true;
    Dialogs().ShowMessage(this, tr("Image is either not present \r\nor not showing full size"));
    return false;
}

TRect MainWindow::pictureUnder(const QWidget& control) const
{
    // Both lie in the client area, which scrolls them together.
    const QPoint at = control.pos() - pictureView->pos();
    const TPoint corner = pictureView->ToPicture(at.x(), at.y());
    const TRect shown = pictureView->ViewRect();
    const TRect size =
        pictureView->ToPicture(Rect(shown.Left, shown.Top, shown.Left + control.width(), shown.Top + control.height()));
    return Rect(corner.X, corner.Y, corner.X + size.Width(), corner.Y + size.Height());
}

void MainWindow::stepInHistory(bool forward)
{
    ensureFullPicture();
    if (forward ? !document_->CanRedo() : !document_->CanUndo())
        return;
    const BusyFeedback busy(statusLine, tr("Working"), largePicture());
    if (forward)
        document_->Redo();
    else
        document_->Undo();
    titleTool_.showLabel();
    watermarkTool_.showPreview();
    pictureView->Invalidate();
    updateView();
}

// ---- clipboard

namespace {

bool clipboardHasBitmap()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasImage();
}

// The mark of this window's own copies on the clipboard.
const QString kOwnCopyFormat = QStringLiteral("application/x-mervane-copy");
} // namespace

QByteArray MainWindow::ownCopyMark() const
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(quintptr(this), 16);
}

bool MainWindow::clipboardHoldsOwnCopy() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(kOwnCopyFormat) && mime->data(kOwnCopyFormat) == ownCopyMark();
}

void MainWindow::copyPicture()
{
    ensureFullPicture();
    // With nothing to copy the clipboard keeps what the user put there.
    const auto* graphic = pictureView->Picture().Graphic();
    if (!graphic || graphic->Empty())
        return;
    const TBitmap& bitmap = pictureView->Picture().Bitmap();
    const BusyFeedback busy(statusLine, tr("Copying"), largePicture());
    // An indexed picture travels with its colour table.
    const QImage view = bitmap.PixelFormat() == TPixelFormat::pf8bit || bitmap.PixelFormat() == TPixelFormat::pf1bit
                            ? bitmap.ImageView().copy()
                            : bitmap.ToImage();
    auto* mime = new QMimeData;
    mime->setImageData(view);
    // So that watching the clipboard does not take the copy back in.
    mime->setData(kOwnCopyFormat, ownCopyMark());
    QGuiApplication::clipboard()->setMimeData(mime);
}

void MainWindow::pastePicture()
{
    if (clipboardHasBitmap() || !clipboardFilename().isEmpty())
        clipboardChanged(this);
}

QString MainWindow::clipboardFilename() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return QString();
    QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() && mime->hasFormat(QStringLiteral("x-special/gnome-copied-files"))) {
        // "copy" or "cut", then one URL a line.
        const QStringList lines = QString::fromUtf8(mime->data(QStringLiteral("x-special/gnome-copied-files")))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (int i = 1; i < lines.size(); ++i)
            urls << QUrl(lines[i].trimmed());
    }
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            return url.toLocalFile();
    return QString();
}

void MainWindow::clipboardChanged(QObject* sender)
{
    // The watch passes over what this window copied itself; a paste takes it.
    if (sender != this && clipboardHoldsOwnCopy())
        return;
    ensureFullPicture();
    const QString name = clipboardFilename();
    if (!name.isEmpty() && IsImageFile(name))
        loadImage(name);
    if (!clipboardHasBitmap())
        return;
    const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    if (image.isNull())
        throw Exception(tr("Invalid clipboard format"));
    showNormal();
    raise();
    activateWindow();
    setCaption(tr("Clipboard image"));
    document_->Paste(TBitmap::FromImage(image));
    pictureView->Invalidate();
}

void MainWindow::watchClipboardChanged() { clipboardNote->SetActive(watchClipboardBox->isChecked()); }

// ---- saving

void MainWindow::save()
{
    // The modifiers of the click being handled, not of the keyboard by now.
    savePicture(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
}

void MainWindow::savePicture(bool quick)
{
    ensureFullPicture();
    if (document_->Empty())
        return;
    if (quick && document_->CanQuickSave()) {
        // Claiming the numbered name and writing the file are one step.
        try {
            QString written;
            {
                BusyFeedback busy(statusLine, tr("Saving"));
                written = document_->QuickSave([&](const std::function<void()>& work) { busy.RunAside(work); });
            }
            showStatus(tr("Saved %1").arg(ExtractFileName(written)));
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(this, QString::fromUtf8(e.what()));
        }
        updateView();
        return;
    }
    // The source's name is suggested, under the chosen type's extension.
    QString name = document_->CanQuickSave() ? ExtractFileName(document_->Source()) : QString();
    SaveChoices choices = document_->Choices();
    // Copies that share the pixels: the estimates read them on a worker
    // while the dialog holds the window.
    const auto* shown = dynamic_cast<const TBitmap*>(pictureView->Picture().Graphic());
    const TBitmap picture = shown ? *shown : TBitmap();
    const PhotoInfo photo = document_->Photo();
    const SaveSizeEstimate estimate = [picture, photo](const QString& fileName, const SaveChoices& c) {
        return EstimatedFileSize(picture, fileName, SaveOptions{photo, c.metadata, c.quality});
    };
    if (!Dialogs().SavePicture(this, kSaveFilter, QStringLiteral("jpg"), ExtractFilePath(document_->Source()), name,
                               choices, estimate))
        return;
    document_->SetSaveChoices(choices);
    try {
        BusyFeedback busy(statusLine, tr("Saving %1").arg(ExtractFileName(name)));
        document_->SaveAs(name, [&](const std::function<void()>& work) { busy.RunAside(work); });
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(this, QString::fromUtf8(e.what()));
    }
    updateView();
}
