// SPDX-License-Identifier: MIT
#include <cmath>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "WindowFixture.h"
#include "imaging/PixelRoutines.h"
#include "tests/unit/BitmapCheck.h"

// Covers how the window reads, corrects and rewrites its settings, and how a watermark is loaded,
// made from text and blended into the picture. A settings test writes the file first, opens the
// window, looks at the controls and, after closing, compares the saved bytes. A test that needs
// several windows resets form before it opens the next. Two further tests need no window and check
// which settings file is chosen and when a program counts as installed. The watermark tests queue
// file names in dialogs and judge the result by its size and pixels.
class Settings : public WindowTest {
protected:
    void writeSettings(const QByteArray& text)
    {
        QFile f(settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

namespace {
// The window's place and state as closing writes them, after the rest.
QByteArray windowKeys(const QWidget& w)
{
    // Closing writes these keys last, so callers append the result to the expected file. They call
    // this before the close, while the window still has its place. The last three values are fixed
    // text, so the result fits only a window that is not maximized, stays on top and has a free
    // crop.
    return QStringLiteral("WindowLeft=%1\nWindowTop=%2\nWindowWidth=%3\nWindowHeight=%4\nWindowMaximized=0\n"
                          "StayOnTop=1\nCropAspect=free\n")
        .arg(w.x())
        .arg(w.y())
        .arg(w.width())
        .arg(w.height())
        .toLatin1();
}
} // namespace

TEST_F(Settings, FirstRunDefaultsAndTheFileWrittenOnClose)
{
    MainWindow& f = open();
    EXPECT_EQ(f.titleLabel->Caption(), QStringLiteral("Mervane "));
    EXPECT_EQ(f.titleLabel->Font().Name(), QStringLiteral("Arial"));
    EXPECT_EQ(f.titleLabel->Font().Size(), 20);
    EXPECT_EQ(f.titleLabel->Font().Color(), clGray);
    EXPECT_EQ(f.titleColourSwatch->BrushColor(), clGray);
    const QByteArray place = windowKeys(f);
    EXPECT_TRUE(f.close());
    // Compared byte for byte, so a key that is added, dropped or moved shows up here. The colours
    // are plain decimal numbers: 8421504 is 0x808080, the grey checked above, and 16777215 is
    // 0xFFFFFF.
    EXPECT_EQ(FileBytes(settingsFile()),
              QByteArray("[X]\nText=Mervane \nMark=\nName=Arial\nCharSet=0\nColor=8421504\nSize=20\nStyle=0\n"
                         "FColor=16777215\nBColor=8421504\nTransp=30\nMarkSize=0\nMarkAt=\nBorder_Width=5\nResize=800\nHistoryMB=1024\n"
                         "Metadata=keep\nQuality=80\nMaxKB=0\n") +
                  place);
}

TEST_F(Settings, ValuesAreClampedConvertedAndKept)
{
    // Nearly every line needs correcting: blanks after the text, an empty font name, numbers out
    // of range and a hexadecimal size. The comment and the other section are not the window's own
    // and must come through unchanged.
    writeSettings("; kept\n[Other]\nA=1\n[X]\nText=Hello     \nName=\nCharSet=300\nStyle=3\nColor=-16777201\n"
                  "Transp=250\nBorder_Width=0\nResize=$1F4\n");
    MainWindow& f = open();
    // Blanks at the end are brought to exactly one; a text without any gets one too, as a later
    // test shows.
    EXPECT_EQ(f.titleLabel->Caption(), QStringLiteral("Hello "));
    EXPECT_EQ(f.titleLabel->Font().Name(), QStringLiteral("Arial"));
    // Only the low byte counts: 300 - 256 = 44.
    EXPECT_EQ(f.titleLabel->Font().Charset(), 44);
    EXPECT_EQ(f.titleLabel->Font().Style(), fsBold | fsItalic);
    EXPECT_EQ(f.titleLabel->Font().Color(), clBtnFace);
    // Here numbers out of range go to the nearest limit: 250 becomes 100, and the frame width of 0
    // becomes 1.
    EXPECT_EQ(f.blendPercent->Value(), 100);
    EXPECT_EQ(f.blend(), 100);
    EXPECT_EQ(f.frameWidth->Value(), 1);
    // The dollar sign marks hexadecimal: 0x1F4 is 256 + 240 + 4 = 500.
    EXPECT_EQ(f.resizeLimit->Value(), 500);
    ASSERT_TRUE(f.close());
    const QByteArray saved = FileBytes(settingsFile());
    EXPECT_TRUE(saved.startsWith("; kept\n[Other]\nA=1\n[X]\nText=Hello \n"));
    // The system colour is saved as the number it was read from, not as the shade it stands for on
    // this screen.
    EXPECT_TRUE(saved.contains("\nColor=-16777201\n"));
    EXPECT_TRUE(saved.contains("\nCharSet=44\n"));
}

TEST_F(Settings, ADamagedFileGivesWayToACleanOne)
{
    // Control bytes, a repeated key and 4 MiB of filler with a further setting behind it. The
    // first Resize wins, and Transp=7 after the filler is not taken, so the percentage stays at
    // 30.
    writeSettings(QByteArray("\x01\x02garbage\n[X]\nResize=640\nResize=900\n") + QByteArray(4 << 20, 'x') +
                  "\n[X]\nTransp=7\n");
    MainWindow& f = open();
    EXPECT_EQ(f.resizeLimit->Value(), 640);
    EXPECT_EQ(f.blendPercent->Value(), 30);
    const QByteArray place = windowKeys(f);
    ASSERT_TRUE(f.close());
    // The garbage, the second Resize and the filler are gone. Resize keeps its place at the head
    // of the section, and the keys the file did not have follow it.
    EXPECT_EQ(FileBytes(settingsFile()),
              QByteArray("[X]\nResize=640\nText=Mervane \nMark=\nName=Arial\nCharSet=0\nColor=8421504\nSize=20\n"
                         "Style=0\nFColor=16777215\nBColor=8421504\nTransp=30\nMarkSize=0\nMarkAt=\nBorder_Width=5\nHistoryMB=1024\n"
                         "Metadata=keep\nQuality=80\nMaxKB=0\n") +
                  place);
}

TEST_F(Settings, ResizeValues)
{
    struct Case { const char* text; int expected; };
    // Numbers are held between 0 and 10000, while text that is no number gives the default of 800.
    // Hexadecimal may also be written with 0x.
    for (const Case& c : {Case{"-5", 0}, Case{"0x1F4", 500}, Case{"letters", 800}, Case{"5000", 5000},
                        Case{"20000", 10000}}) {
        writeSettings(QByteArray("[X]\nResize=") + c.text + "\n");
        EXPECT_EQ(open().resizeLimit->Value(), c.expected) << c.text;
        form.reset();
    }
}

// The history's budget in MiB; a value that is no size keeps the default,
// and closing writes what is used.
TEST_F(Settings, HistoryBudget)
{
    struct Case { const char* line; std::size_t bytes; const char* written; };
    // 64 MiB is 64 * 1048576 = 67108864 bytes. Zero is a real budget and is written back as 0; a
    // negative number, a word or a missing line gives 1024.
    for (const Case& c : {Case{"HistoryMB=64\n", 64u << 20, "64"}, Case{"HistoryMB=0\n", 0, "0"},
                          Case{"HistoryMB=-3\n", kDefaultHistoryBytes, "1024"},
                          Case{"HistoryMB=lots\n", kDefaultHistoryBytes, "1024"}, Case{"", kDefaultHistoryBytes, "1024"}}) {
        SCOPED_TRACE(c.line);
        writeSettings(QByteArray("[X]\n") + c.line);
        MainWindow& f = open();
        EXPECT_EQ(f.document().Steps().Budget(), c.bytes);
        ASSERT_TRUE(f.close());
        EXPECT_TRUE(FileBytes(settingsFile()).contains(QByteArray("\nHistoryMB=") + c.written + '\n'));
        // The window has to go before the next round, so that a new one reads the next file.
        form.reset();
    }
}

TEST_F(Settings, AMarkFileThatExistsIsTheWatermark)
{
    const QString mark = writeBmp(QStringLiteral("mark.bmp"), GradientBitmap(40, 10));
    writeSettings("[X]\nMark=" + mark.toUtf8() + "\n");
    MainWindow& f = open();
    EXPECT_EQ(f.watermarkImage->Filename(), mark);
    EXPECT_EQ(f.watermarkImage->Picture().Width(), 40);
    // A mark named in the settings is loaded but not yet shown.
    EXPECT_FALSE(f.watermarkImage->isVisible());

    // Written while the first window still exists. The reset drops that window without closing it;
    // if that saved the settings, the old mark would be back in the file and the width below would
    // be 40.
    writeSettings("[X]\nMark=/nonexistent/mark.bmp\n");
    form.reset();
    // 536 is the width of the watermark the window has when no mark file was read.
    EXPECT_EQ(open().watermarkImage->Picture().Width(), 536);
    // The name is kept although no such file exists.
    EXPECT_EQ(form->watermarkImage->Filename(), QStringLiteral("/nonexistent/mark.bmp"));
}

// The error first, then the choice: stay open (also when the question is
// closed), or close without the settings.
TEST_F(Settings, AnUnwritableFileOffersToCloseWithoutSavingOrStayOpen)
{
    // The first path is read and the second written. The second lies in a folder that does not
    // exist, so every save fails.
    MainWindow::settingsOverride = {settingsFile(), QStringLiteral("/nonexistent-folder/mervane.dat")};
    MainWindow& f = open();
    // False answers the question with staying open, true with closing without the settings.
    dialogs.chooseAnswers = {false};
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Unable to write to /nonexistent-folder/mervane.dat.")});
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("The settings could not be saved.")});

    dialogs.chooseAnswers = {true};
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    // The second close tries the write again, so it adds one error and one question.
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-folder/mervane.dat")));
}

TEST_F(Settings, ADamagedWatermarkIsReportedAndTheRestKept)
{
    const QString mark = dir.filePath(QStringLiteral("mark.bmp"));
    {
        // The braces close the file, so its bytes are on disk before the window reads it.
        QFile f(mark);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The signature of a bitmap followed by 40 bytes of 0xFF, which make no usable header.
        f.write(QByteArray("BM") + QByteArray(40, '\xFF'));
    }
    writeSettings("[X]\nText=Hello\nMark=" + mark.toUtf8() + "\nName=Courier\nResize=640\nTransp=55\n");
    MainWindow& f = open();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("The watermark \"%1\" could not be read. ").arg(mark)))
        << dialogs.errors[0].toStdString();
    EXPECT_EQ(f.titleLabel->Caption(), QStringLiteral("Hello "));
    // The font, the size and the percentage stand after the mark in the file, so reading went on
    // past the failure.
    EXPECT_EQ(f.titleLabel->Font().Name(), QStringLiteral("Courier"));
    EXPECT_EQ(f.resizeLimit->Value(), 640);
    EXPECT_EQ(f.blendPercent->Value(), 55);
    ASSERT_TRUE(f.close());
    const QByteArray saved = FileBytes(settingsFile());
    // The path stays in the settings although its file could not be read, so closing does not lose
    // the user's choice.
    EXPECT_TRUE(saved.contains("\nMark=" + mark.toUtf8() + "\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\nResize=640\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\nName=Courier\n")) << saved.constData();
}

