// SPDX-License-Identifier: MIT
// A large JPEG opened into the window shows at once from a reduced decode,
// with the whole picture's size in the caption; the whole picture is read
// aside and swapped in, and whatever needs the pixels waits for it.
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "WindowFixture.h"
#include "app/EarlyPreview.h"
#include "imaging/PixelRoutines.h"
#include "platform/PictureFormats.h"
#include "platform/Writers.h"
#include "tests/unit/BitmapCheck.h"

namespace {

// Smooth colour ramps: the reduced decode looks like the whole.
TBitmap ramps(int width, int height)
{
    TBitmap b;
    b.Allocate(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uint8_t(x * 255 / width);
            row[3 * x + 1] = uint8_t(y * 255 / height);
            row[3 * x + 2] = uint8_t(255 - x * 255 / width);
        }
    }
    return b;
}

// Little-endian IFD0 with only the orientation.
QByteArray orientationExif(int orientation)
{
    QByteArray b("Exif\0\0II*\0\x08\0\0\0\x01\0", 16);
    b.append("\x12\x01\x03\0\x01\0\0\0", 8).append(char(orientation)).append("\0\0\0\0\0\0\0", 7);
    return b;
}

// The whole picture as opening it without a preview gives it.
TBitmap fullDecode(const QString& file)
{
    TPicture picture;
    picture.LoadFromFile(file);
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic()));
    return picture.Bitmap();
}

// Mean channel difference of two equal-sized screen images.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(p[i] - q[i]);
    }
    return sum / (double(x.width()) * x.height() * 3);
}

} // namespace

class FirstPaint : public WindowTest {
protected:
    // A JPEG of the ramps, with an orientation tag unless 0, its second
    // half cut off when cut.
    QString bigJpeg(const QString& name, int width, int height, int orientation = 0, bool cut = false)
    {
        const QString path = dir.filePath(name);
        WritePictureFile(ramps(width, height), path);
        QByteArray jpeg = FileBytes(path);
        if (orientation) {
            const QByteArray body = orientationExif(orientation);
            QByteArray segment("\xFF\xE1", 2);
            segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
            jpeg.insert(2, segment);
        }
        if (cut)
            jpeg.truncate(jpeg.size() / 2);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(jpeg);
        return path;
    }

