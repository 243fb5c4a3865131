// mervane-convert runs the window's own routines: its output must match
// calling them directly, pixel for pixel.
#include <functional>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "TestSupport.h"
#include "complib/bitmapstuff.h"
#include "platform/Picture.h"

namespace {

QString sampleFile() { return FixtureDir() + QStringLiteral("/operations/sample.bmp"); }

// The title tool's font as the window starts: Arial, 27 pixels, grey.
TFont titleFont()
{
    TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetHeight(-27);
    font.SetColor(clGray);
    return font;
}

struct ToolRun {
    int exitCode;
    QString errors;
};

ToolRun runTool(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral(CONVERT_TOOL), args);
    if (!tool.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromLocal8Bit(tool.readAllStandardError())};
}

} // namespace

TEST(ConvertTool, OperationsMatchTheRoutines)
{
    struct Case {
        QStringList options;
        std::function<void(TPicture&)> direct;
    };
    const Case cases[] = {
        {{"--resize", "20"},
         [](TPicture& p) {
             TRect r;
             FitRect(&p.Bitmap(), 20, r);
             p.SetBitmap(*ResizeGraphic(&p.Bitmap(), r, kLanczos3Filter));
         }},
        {{"--rotate", "right"}, [](TPicture& p) { p.SetBitmap(*RotateRight90(&p.Bitmap())); }},
        {{"--rotate", "left"}, [](TPicture& p) { p.SetBitmap(*RotateLeft90(&p.Bitmap())); }},
        {{"--sharpen"}, [](TPicture& p) { SharpenBitmap(&p.Bitmap(), 2.0f); }},
        {{"--contrast", "+"}, [](TPicture& p) { ContrastBitmap(&p.Bitmap(), 15); }},
        {{"--contrast", "-"}, [](TPicture& p) { ContrastBitmap(&p.Bitmap(), -10); }},
        {{"--frame", "plain"}, [](TPicture& p) { FrameImage(&p.Bitmap(), clWhite, clGray, 5); }},
        {{"--frame-width", "3", "--band", "10", "--frame", "top"},
         [](TPicture& p) { FrameWithTopSpace(&p.Bitmap(), clWhite, clGray, 10, 3); }},
        {{"--frame-colour", "#FF0000", "--border-colour", "0", "--frame", "bottom"},
         [](TPicture& p) { FrameWithBottomSpace(&p.Bitmap(), clRed, 0, 32, 5); }},
        {{"--frame-colour", "0", "--border-colour", "16711680", "--frame", "plain", "--frame-width", "9"},
         [](TPicture& p) { FrameImage(&p.Bitmap(), 0, clBlue, 5); }},
        {{"--look", "sunken", "--size", "12", "--at", "2,3", "--text-frame", "--text", "Hi & co"},
         [](TPicture& p) {
             const QString caption = QStringLiteral("Hi & co ");
             TFont font = titleFont();
             font.SetSize(12);
             DrawTitle(p.Bitmap().Canvas(), 2, 3, caption, font, TitleLook::Sunken);
             const QSize label = LabelTextSize(font, caption);
             DrawTitleFrame(p.Bitmap().Canvas(), 2, 3, label.width(), label.height(), font.Color());
         }},
        {{"--crop", "40,30,20,10"}, [](TPicture& p) { p.SetBitmap(*CropBitmap(p.Bitmap(), Rect(40, 30, 60, 40))); }},
        {{"--percent", "50", "--at", "right-2,bottom", "--watermark", sampleFile()},
         [](TPicture& p) {
             TPicture mark;
             mark.LoadFromFile(sampleFile());
             TBitmap w = mark.Bitmap();
             w.SetTransparentColor(w.PixelColor(0, 0));
             BlendWatermark(&p.Bitmap(), &w, w.TransparentColor(), -2, 0, 50);
         }},
        {{"--size", "8", "--look", "raised", "--at", "center,center", "--text-watermark", "W"},
         [](TPicture& p) {
             TFont font = titleFont();
             font.SetSize(8);
             const QSize label = LabelTextSize(font, QStringLiteral("W "));
             auto w = TextWatermark(QStringLiteral("W "), font, TitleLook::Raised, label.width(), label.height());
             w->SetTransparentColor(w->PixelColor(0, 0));
             BlendWatermark(&p.Bitmap(), w.get(), w->TransparentColor(), (48 - w->Width()) / 2,
                            (36 - w->Height()) / 2, 30);
         }},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.options.join(QLatin1Char(' ')).toStdString());
        const QString output = dir.filePath(QStringLiteral("out.bmp"));
        const ToolRun run = runTool(k.options + QStringList{sampleFile(), output});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

        TPicture written;
        written.LoadFromFile(output);
        TPicture expected;
        expected.LoadFromFile(sampleFile());
        k.direct(expected);
        EXPECT_TRUE(SamePixels(written.Bitmap(), expected.Bitmap()));
    }
}