// A settings file beside an installed program is read; the user's choices
// go to a file of the user's own, which starts as a copy of it.
TEST_F(Settings, AReadOnlyFileIsReadAndTheChoicesGoElsewhere)
{
    const QString shared = dir.filePath(QStringLiteral("shared.dat"));
    const QByteArray defaults("; for everyone\n[X]\nResize=640\n[Other]\nA=1\n");
    {
        QFile f(shared);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(defaults);
    }
    MainWindow::settingsOverride = {shared, settingsFile()};
    MainWindow& f = open();
    EXPECT_EQ(f.resizeLimit->Value(), 640);
    f.resizeLimit->SetValue(700);
    ASSERT_TRUE(f.close());
    // The shared file must not change by a single byte, even though a setting was changed and
    // saved.
    EXPECT_EQ(FileBytes(shared), defaults);
    const QByteArray mine = FileBytes(settingsFile());
    // The user's file carries over the comment and the other section, with the new value in the
    // old line's place.
    EXPECT_TRUE(mine.startsWith("; for everyone\n[X]\nResize=700\n")) << mine.constData();
    EXPECT_TRUE(mine.contains("[Other]\nA=1\n")) << mine.constData();
}

TEST(SettingsFiles, BesideTheProgramWhenItMayBeWritten)
{
    const QString beside = QStringLiteral("/opt/mervane/mervane.dat");
    const QString user = QStringLiteral("/home/u/.config/Mervane/mervane.dat");
    struct Case {
        bool besideWritable, besideReadable, userExists;
        QString read, write;
    };
    // A writable place beside the program is used for both reading and writing, even with a user
    // file present or nothing there to read. Otherwise writing goes to the user's file, and
    // reading too once that file exists. Until then the one beside the program is read if it can
    // be, as in the third case.
    for (const Case& c : {Case{true, true, true, beside, beside}, Case{true, false, false, beside, beside},
                          Case{false, true, false, beside, user}, Case{false, true, true, user, user},
                          Case{false, false, false, user, user}}) {
        const SettingsFiles files = ChooseSettingsFiles({beside, c.besideWritable, c.besideReadable, user, c.userExists});
        EXPECT_EQ(files.read, c.read) << c.besideWritable << c.besideReadable << c.userExists;
        EXPECT_EQ(files.write, c.write) << c.besideWritable << c.besideReadable << c.userExists;
    }
}