    // Until the swap, handling events as the window's loop would.
    void waitForSwap(MainWindow& f)
    {
        QElapsedTimer clock;
        clock.start();
        while (f.fullPicturePending() && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(f.fullPicturePending());
    }
};

TEST_F(FirstPaint, CaptionAtOnceViewPaintedFromThePreviewThenTheWholePicture)
{
    struct Case {
        const char* name;
        int orientation;
        bool cut;
        const char* caption; // the upright size
        bool damaged;
    };
    const Case cases[] = {
        {"plain.jpg", 0, false, "Size: 3000 x 2000 [", false},
        {"sideways.jpg", 6, false, "Size: 2000 x 3000 [", false},
        {"cut.jpg", 0, true, "Size: 3000 x 2000 [", true},
    };
    MainWindow& f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = bigJpeg(QString::fromLatin1(c.name), 3000, 2000, c.orientation, c.cut);
        f.showStatus(QString());
        f.loadImage(file);
        ASSERT_TRUE(f.fullPicturePending()) << "a large JPEG opens from a preview";
        EXPECT_TRUE(f.windowTitle().startsWith(QLatin1String(c.caption))) << f.windowTitle().toStdString();
        const TBitmap& preview = f.pictureView->Picture().Bitmap();
        EXPECT_LT(preview.Width(), c.orientation == 6 ? 2000 : 3000);
        EXPECT_EQ(preview.Width() < preview.Height(), c.orientation == 6) << "the preview is upright";
        const QImage early = f.pictureView->grab().toImage();
        EXPECT_TRUE(f.fullPicturePending()) << "painted before the swap";
        EXPECT_FALSE(f.statusLine->Caption().contains(QLatin1String("damaged"))) << "damage is told by the whole read";

        waitForSwap(f);
        EXPECT_TRUE(SamePixels(f.pictureView->Picture().Bitmap(), fullDecode(file)));
        EXPECT_TRUE(f.windowTitle().startsWith(QLatin1String(c.caption)));
        EXPECT_EQ(f.statusLine->Caption().contains(QLatin1String("The file is damaged")), c.damaged);
        // The first look is the same picture, not an approximation of it.
        EXPECT_LT(meanDifference(early, f.pictureView->grab().toImage()), 4.0);
    }
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(FirstPaint, CommandsBeforeTheSwapActOnTheWholePicture)
{
    const QString file = bigJpeg(QStringLiteral("photo.jpg"), 3000, 2000);
    const TBitmap whole = fullDecode(file);
    MainWindow& f = open();

    f.loadImage(file);
    ASSERT_TRUE(f.fullPicturePending());
    f.turnRight();
    EXPECT_FALSE(f.fullPicturePending());
    TPicture turned;
    turned.SetBitmap(whole);
    TurnPicture(turned, Turn::Right);
    EXPECT_TRUE(SamePixels(f.pictureView->Picture().Bitmap(), turned.Bitmap()));
    EXPECT_TRUE(f.windowTitle().startsWith(QLatin1String("Size: 2000 x 3000 [")));

    // Contrast takes the undo snapshot: undo gives the whole picture back,
    // never its preview.
    f.loadImage(file);
    ASSERT_TRUE(f.fullPicturePending());
    f.raiseContrast();
    f.undo();
    EXPECT_TRUE(SamePixels(f.pictureView->Picture().Bitmap(), whole));

    // A copy waits as well.
    f.loadImage(file);
    ASSERT_TRUE(f.fullPicturePending());
    f.copyPicture();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(3000, 2000));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(FirstPaint, OpeningAnotherFileDropsTheStaleRead)
{
    const QString first = bigJpeg(QStringLiteral("first.jpg"), 3000, 2000);
    const QString second = bigJpeg(QStringLiteral("second.jpg"), 2600, 1800);
    const QString small = writeBmp(QStringLiteral("small.bmp"), GradientBitmap(300, 200));
    QElapsedTimer clock;
    clock.start();
    fullDecode(first);
    // Long enough for a stale read to end and announce itself.
    const int readTime = int(clock.elapsed()) * 3 + 300;
    MainWindow& f = open();

    // A large one after a large one: only the second is swapped in.
    f.loadImage(first);
    f.loadImage(second);
    waitForSwap(f);
    QTest::qWait(readTime);
    EXPECT_TRUE(SamePixels(f.pictureView->Picture().Bitmap(), fullDecode(second)));
    EXPECT_TRUE(f.windowTitle().startsWith(QLatin1String("Size: 2600 x 1800 [")));

    // A small one, read at once, after a large one.
    f.loadImage(first);
    ASSERT_TRUE(f.fullPicturePending());
    f.loadImage(small);
    EXPECT_FALSE(f.fullPicturePending());
    QTest::qWait(readTime);
    EXPECT_EQ(f.pictureView->Picture().Width(), 300);
    EXPECT_TRUE(f.windowTitle().startsWith(QLatin1String("Size: 300 x 200 [")));
    // Undo goes back to what was there before the dropped open, not to a preview.
    f.undo();
    EXPECT_TRUE(SamePixels(f.pictureView->Picture().Bitmap(), fullDecode(second)));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// The whole read behind a preview fails (the whole decode refuses what
// the quick look took): the picture from before comes back with its source
// and caption, as after any refused open, with the reader's message, and a
// command that was waiting for the pixels does nothing to it.
TEST_F(FirstPaint, WholeReadFailingAfterThePreview)
{
    const QString file = bigJpeg(QStringLiteral("photo.jpg"), 3000, 2000);
    const QString small = writeBmp(QStringLiteral("small.bmp"), GradientBitmap(300, 200));
    MainWindow::fullReadOverride = [](ByteView, const QString& name) -> std::unique_ptr<TGraphic> {
        throw Exception(QStringLiteral("Cannot read file \"%1\". Input/output error").arg(name));
    };
    MainWindow& f = open();
    f.loadImage(small);
    const TBitmap before = f.pictureView->Picture().Bitmap();
    const QString caption = f.windowTitle();

    for (const bool command : {false, true}) {
        SCOPED_TRACE(command ? "a turn waiting for the pixels" : "left alone");
        dialogs.errors.clear();
        f.loadImage(file);
        ASSERT_TRUE(f.fullPicturePending());
        EXPECT_TRUE(f.windowTitle().startsWith(QLatin1String("Size: 3000 x 2000 [")));
        if (command)
            Guarded(&f, [&] { f.turnRight(); });
        else
            waitForSwap(f);
        EXPECT_FALSE(f.fullPicturePending());
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors.first().startsWith(QLatin1String("Cannot read file"))) << dialogs.errors.first().toStdString();
        EXPECT_TRUE(SamePixels(f.pictureView->Picture().Bitmap(), before));
        EXPECT_EQ(f.windowTitle(), caption);
        EXPECT_EQ(f.imageFile(), small);
        EXPECT_FALSE(f.document().CanUndo());
    }
    MainWindow::fullReadOverride = {};
}

// The photo named on the command line: its preview is decoded while the
// window is set up, and the window shows that very preview. A result for
// another file or view size, a damaged file or a second take gives nothing
// (the window then reads as usual).
TEST_F(FirstPaint, TheCommandLinePhotosPreviewIsDecodedEarly)
{
    const QString file = bigJpeg(QStringLiteral("photo.jpg"), 3000, 2000);
    const QSize view = EarlyPreview::kDesignedView;
    const JpegPreview expected = DecodeJpegPreview(ReadWholeFile(file).View(), view.width(), view.height());
    {
        EarlyPreview early(file);
        MainWindow& f = open({file});
        ASSERT_TRUE(f.fullPicturePending());
        EXPECT_TRUE(SamePixels(f.pictureView->Picture().Bitmap(), expected.bitmap));
        FileContents contents;
        JpegPreview preview;
        EXPECT_FALSE(EarlyPreview::Take(file, view, 0, contents, preview)) << "taken once";
        waitForSwap(f);
    }
    struct Case {
        const char* why;
        QString file;
        QSize view;
        long long minPixels;
        bool taken;
        bool bitmap;
    };
    const QString damaged = dir.filePath(QStringLiteral("damaged.jpg"));
    QFile(damaged).open(QIODevice::WriteOnly);
    const Case cases[] = {
        {"the same", file, view, 0, true, true},
        {"below the pixels worth a look", file, view, 7'000'000, true, false},
        {"another size", file, QSize(400, 300), 0, false, false},
        {"another file", dir.filePath(QStringLiteral("other.jpg")), view, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EarlyPreview early(file);
        FileContents contents;
        JpegPreview preview;
        EXPECT_EQ(EarlyPreview::Take(c.file, c.view, c.minPixels, contents, preview), c.taken);
        EXPECT_EQ(!preview.bitmap.Empty(), c.bitmap);
        if (c.taken)
            EXPECT_EQ(contents.size, std::size_t(QFileInfo(file).size()));
    }
    EarlyPreview broken(damaged);
    FileContents contents;
    JpegPreview preview;
    EXPECT_FALSE(EarlyPreview::Take(damaged, view, 0, contents, preview));
}