TEST(ConvertTool, RefusesBadValues)
{
    for (const QStringList& options : {QStringList{"--resize", "0"}, QStringList{"--rotate", "up"},
                                       QStringList{"--contrast", "++"}, QStringList{"--frame", "round"},
                                       QStringList{"--frame-colour", "#12345"}, QStringList{"--band"}}) {
        const ToolRun run = runTool(options + QStringList{sampleFile(), QStringLiteral("/nonexistent/out.bmp")});
        EXPECT_EQ(run.exitCode, 1) << options.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.errors.contains(options.first())) << run.errors.toStdString();
    }
}

TEST(ConvertTool, ManyPicturesAtOnce)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.bmp"));
    const QString b = dir.filePath(QStringLiteral("b.tif"));
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile::copy(sampleFile(), a);
    GradientBitmap(30, 20).SaveToFile(dir.filePath(QStringLiteral("b.bmp")));
    ASSERT_EQ(runTool({dir.filePath(QStringLiteral("b.bmp")), dir.filePath(QStringLiteral("b.png"))}).exitCode, 0);
    QFile::rename(dir.filePath(QStringLiteral("b.png")), bad);
    {
        QFile f(bad);
        f.resize(40); // a damaged file among good ones
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString c = dir.filePath(QStringLiteral("c.bmp"));
    QFile::copy(sampleFile(), c);
    ToolRun run = runTool({"--sharpen", "-o", out, "-j", "2", a, bad, c});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(bad)) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
    TPicture expected;
    expected.LoadFromFile(sampleFile());
    SharpenBitmap(&expected.Bitmap(), 2.0f);
    for (const char* name : {"a.bmp", "c.bmp"}) {
        TPicture written;
        written.LoadFromFile(out + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(SamePixels(written.Bitmap(), expected.Bitmap())) << name;
    }
    // No overwriting unless asked.
    run = runTool({"-o", out, a});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("--overwrite")));
    EXPECT_EQ(runTool({"-o", out, "--overwrite", "--format", "png", a}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/a.png")));

    // Numbered names beside the source, never replacing.
    EXPECT_EQ(runTool({"--in-place-numbered", a, a}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a[1].bmp"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a[2].bmp"))));
}

TEST(ConvertTool, HelpListsEveryOption)
{
    QProcess tool;
    tool.start(QStringLiteral(CONVERT_TOOL), {QStringLiteral("--help")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString help = QString::fromUtf8(tool.readAllStandardOutput());
    for (const char* option : {"--resize", "--rotate", "--sharpen", "--contrast", "--frame", "--frame-width", "--band",
                               "--frame-colour", "--border-colour", "--text", "--font", "--size", "--colour", "--style",
                               "--look", "--text-frame", "--at", "--watermark", "--text-watermark", "--percent",
                               "--crop", "-o", "--overwrite", "--in-place-numbered", "--format", "-j"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}