TEST(SettingsFiles, InstalledIsWhereTheProgramIs)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path();
    // An installation to another prefix, a bare bin folder, a build folder.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/prefix/bin")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/prefix/share/applications")));
    // This entry under share/applications, next to bin, is all that sets the prefix folder apart
    // from the bare one. It is left empty, so its being there is enough.
    QFile entry(root + QStringLiteral("/prefix/share/applications/org.mervane.Mervane.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/bare/bin")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/build")));
    // The path with a step up and down again must count as the same folder, and a folder that does
    // not exist is not an installation.
    const struct {
        QString folder;
        bool installed;
    } cases[] = {{QStringLiteral("/usr/bin"), true},
                 {QStringLiteral("/usr/local/bin"), true},
                 {root + QStringLiteral("/prefix/bin"), true},
                 {root + QStringLiteral("/prefix/bin/../bin"), true},
                 {root + QStringLiteral("/bare/bin"), false},
                 {root + QStringLiteral("/build"), false},
                 {root + QStringLiteral("/missing/bin"), false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsInstalledProgramFolder(c.folder), c.installed) << c.folder.toStdString();
}

using Watermark = WindowTest;

TEST_F(Watermark, TextWatermarkIsTheLabelPlusMargins)
{
    MainWindow& f = open();
    // With automatic sizing on, the label could go back to the size of its text, and the numbers
    // below rest on 100 x 32.
    f.titleLabel->SetAutoSize(false);
    f.titleLabel->resize(100, 32);
    f.createWatermarkAction->trigger();
    EXPECT_TRUE(f.watermarkToolChoice->isChecked());
    EXPECT_TRUE(f.watermarkImage->isVisible());
    const TBitmap& w = f.watermarkImage->Picture().Bitmap();
    // The margins add 6 to the width and 3 to the height: 100 + 6 and 32 + 3.
    EXPECT_EQ(w.Width(), 106);
    EXPECT_EQ(w.Height(), 35);
    EXPECT_TRUE(w.Transparent());
    EXPECT_EQ(w.PixelColor(0, 0), clWhite);
    // Counts the pixels that are not background, to show that the text was really drawn and not
    // just an empty white bitmap made.
    int ink = 0;
    for (int y = 0; y < w.Height(); ++y)
        for (int x = 0; x < w.Width(); ++x)
            ink += w.PixelColor(x, y) != clWhite;
    EXPECT_GT(ink, 50);
}

TEST_F(Watermark, ReloadBringsBackTheFileAfterATextWatermark)
{
    const QString mark = writeBmp(QStringLiteral("mark.bmp"), GradientBitmap(40, 10));
    MainWindow& f = open();
    f.reloadWatermarkAction->trigger(); // no file yet: nothing
    EXPECT_EQ(f.watermarkImage->Picture().Width(), 536);
    // The first question is cancelled and must leave the watermark without a file; the second
    // gives the mark.
    dialogs.openAnswers = {std::nullopt, mark};
    f.newWatermarkAction->trigger();
    EXPECT_EQ(f.watermarkImage->Filename(), QString());
    f.newWatermarkAction->trigger();
    EXPECT_EQ(f.watermarkImage->Filename(), mark);
    EXPECT_EQ(f.watermarkImage->Picture().Width(), 40);
    // The text watermark replaces the picture, but the file's name has to survive it, or the
    // reload below would have nothing to read.
    f.createWatermarkAction->trigger();
    EXPECT_NE(f.watermarkImage->Picture().Width(), 40);
    f.reloadWatermarkAction->trigger();
    EXPECT_EQ(f.watermarkImage->Picture().Width(), 40);
}

TEST_F(Watermark, SetWatermarkBlendsAtTheControlsPixel)
{
    auto grey = NewBitmap24(200, 100);
    FillBitmap(grey.get(), RGBColor(100, 100, 100));
    const QString mark = writeBmp(QStringLiteral("mark.bmp"), GradientBitmap(20, 10));
    MainWindow& f = open({writeBmp(QStringLiteral("grey.bmp"), *grey)});
    dialogs.openAnswers = {mark};
    f.watermarkToolChoice->click();
    f.newWatermarkAction->trigger();
    // The picture need not start at the control's corner, so positions are counted from the view's
    // corner.
    const QPoint at(f.pictureView->ViewRect().Left, f.pictureView->ViewRect().Top);
    f.watermarkImage->SetBounds(at.x() + 30, at.y() + 40, 0, 0);
    f.blendPercent->SetValue(50);
    f.setWatermarkAction->trigger();
    const TBitmap& b = f.pictureView->Picture().Bitmap();
    const TColor m = GradientBitmap(20, 10).PixelColor(5, 3);
    // The mark lies at 30, 40 in the picture, so its pixel 5, 3 falls on 35, 43. At 50 percent
    // each channel is the mean of the two: 100 and 40 would give 70.
    EXPECT_EQ(b.PixelColor(35, 43), RGBColor((100 + GetRValue(m)) / 2, (100 + GetGValue(m)) / 2, (100 + GetBValue(m)) / 2));
    EXPECT_EQ(b.PixelColor(30, 40), RGBColor(100, 100, 100)); // the top-left colour is transparent
    EXPECT_EQ(f.document().Steps().UndoSteps(), 1u);

    // The picture is 100 high and the mark 10, so from row 95 it would reach 105. It is refused
    // with a message.
    f.watermarkImage->SetBounds(at.x() + 30, at.y() + 95, 0, 0);
    f.setWatermarkAction->trigger();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Graphic height smaller than watermark!")});
}

// In the fitted view the control shows the watermark at the view's scale,
// at its own size or a share of the picture's width, where dragged or at
// an anchor; "Set watermark" blends it there at that size in picture pixels.
TEST_F(Watermark, SetInTheFittedViewAtItsSizeAndPlace)
{
    struct Case { int percent; int column, row; }; // column -1: where dragged
    const TBitmap markBitmap = GradientBitmap(40, 10);
    const QString mark = writeBmp(QStringLiteral("mark.bmp"), markBitmap);
    auto grey = NewBitmap24(1600, 1200);
    FillBitmap(grey.get(), RGBColor(100, 100, 100));
    const QString photo = writeBmp(QStringLiteral("grey.bmp"), *grey);
    // Own size and a quarter of the width, each once dragged and once anchored. A quarter of 1600
    // is 400 picture pixels.
    for (const Case& c : {Case{0, -1, 0}, Case{25, -1, 0}, Case{0, 2, 2}, Case{25, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.percent << "% at " << c.column << "," << c.row);
        MainWindow& f = open({photo});
        // Makes sure the view is scaled down; at full size the conversions below would prove
        // nothing.
        ASSERT_TRUE(f.windowTitle().startsWith(QLatin1String("Size: 1600 x 1200 [37 %]")));
        dialogs.openAnswers = {mark};
        f.watermarkToolChoice->click();
        f.newWatermarkAction->trigger();
        f.blendPercent->SetValue(50);
        f.watermarkTool().setSizePercent(c.percent);
        const TRect shown = f.pictureView->ViewRect();
        if (c.column < 0)
            f.watermarkImage->move(shown.Left + 50, shown.Top + 30);
        else
            f.watermarkTool().setAnchor(std::pair{c.column, c.row});
        const QSize size = WatermarkSize(40, 10, 1600, c.percent);
        const double scale = double(shown.Width()) / 1600;
        // Each side is scaled and rounded by itself: in a view 600 wide the scale is 0.375, and 40
        // x 10 shows as 15 x 4.
        EXPECT_EQ(f.watermarkImage->size(), QSize(int(std::lround(size.width() * scale)),
                                                  int(std::lround(size.height() * scale))));
        // Wanted in picture pixels. A dragged place is converted back from the control, while an
        // anchored one is worked out from the full sizes without passing through the view.
        const TPoint at = c.column < 0 ? f.pictureView->ToPicture(50 + shown.Left, 30 + shown.Top)
                                       : AnchoredPosition(c.column, c.row, 20).resolve(1600, 1200, size.width(),
                                                                                       size.height());
        f.setWatermarkAction->trigger();
        ASSERT_TRUE(dialogs.messages.isEmpty());

        // The same blend done directly on the original picture, with the mark's own pixels and not
        // the reduced copy on screen.
        TPicture expected;
        expected.SetBitmap(*grey);
        BlendWatermarkOn(expected, markBitmap, at, 50, size);
        EXPECT_TRUE(SamePixels(f.pictureView->Picture().Bitmap(), expected.Bitmap()));
        // Checks that the mark's bottom right pixel changed the grey. The comparison above would
        // also hold if neither blend had drawn anything.
        EXPECT_NE(f.pictureView->Picture().Bitmap().PixelColor(at.X + size.width() - 1, at.Y + size.height() - 1),
                  RGBColor(100, 100, 100));
        form.reset();
    }
}
