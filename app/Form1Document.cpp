// The working picture as a document: loading, the undo snapshot, saving
// and the clipboard.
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
#include "platform/codecs/JpegReader.h"
#include "platform/codecs/Writers.h"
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
    FImageFile = fileName;
    setCaption(FImageFile);
    const BusyFeedback busy(Label3, QStringLiteral("Opening %1").arg(ExtractFileName(FImageFile)),
                            QFileInfo(FImageFile).size() >= kBusyFileBytes);
    SaveUndo();
    if (openPreview(FImageFile))
        return;
    Image1->Picture().LoadFromFile(FImageFile);
    showLoaded();
}

void TForm1::showLoaded()
{
    TPicture& picture = Image1->Picture();
    FPhoto = picture.Graphic() ? picture.Graphic()->Photo() : PhotoInfo();
    const bool damaged = picture.Graphic() && picture.Graphic()->Damaged();
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic(), true));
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
    TPicture& picture = Image1->Picture();
    beforePreview_ = picture.Graphic() ? picture.Graphic()->Clone() : nullptr;
    fullSize_ = QSize(preview.width, preview.height);
    fullLoad_->Start(fileName, std::move(contents));
    picture.SetBitmap(preview.bitmap);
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
        BusyFeedback busy(Label3, QStringLiteral("Opening %1").arg(ExtractFileName(FImageFile)));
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
        // As when a file cannot be read at once: the picture from before
        // stays, under the file's name.
        dropPreview();
        setCaption(FImageFile);
        throw;
    }
    beforePreview_.reset();
    fullSize_ = QSize();
    Image1->Picture().TakeGraphic(std::move(graphic));
    showLoaded();
}

void TForm1::dropPreview()
{
    if (fullSize_.isEmpty())
        return;
    fullLoad_->Discard();
    fullSize_ = QSize();
    Image1->Picture().TakeGraphic(std::move(beforePreview_));
    Image1->Invalidate();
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
    EnsureFullPicture();
    if (FImageFile == kClipboardImage)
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

bool TForm1::CheckShownFullSize()
{
    if (IsShownFullSize())
        return true;
    Dialogs().ShowMessage(this, QStringLiteral("Image is either not present \r\nor not showing full size"));
    return false;
}

void TForm1::SaveUndo()
{
    // A preview is never a picture to go back to.
    if (FullPicturePending())
        return;
    const TGraphic* g = Image1->Picture().Graphic();
    const auto* bitmap = dynamic_cast<const TBitmap*>(g);
    if (!bitmap || bitmap->Empty())
        return;
    Undo->Picture().Assign(Image1->Picture());
    FUndoPhoto = FPhoto;
}

void TForm1::RestoreUndo()
{
    EnsureFullPicture();
    const auto* bitmap = dynamic_cast<const TBitmap*>(Undo->Picture().Graphic());
    if (!bitmap || bitmap->Empty())
        return;
    const BusyFeedback busy(Label3, QStringLiteral("Working"), largePicture());
    Image1->Picture().Assign(Undo->Picture());
    FPhoto = FUndoPhoto;
    Image1->Invalidate();
}

// ---- clipboard

namespace {

bool clipboardHasBitmap()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasImage();
}
} // namespace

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
    QGuiApplication::clipboard()->setImage(view);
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

void TForm1::ClipNote1ClipboardChange(QObject*)
{
    EnsureFullPicture();
    const QString name = ClipboardFilename();
    if (!name.isEmpty() && IsImageFile(name))
        LoadImage(name);
    if (!clipboardHasBitmap())
        return;
    SaveUndo();
    FImageFile = kClipboardImage;
    setCaption(FImageFile);
    showNormal();
    raise();
    activateWindow();
    const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    if (image.isNull())
        throw Exception("Invalid clipboard format");
    Image1->Picture().SetBitmap(TBitmap::FromImage(image));
    FPhoto = PhotoInfo();
    Image1->Invalidate();
}

void TForm1::CheckBox2Click() { ClipNote1->SetActive(CheckBox2->isChecked()); }

// ---- saving

void SaveImageFile(TImageRect* view, const QString& fileName, const SaveOptions& options, TLabel* status)
{
    if (!view->Picture().Graphic())
        return;
    try {
        // The worker writes its own copy (sharing the pixels).
        const TBitmap picture = view->Picture().Bitmap();
        BusyFeedback busy(status, QStringLiteral("Saving %1").arg(ExtractFileName(fileName)), status != nullptr);
        if (status)
            busy.RunAside([&] { WritePictureFile(picture, fileName, options); });
        else
            WritePictureFile(picture, fileName, options);
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(view, QString::fromUtf8(e.what()));
    }
}

void TForm1::Save1Click()
{
    // The modifiers of the click being handled, not of the keyboard by now.
    savePicture(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
}

void TForm1::savePicture(bool quick)
{
    EnsureFullPicture();
    const TGraphic* graphic = Image1->Picture().Graphic();
    if (!graphic || graphic->Empty())
        return;
    if (quick && !FImageFile.isEmpty() && FImageFile != kClipboardImage) {
        // Claiming the numbered name and writing the file are one step.
        try {
            const TBitmap picture = Image1->Picture().Bitmap();
            const QString source = FImageFile;
            const SaveOptions options = PictureSaveOptions();
            QString written;
            {
                BusyFeedback busy(Label3, QStringLiteral("Saving"));
                busy.RunAside([&] { written = WritePictureFileUnique(picture, source, options); });
            }
            ShowStatus(QStringLiteral("Saved %1").arg(ExtractFileName(written)));
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(this, QString::fromUtf8(e.what()));
        }
        return;
    }
    QString name;
    if (Dialogs().SavePicture(this, SPDFilter, QStringLiteral("jpg"), ExtractFilePath(FImageFile), name))
        SaveImageFile(Image1, name, PictureSaveOptions(), Label3);
}
