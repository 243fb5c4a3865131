// SPDX-License-Identifier: MIT
// The window's side of the document (PictureDocument.h): opening with a
// preview, undo and redo, saving and the clipboard.
#include "Form1.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "BusyFeedback.h"
#include "EarlyPreview.h"
#include "FullPictureLoad.h"
#include "complib/bitmapstuff.h"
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

void TForm1::LoadImage(const QString& fileName)
{
    if (!IsImageFile(fileName))
        return;
    // The picture still being read for the previous open is of no use now.
    dropPreview();
    const BusyFeedback busy(Label3, QStringLiteral("Opening %1").arg(ExtractFileName(fileName)),
                            QFileInfo(fileName).size() >= kBusyFileBytes);
    if (openPreview(fileName))
        return;
    try {
        showLoaded(document_->Open(fileName));
    } catch (...) {
        // Nothing changed: the caption names what is shown.
        UpdateView();
        throw;
    }
}

void TForm1::showLoaded(bool damaged)
{
    // What could be read is shown, so the user can rescue it.
    if (damaged)
        ShowStatus(QStringLiteral("The file is damaged: part of the picture is missing"));
    Image1->Invalidate();
    // Lay the view out again for the new picture.
    resize(width() + 1, height());
    resize(width() - 1, height());
    UpdateView();
}

bool TForm1::openPreview(const QString& fileName)
{
    // Only the fitted view can stand a smaller picture in for the whole.
    if (!Image1->Proportional())
        return false;
    const PictureFormat* format = FindPictureFormat(ExtractFileExt(fileName).mid(1));
    if (!format || format->load != LoadJpeg)
        return false;
    JpegPreview preview;
    FileContents contents;
    try {
        const QSize view(Image1->ClientWidth(), Image1->ClientHeight());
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
    Image1->Invalidate();
    resize(width() + 1, height());
    resize(width() - 1, height());
    UpdateView();
    return true;
}

bool TForm1::FullPicturePending() const { return fullLoad_->Pending(); }

void TForm1::EnsureFullPicture()
{
    if (!fullLoad_->Pending())
        return;
    {
        BusyFeedback busy(Label3, QStringLiteral("Opening %1").arg(ExtractFileName(document_->PreviewSource())));
        waitingForFull_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{waitingForFull_};
        busy.RunAside(fullLoad_->Waiter());
    }
    takeFullPicture();
}

void TForm1::takeFullPicture()
{
    if (!fullLoad_->Pending())
        return;
    std::unique_ptr<TGraphic> graphic;
    try {
        graphic = fullLoad_->Take();
    } catch (...) {
        // As when a file cannot be read at once: nothing changes.
        dropPreview();
        UpdateView();
        throw;
    }
    const QString name = document_->PreviewSource();
    fullSize_ = QSize();
    showLoaded(document_->TakeOpened(name, std::move(graphic)));
}

void TForm1::dropPreview()
{
    if (!document_->PreviewShown())
        return;
    fullLoad_->Discard();
    fullSize_ = QSize();
    document_->DropPreview();
    Image1->Invalidate();
}

void TForm1::Newimage1Click()
{
    QString name;
    if (!Dialogs().OpenPicture(this, GraphicFilter(), name))
        return;
    LoadImage(name);
}

void TForm1::Reloadimage1Click()
{
    EnsureFullPicture();
    if (document_->FromClipboard())
        Paste2->trigger();
    else if (!document_->Source().isEmpty())
        LoadImage(document_->Source());
    Image1->Refresh();
}

void TForm1::FileDrop1Drop(QObject*)
{
    const QString name = FileDrop1->Files().value(0);
    if (!IsImageFile(name))
        return;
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

bool TForm1::CheckShownFullSize()
{
    if (IsShownFullSize())
        return true;
    Dialogs().ShowMessage(this, QStringLiteral("Image is either not present \r\nor not showing full size"));
    return false;
}

void TForm1::stepInHistory(bool forward)
{
    EnsureFullPicture();
    if (forward ? !document_->CanRedo() : !document_->CanUndo())
        return;
    const BusyFeedback busy(Label3, QStringLiteral("Working"), largePicture());
    if (forward)
        document_->Redo();
    else
        document_->Undo();
    Image1->Invalidate();
    UpdateView();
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

QByteArray TForm1::ownCopyMark() const
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(quintptr(this), 16);
}

bool TForm1::ClipboardHoldsOwnCopy() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(kOwnCopyFormat) && mime->data(kOwnCopyFormat) == ownCopyMark();
}

void TForm1::Copy1Click()
{
    EnsureFullPicture();
    // With nothing to copy the clipboard keeps what the user put there.
    const auto* graphic = Image1->Picture().Graphic();
    if (!graphic || graphic->Empty())
        return;
    const TBitmap& bitmap = Image1->Picture().Bitmap();
    const BusyFeedback busy(Label3, QStringLiteral("Copying"), largePicture());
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

void TForm1::Paste2Click()
{
    if (clipboardHasBitmap() || !ClipboardFilename().isEmpty())
        ClipNote1ClipboardChange(this);
}

QString TForm1::ClipboardFilename() const
{
    if (FFilenameFormat == 0)
        return QString();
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

void TForm1::ClipNote1ClipboardChange(QObject* sender)
{
    // The watch passes over what this window copied itself; a paste takes it.
    if (sender != this && ClipboardHoldsOwnCopy())
        return;
    EnsureFullPicture();
    const QString name = ClipboardFilename();
    if (!name.isEmpty() && IsImageFile(name))
        LoadImage(name);
    if (!clipboardHasBitmap())
        return;
    const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    if (image.isNull())
        throw Exception("Invalid clipboard format");
    showNormal();
    raise();
    activateWindow();
    setCaption(PictureDocument::kClipboardSource);
    document_->Paste(TBitmap::FromImage(image));
    Image1->Invalidate();
}

void TForm1::CheckBox2Click() { ClipNote1->SetActive(CheckBox2->isChecked()); }

// ---- saving

void TForm1::Save1Click()
{
    // The modifiers of the click being handled, not of the keyboard by now.
    savePicture(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
}

void TForm1::savePicture(bool quick)
{
    EnsureFullPicture();
    if (document_->Empty())
        return;
    if (quick && document_->CanQuickSave()) {
        // Claiming the numbered name and writing the file are one step.
        try {
            QString written;
            {
                BusyFeedback busy(Label3, QStringLiteral("Saving"));
                written = document_->QuickSave([&](const std::function<void()>& work) { busy.RunAside(work); });
            }
            ShowStatus(QStringLiteral("Saved %1").arg(ExtractFileName(written)));
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(this, QString::fromUtf8(e.what()));
        }
        UpdateView();
        return;
    }
    QString name;
    if (!Dialogs().SavePicture(this, SPDFilter, QStringLiteral("jpg"), ExtractFilePath(document_->Source()), name))
        return;
    try {
        BusyFeedback busy(Label3, QStringLiteral("Saving %1").arg(ExtractFileName(name)));
        document_->SaveAs(name, [&](const std::function<void()>& work) { busy.RunAside(work); });
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(this, QString::fromUtf8(e.what()));
    }
    UpdateView();
}
