// mervane-convert runs the window's own routines: its output must match
// calling them directly, pixel for pixel.
#include <functional>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "TestSupport.h"
#include "complib/bitmapstuff.h"
#include "platform/Picture.h"

namespace {

QString sampleFile() { return FixtureDir() + QStringLiteral("/operations/sample.bmp"); }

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
