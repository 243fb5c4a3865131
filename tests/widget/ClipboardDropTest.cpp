// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "WindowFixture.h"
#include "platform/Writers.h"

namespace {

// Drops local files on a widget as a file manager would.
void dropFiles(QWidget* on, const QStringList& files)
{
    // The mime data can live on the stack: both events only point to it, and sendEvent returns
    // once the widget has handled them.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    mime.setUrls(urls);
    // The enter event goes first, as in a real drag. Its acceptance is not checked, so the drop is
    // delivered whatever the widget answered.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
}

// Puts the file's URL on the clipboard, with image data beside it only when withImage is set; an
// image passed without the flag is ignored.
void copyFileName(const QString& file, bool withImage = false, const QImage& image = QImage())
{
    // On the heap because the clipboard takes ownership in setMimeData; a local object would be
    // deleted twice.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(file)});
    if (withImage)
        mime->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace

class ClipboardDrop : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The clipboard belongs to the application, not to a window, so what one test copied could
        // still be there for the next.
        QGuiApplication::clipboard()->clear();
    }
    // Width in picture pixels, 0 while no picture is loaded. It reads through form, so a window
    // has to be open. The test pictures differ in width, so this number tells which one is shown.
    int width() { return form->pictureView->Picture().Width(); }
};

TEST_F(ClipboardDrop, DropOpensOnlyTheFirstFile)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20));
    const QString b = writeBmp(QStringLiteral("b.bmp"), GradientBitmap(50, 40));
    MainWindow& f = open();
    int drops = 0;
    // The window's own handler is kept and called from the counting one, so a counted drop still
    // opens its file.
    auto original = f.fileDrop->OnDrop;
    f.fileDrop->OnDrop = [&](QObject* s) {
        ++drops;
        original(s);
    };
    const QString readme = dir.filePath(QStringLiteral("readme.txt"));
    dropFiles(&f, {readme, a, b});
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(f.fileDrop->FileCount(), 3);
    EXPECT_EQ(f.fileDrop->Files(), (QStringList{readme, a, b}));
    // The text file comes first, so nothing is opened: a and b behind it are not tried, though
    // Files() lists all three.
    EXPECT_EQ(width(), 0);
    EXPECT_EQ(f.imageFile(), QString());
    dropFiles(&f, {b, a});
    EXPECT_EQ(width(), 50);
    EXPECT_EQ(f.imageFile(), b);

    // 300 letters and the extension make a name of 304 characters, beyond the 255 that common file
    // systems allow. It has to reach Files() uncut.
    const QString deep = dir.filePath(QString(300, QLatin1Char('x')) + QStringLiteral(".bmp"));
    dropFiles(&f, {deep});
    EXPECT_EQ(f.fileDrop->Files().value(0), deep);
    // The list covers the whole test, so a single entry also shows that the dropped text file was
    // passed over without a message.
    EXPECT_EQ(dialogs.errors.size(), 1); // the long name does not exist
}

TEST_F(ClipboardDrop, DropReceiverRules)
{
    QWidget first, second;
    TFileDrop drop;
    drop.SetEnableDrop(true);
    // Without a control the request to enable reads back as false. Once a control is set it reads
    // true, with no second SetEnableDrop call.
    EXPECT_FALSE(drop.EnableDrop());
    drop.SetDropControl(&first);
    EXPECT_TRUE(drop.EnableDrop());
    EXPECT_TRUE(first.acceptDrops());
    drop.SetDropControl(&second);
    EXPECT_FALSE(first.acceptDrops());
    EXPECT_TRUE(second.acceptDrops());
    // Other events pass through to the control: a filter installed before
    // the receiver's runs after it and still sees them.
    struct Counter : QObject {
        int resizes = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            resizes += e->type() == QEvent::Resize;
            return false;
        }
    } counter;
    QWidget third;
    third.installEventFilter(&counter);
    drop.SetDropControl(&third);
    // The widget is never shown or resized here, so this hand-made event is the only resize the
    // counter can see.
    QResizeEvent resize(QSize(20, 20), QSize(10, 10));
    QApplication::sendEvent(&third, &resize);
    EXPECT_EQ(counter.resizes, 1);
    drop.SetDropControl(&second);
    // Clearing the control twice has to be harmless, and the last control must stop accepting
    // drops.
    drop.SetDropControl(nullptr);
    drop.SetDropControl(nullptr);
    EXPECT_FALSE(second.acceptDrops());
    EXPECT_FALSE(drop.EnableDrop());
}

TEST_F(ClipboardDrop, CopyThenPasteTakesThePictureBack)
{
    const TBitmap source = GradientBitmap(30, 20);
    const QString a = writeBmp(QStringLiteral("a.bmp"), source);
    const QString b = writeBmp(QStringLiteral("b.bmp"), GradientBitmap(50, 40));
    MainWindow& f = open({a});
    f.loadImage(b);
    f.copyAction->trigger();
    // The window now shows a, 30 wide, so a width of 50 after the paste can only come from the
    // copy made of b.
    f.loadImage(a);
    f.pasteAction->trigger();
    EXPECT_EQ(f.imageFile(), QStringLiteral("Clipboard image"));
    EXPECT_EQ(width(), 50);
    // Without a source file the quick save opens the dialog.
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.saveCalls, 1);
    // Undo brings back the picture with its source.
    f.undoAction->trigger();
    EXPECT_EQ(width(), 30);
    EXPECT_EQ(f.imageFile(), a);
}

// With no picture, Copy leaves the user's clipboard alone.
TEST_F(ClipboardDrop, CopyWithoutAPictureKeepsTheClipboard)
{
    MainWindow& f = open();
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
    f.copyAction->trigger();
    QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// The watch takes in pictures copied elsewhere, never the window's own
// copy; a paste takes that too.
TEST_F(ClipboardDrop, WatchingPassesOverTheWindowsOwnCopy)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20));
    MainWindow& f = open({a});
    f.watchClipboardBox->click();
    f.copyAction->trigger();
    // Lets queued clipboard handling run first; otherwise the checks below could pass merely
    // because the watch had not reacted yet.
    QApplication::processEvents();
    EXPECT_TRUE(f.clipboardHoldsOwnCopy());
    EXPECT_EQ(f.imageFile(), a);
    EXPECT_FALSE(f.document().CanUndo());
    // Set straight on the clipboard, this stands for a copy made by another program. At 9 pixels
    // wide it cannot be confused with a.
    QGuiApplication::clipboard()->setImage(GradientBitmap(9, 7).ToImage());
    QApplication::processEvents();
    EXPECT_EQ(f.imageFile(), QStringLiteral("Clipboard image"));
    EXPECT_EQ(width(), 9);
    // The second click ends the watch, so the steps below change the picture only through Undo and
    // Paste.
    f.watchClipboardBox->click();
    QGuiApplication::clipboard()->setText(QStringLiteral("plain text"));
    QApplication::processEvents();
    EXPECT_EQ(f.imageFile(), QStringLiteral("Clipboard image"));
    f.undoAction->trigger();
    f.copyAction->trigger();
    f.pasteAction->trigger();
    // The width is 30 before and after this paste, so it proves little alone; the changed name
    // shows that the window's own copy was really pasted.
    EXPECT_EQ(width(), 30);
    EXPECT_EQ(f.imageFile(), QStringLiteral("Clipboard image"));
}

TEST_F(ClipboardDrop, CopiedFileNamesOpenTheFile)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20));
    MainWindow& f = open();
    copyFileName(dir.filePath(QStringLiteral("notes.txt")));
    QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(width(), 0);
    copyFileName(a);
    // Shift held along with Ctrl+V must still paste. Opened by its name, the picture keeps the
    // file as its source, unlike pasted pixels.
    QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(width(), 30);
    EXPECT_EQ(f.imageFile(), a);

    // A file name and a picture: the file first, then the picture replaces it.
    const QString b = writeBmp(QStringLiteral("b.bmp"), GradientBitmap(50, 40));
    copyFileName(b, true, GradientBitmap(7, 5).ToImage());
    f.pasteAction->trigger();
    EXPECT_EQ(width(), 7);
    EXPECT_EQ(f.imageFile(), QStringLiteral("Clipboard image"));
    f.undoAction->trigger();
    // Undo goes from 7 back to 50, not to 30, so opening the file and pasting the picture were two
    // separate steps.
    EXPECT_EQ(width(), 50);
}

TEST_F(ClipboardDrop, GnomeCopiedFilesAreUnderstood)
{
    const QString a = writeBmp(QStringLiteral("a.bmp"), GradientBitmap(30, 20));
    MainWindow& f = open();
    auto* mime = new QMimeData;
    // The format is an action word on the first line, then percent-encoded file URLs. No URL list
    // is set beside it, so the name can only come from this data.
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), ("copy\n" + QUrl::fromLocalFile(a).toEncoded()));
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(f.clipboardFilename(), a);
}

using Saving = WindowTest;

TEST_F(Saving, QuickSaveWritesTheNextNumberedName)
{
    const QString a = writeBmp(QStringLiteral("photo.bmp"), GradientBitmap(30, 20));
    MainWindow& f = open();
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier); // no picture: nothing
    EXPECT_EQ(dialogs.saveCalls, 0);
    f.loadImage(a);
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    // The second save finds photo[1].bmp taken and moves on to photo[2].bmp; the number is added
    // to the source's name, not to the last one saved.
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("photo[1].bmp"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("photo[2].bmp"))));
    EXPECT_EQ(dialogs.saveCalls, 0);
    EXPECT_EQ(dialogs.messages, QStringList());
    EXPECT_EQ(f.statusLine->Caption(), QStringLiteral("Saved photo[2].bmp"));
}

// Ctrl+S is the quick save by the key's own modifiers, whatever the keyboard
// holds by the time the key is handled; "Save" clicked without Ctrl asks.
TEST_F(Saving, TheKeysModifiersDecide)
{
    MainWindow& f = open({writeBmp(QStringLiteral("photo.bmp"), GradientBitmap(30, 20))});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(&f, &press); // the keyboard's state says nothing is held
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("photo[1].bmp"))));
    EXPECT_EQ(dialogs.saveCalls, 0);
    QTest::keyClick(&f, Qt::Key_F20); // nothing held
    f.saveAction->trigger();
    EXPECT_EQ(dialogs.saveCalls, 1);
}

TEST_F(Saving, DialogSaveUsesTheSourceFolderAndShowsErrors)
{
    const QString a = writeBmp(QStringLiteral("photo.bmp"), GradientBitmap(30, 20));
    MainWindow& f = open({a});
    // Each dialog takes the next answer in order: cancelled, a good PNG, a folder that cannot be
    // written to, an extension without a writer, and the long spelling of JPEG. The five triggers
    // below have to stay in step with this list.
    dialogs.saveAnswers = {std::nullopt, dir.filePath(QStringLiteral("out.png")), QStringLiteral("/nonexistent/out.png"),
                           dir.filePath(QStringLiteral("out.tif")), dir.filePath(QStringLiteral("holiday.jpeg"))};
    f.saveAction->trigger();
    EXPECT_EQ(dialogs.lastSaveSuffix, QStringLiteral("jpg"));
    EXPECT_EQ(dialogs.lastSaveDir, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(dialogs.lastSaveFilter, MainWindow::kSaveFilter);
    f.saveAction->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.png"))));
    f.saveAction->trigger();
    // One message after three saves: the cancelled dialog and the good PNG gave none. ASSERT
    // rather than EXPECT, because the next line indexes the list.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Cannot create file")));
    f.saveAction->trigger(); // an extension without a writer: a message, no file
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.tif"))));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1], UnwritableTypeMessage(dir.filePath(QStringLiteral("out.tif"))));
    f.saveAction->trigger();
    // A JPEG file starts with the bytes FF D8 FF, so this checks the content written and not just
    // the name.
    EXPECT_TRUE(FileBytes(dir.filePath(QStringLiteral("holiday.jpeg"))).startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(Saving, APastedPictureOpensTheDialog)
{
    MainWindow& f = open({writeBmp(QStringLiteral("photo.bmp"), GradientBitmap(30, 20))});
    f.copyAction->trigger();
    // The paste brings back the same pixels but not their file, so Ctrl+S has no name to number
    // and asks instead of writing photo[1].bmp.
    f.pasteAction->trigger();
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.saveCalls, 1);
    EXPECT_EQ(dialogs.lastSaveDir, QString());
}

// The photo formats: "New image" offers them, a WebP opens, the save
// dialog writes AVIF, and the quick save of a WebP source writes JPEG.
TEST_F(Saving, PhotoFormatsOpenAndSave)
{
    const QString webp = dir.filePath(QStringLiteral("phone.webp"));
    WritePictureFile(GradientBitmap(30, 20), webp);
    MainWindow& f = open({writeBmp(QStringLiteral("a.bmp"), GradientBitmap(10, 10))});
    dialogs.openAnswers = {webp};
    f.newImageAction->trigger();
    for (const char* pattern : {"*.heic", "*.heif", "*.avif", "*.webp", "*.jxl"})
        EXPECT_TRUE(dialogs.lastOpenFilter.contains(QLatin1String(pattern))) << pattern;
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(f.pictureView->Picture().Width(), 30);

    dialogs.saveAnswers = {dir.filePath(QStringLiteral("out.avif"))};
    f.saveAction->trigger();
    for (const char* pattern : {"*.webp", "*.avif"})
        EXPECT_TRUE(dialogs.lastSaveFilter.contains(QLatin1String(pattern))) << pattern;
    // An AVIF file starts with a four-byte box size, then the type "ftyp" and the brand "avif",
    // hence eight bytes from offset 4.
    EXPECT_EQ(FileBytes(dir.filePath(QStringLiteral("out.avif"))).mid(4, 8), QByteArray("ftypavif"));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(&f, &press);
    // The name still comes from phone.webp, so saving out.avif did not change the source.
    // phone.jpg was free and gets no number.
    EXPECT_TRUE(FileBytes(dir.filePath(QStringLiteral("phone.jpg"))).startsWith("\xFF\xD8\xFF"));
}
