// SPDX-License-Identifier: MIT
// mervane-convert runs the window's own routines: its output must match
// calling them directly, pixel for pixel.
#include <functional>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "TestSupport.h"
#include "imaging/Commands.h"
#include "imaging/PixelRoutines.h"
#include "platform/Picture.h"
#include "platform/Writers.h"

namespace {

// Runs the converter as a child process and compares what it writes with the same work done in
// this process. A typical test passes options, the 48 x 36 sample and an output path to runTool,
// checks the exit code, loads the written file and holds it against a picture changed by the
// commands directly. Exit code 0 means written, 2 a mistake on the command line, and 1 a picture
// that could not be handled. Outputs go to a temporary folder of each test, and where a leftover
// file could hide a failure it is removed before the run.
QString sampleFile() { return FixtureDir() + QStringLiteral("/operations/sample.bmp"); }

// What a finished run leaves to check. An exitCode of -1 stands for a run that crashed, did not
// start or took too long, so it cannot be mistaken for a code the tool returned itself.
struct ToolRun {
    int exitCode;
    QString errors;
};

// Blocks until the tool ends, for at most 60 seconds. The arguments go to the process as a list
// and no shell sees them, so texts like "Hi & co" or "50%" need no quoting. Standard output is not
// returned; a test that needs it has to run its own QProcess.
ToolRun runTool(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral(CONVERT_TOOL), args);
    if (!tool.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    // QProcess::exitCode() means something only after a normal exit, so a crash is turned into -1
    // here.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromLocal8Bit(tool.readAllStandardError())};
}

} // namespace

// Pairs option lists with the direct calls they must equal. The direct side spells out what the
// options leave unsaid, so it also pins the tool's defaults: frame width 5, band 32 and a blend of
// 30 percent.
TEST(ConvertTool, OperationsMatchTheRoutines)
{
    struct Case {
        QStringList options;
        std::function<void(TPicture&)> direct;
    };
    // Left at its defaults and held by reference in the plain frame case, which expects the tool
    // to start from the same settings.
    FrameSettings frame;
    const Case cases[] = {
        {{"--resize", "20"}, [](TPicture& p) { ResizePicture(p, 20); }},
        {{"--rotate", "right"}, [](TPicture& p) { TurnPicture(p, Turn::Right); }},
        {{"--rotate", "left"}, [](TPicture& p) { TurnPicture(p, Turn::Left); }},
        {{"--sharpen"}, SharpenPicture},
        {{"--contrast", "+"}, [](TPicture& p) { ChangeContrast(p, ContrastStep::Up); }},
        {{"--contrast", "-"}, [](TPicture& p) { ChangeContrast(p, ContrastStep::Down); }},
        {{"--frame", "plain"}, [&](TPicture& p) { FramePicture(p, FrameKind::Plain, frame); }},
        {{"--frame-width", "3", "--band", "10", "--frame", "top"},
         [](TPicture& p) { FramePicture(p, FrameKind::BandAtTop, {3, 10, clWhite, clGray}); }},
        {{"--frame-colour", "#FF0000", "--border-colour", "0", "--frame", "bottom"},
         [](TPicture& p) { FramePicture(p, FrameKind::BandAtBottom, {5, 32, clRed, 0}); }},
        {{"--frame-colour", "0", "--border-colour", "16711680", "--frame", "plain", "--frame-width", "9", "--frame",
          "plain"},
         [](TPicture& p) {
             // Two operations in one run, each with the settings given up to that point: the first
             // frame still has width 5, the second has 9, and the colours carry over. The decimal
             // 16711680 is 0xFF0000, which as a TColor has blue in its high byte, hence clBlue
             // here, while the form #FF0000 above gives clRed.
             FramePicture(p, FrameKind::Plain, {5, 32, 0, clBlue});
             FramePicture(p, FrameKind::Plain, {9, 32, 0, clBlue});
         }},
        {{"--look", "sunken", "--size", "12", "--at", "2,3", "--text-frame", "--text", "Hi & co"},
         [](TPicture& p) {
             // The tool adds a space to the end of the text it is given, so the caption here
             // carries one and the label is measured with it.
             const QString caption = QStringLiteral("Hi & co ");
             TitleSettings title;
             // Must be set before LabelTextSize reads title.font, or the label would be measured
             // for another size.
             title.font.SetSize(12);
             title.look = TitleLook::Sunken;
             title.frame = true;
             DrawTitleOn(p, caption, title, TPoint{2, 3}, LabelTextSize(title.font, caption));
         }},
        {{"--crop", "40,30,20,10"}, [](TPicture& p) { CropPicture(p, Rect(40, 30, 60, 40)); }},
        {{"--percent", "50", "--at", "right-2,bottom", "--watermark", sampleFile()},
         [](TPicture& p) {
             // The mark is the sample itself, as large as the picture, so aligned right and bottom
             // it starts at (0, 0); "right-2" moves that to (-2, 0).
             TPicture mark;
             mark.LoadFromFile(sampleFile());
             BlendWatermarkOn(p, *mark.Graphic(), TPoint{-2, 0}, 50);
         }},
        {{"--mark-size", "50", "--at", "right,bottom", "--watermark", sampleFile()},
         [](TPicture& p) {
             TPicture mark;
             mark.LoadFromFile(sampleFile());
             // The mark is scaled by the picture's width, not its own, and the alignment has to
             // use the scaled size: a mark of 24 x 18 on 48 x 36 would start at (24, 18).
             const QSize size = WatermarkSize(mark.Width(), mark.Height(), p.Width(), 50);
             BlendWatermarkOn(p, *mark.Graphic(), TPoint{p.Width() - size.width(), p.Height() - size.height()}, 30,
                              size);
         }},
        {{"--size", "8", "--look", "raised", "--at", "center,center", "--text-watermark", "W"},
         [](TPicture& p) {
             TitleSettings title;
             title.font.SetSize(8);
             title.look = TitleLook::Raised;
             const QSize label = LabelTextSize(title.font, QStringLiteral("W "));
             const auto w = MakeTextWatermark(QStringLiteral("W "), title, label);
             // 48 and 36 are the sample's size. Centring uses whole-number division, so a mark 21
             // wide starts at (48 - 21) / 2 = 13.
             BlendWatermarkOn(p, *w, TPoint{(48 - w->Width()) / 2, (36 - w->Height()) / 2}, 30);
         }},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.options.join(QLatin1Char(' ')).toStdString());
        // BMP keeps pixels exactly, so the comparison needs no tolerance. The name is the same for
        // each case: with a single input and output the tool has to replace an existing file
        // without being asked.
        const QString output = dir.filePath(QStringLiteral("out.bmp"));
        const ToolRun run = runTool(k.options + QStringList{sampleFile(), output});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

        TPicture written;
        written.LoadFromFile(output);
        TPicture expected;
        // Loaded from the same file the tool reads, so only the operation can make a difference.
        expected.LoadFromFile(sampleFile());
        k.direct(expected);
        EXPECT_TRUE(SamePixels(written.Bitmap(), expected.Bitmap()));
    }
}

// Every form of resize gives the size the window's resize dialog gives,
// through the same routine; --max-size writes the best quality that fits.
TEST(ConvertTool, ResizeFormsAndLargestFile)
{
    // A plain number limits the result and does not enlarge, so 60 or a width of 100 leaves 48 x
    // 36, while a percentage may enlarge: 200% gives 96 x 72. Operations run in the order given: a
    // height of 18 makes 24 x 18, and 50% of that is 12 x 9.
    struct Case {
        QStringList options;
        QSize size; // of the 48 x 36 sample's result
    } cases[] = {
        {{"--resize", "24"}, {24, 18}},          {{"--resize", "50%"}, {24, 18}},
        {{"--resize", "200%"}, {96, 72}},        {{"--resize-width", "12"}, {12, 9}},
        {{"--resize-height", "9"}, {12, 9}},     {{"--resize-width", "100"}, {48, 36}},
        {{"--resize", "60"}, {48, 36}},          {{"--resize-height", "18", "--resize", "50%"}, {12, 9}},
    };
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.bmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        // Without this, a run that wrote nothing could pass on the file of the case before.
        QFile::remove(output);
        const ToolRun run = runTool(c.options + QStringList{sampleFile(), output});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        TPicture written;
        written.LoadFromFile(output);
        EXPECT_EQ(QSize(written.Bitmap().Width(), written.Bitmap().Height()), c.size);
    }
    // Zero, a height of 10001 and values that are not numbers are refused with code 2, and the
    // message has to name the option at fault.
    for (const QStringList& refused : {QStringList{"--resize-width", "0"}, QStringList{"--resize-height", "10001"},
                                       QStringList{"--resize", "x%"}, QStringList{"--max-size", "lots"}}) {
        const ToolRun run = runTool(refused + QStringList{sampleFile(), output});
        EXPECT_EQ(run.exitCode, 2) << refused.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.errors.contains(refused.first())) << run.errors.toStdString();
    }
    // A largest size for a type without a quality is a mistake.
    EXPECT_NE(runTool({"--max-size", "5k", sampleFile(), output}).exitCode, 0);

    const QString jpeg = dir.filePath(QStringLiteral("out.jpg"));
    const ToolRun best = runTool({"--resize", "400%", sampleFile(), jpeg});
    ASSERT_EQ(best.exitCode, 0) << best.errors.toStdString();
    // Read before the next run, which writes to the same path. This is the size without a limit.
    const qint64 atBest = QFileInfo(jpeg).size();
    // Two thirds of the unlimited size cannot be met without lowering the quality: 30000 bytes
    // would give a limit of 20000.
    const qint64 limit = atBest * 2 / 3;
    const ToolRun fitted = runTool({"--max-size", QString::number(limit), "--resize", "400%", sampleFile(), jpeg});
    ASSERT_EQ(fitted.exitCode, 0) << fitted.errors.toStdString();
    EXPECT_LE(QFileInfo(jpeg).size(), limit);
    // The lower bound catches a search that settles for far too low a quality. With a limit of
    // 20000, the file must have more than 10000 and at most 20000 bytes.
    EXPECT_GT(QFileInfo(jpeg).size(), limit / 2);
}

TEST(ConvertTool, RefusesBadValues)
{
    // The last entry gives --band no value, so the input path that follows is taken for it and
    // fails as a number.
    for (const QStringList& options : {QStringList{"--resize", "0"}, QStringList{"--rotate", "up"},
                                       QStringList{"--contrast", "++"}, QStringList{"--frame", "round"},
                                       QStringList{"--frame-colour", "#12345"}, QStringList{"--band"}}) {
        // The output folder does not exist, so nothing could be written there; code 2 shows that
        // the value was refused on the command line and not at the writing.
        const ToolRun run = runTool(options + QStringList{sampleFile(), QStringLiteral("/nonexistent/out.bmp")});
        EXPECT_EQ(run.exitCode, 2) << options.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.errors.contains(options.first())) << run.errors.toStdString();
    }
}

// Settings apply to the operations after them; one that no later
// operation uses is named before anything is read or written.
TEST(ConvertTool, SettingAfterItsLastUseIsAnError)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.bmp"));
    struct Case {
        QStringList options;
        const char* late; // the setting named in the error, or null
    };
    // In the first case both --font and --colour come too late, and the first of them is named.
    // The second shows that the name is repeated as typed, --color and not --colour. The --at case
    // is followed by another operation, but --sharpen has no use for a position. In the two
    // accepted cases each setting stands before an operation that uses it.
    for (const Case& c : {Case{{"--text", "Hello", "--font", "Arial", "--colour", "#FF0000"}, "--font"},
                          Case{{"--colour", "#FF0000", "--text", "Hello", "--color", "0"}, "--color"},
                          Case{{"--frame", "plain", "--band", "9"}, "--band"},
                          Case{{"--watermark", sampleFile(), "--percent", "50"}, "--percent"},
                          Case{{"--watermark", sampleFile(), "--mark-size", "50"}, "--mark-size"},
                          Case{{"--text", "Hi", "--at", "1,1", "--sharpen"}, "--at"},
                          Case{{"--band", "9", "--frame", "plain"}, nullptr},
                          Case{{"--at", "0,0", "--watermark", sampleFile(), "--text-frame", "--text-watermark", "Hi"},
                               nullptr}}) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        QFile::remove(output);
        const ToolRun run = runTool(c.options + QStringList{sampleFile(), output});
        if (c.late) {
            EXPECT_EQ(run.exitCode, 2);
            // The whole of the error text is compared, not a part of it, so a second message would
            // fail the test.
            EXPECT_EQ(run.errors.trimmed(),
                      QStringLiteral("mervane-convert: %1 is given after the last operation that uses it")
                          .arg(QLatin1String(c.late)));
            // The mistake has to be found before the text or frame is drawn and saved.
            EXPECT_FALSE(QFile::exists(output));
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        }
    }
}

// Every number an option takes, at the ends of the int range: a clear
// error, or the picture a sane value that far off gives.
TEST(ConvertTool, ValuesAtTheIntLimits)
{
    // The mark is as large as the picture, so at any ordinary offset near the corner it would
    // change pixels; only a place far outside can give the unchanged picture.
    const QString mark = sampleFile();
    const char* kMin = "-2147483648";
    const char* kMax = "2147483647";
    TPicture sample;
    sample.LoadFromFile(sampleFile());
    // Expected wherever the mark or the text falls wholly outside the picture.
    const TBitmap unchanged = sample.Bitmap();
    // Expected for a 10 x 10 crop that lies wholly outside the picture, since a crop fills what
    // the picture does not cover with white.
    TBitmap white;
    white.Allocate(10, 10, TPixelFormat::pf24bit);
    FillBitmap(&white, clWhite);
    struct Case {
        QStringList options;
        const char* error;      // part of the message, or null when a picture is written
        const TBitmap* result;  // the picture expected then
    };
    // Adding to these values overflows an int: a crop from 5 with width 2147483647 ends past its
    // range, and so does "right+2147483647" on a picture 48 wide. The band case reports a height
    // of 2147483678, which is 31 above the largest int, so the sum has to be made in a wider type.
    // A mark far to the side is simply not seen, but one reaching below the picture is an error.
    // The 2147483648 given to --at is the first value that no longer fits.
    const Case cases[] = {
        {{"--crop", QStringLiteral("%1,0,10,10").arg(kMin)}, nullptr, &white},
        {{"--crop", QStringLiteral("%1,%1,10,10").arg(kMax)}, nullptr, &white},
        {{"--crop", QStringLiteral("0,%1,10,10").arg(kMin)}, nullptr, &white},
        {{"--crop", QStringLiteral("5,5,%1,1").arg(kMax)}, "Picture too large (2147483647 x 1)", nullptr},
        {{"--crop", QStringLiteral("0,0,-1,2")}, "--crop needs X,Y,W,H", nullptr},
        {{"--at", QStringLiteral("%1,0").arg(kMin), "--watermark", mark}, nullptr, &unchanged},
        {{"--at", QStringLiteral("%1,0").arg(kMax), "--watermark", mark}, nullptr, &unchanged},
        {{"--at", QStringLiteral("right-%1,0").arg(kMax), "--watermark", mark}, nullptr, &unchanged},
        {{"--at", QStringLiteral("center+%1,0").arg(kMax), "--watermark", mark}, nullptr, &unchanged},
        {{"--at", QStringLiteral("0,%1").arg(kMax), "--watermark", mark}, "Graphic height smaller than watermark!",
         nullptr},
        {{"--at", QStringLiteral("%1,%1").arg(kMin), "--text-frame", "--text", "Hi"}, nullptr, &unchanged},
        {{"--at", QStringLiteral("right+%1,bottom+%1").arg(kMax), "--text-frame", "--text", "Hi"}, nullptr,
         &unchanged},
        {{"--size", "8", "--at", QStringLiteral("center-%1,0").arg(kMax), "--text-watermark", "Hi"}, nullptr,
         &unchanged},
        {{"--at", "2147483648,0", "--text", "Hi"}, "--at needs X,Y", nullptr},
        {{"--frame-width", kMax, "--frame", "plain"}, "Frame width 2147483647 is too large", nullptr},
        {{"--frame-width", kMax, "--frame", "top"}, "Frame width 2147483647 is too large", nullptr},
        {{"--band", kMax, "--frame", "bottom"}, "Picture too large (48 x 2147483678)", nullptr},
        {{"--frame-width", kMin, "--frame", "plain"}, "--frame-width needs a whole number of at least 0", nullptr},
        {{"--band", kMin, "--frame", "top"}, "--band needs a whole number of at least 0", nullptr},
        {{"--size", kMax, "--text", "Hi"}, "--size needs a whole number from 1 to 2000", nullptr},
        {{"--size", kMin, "--text", "Hi"}, "--size needs a whole number from 1 to 2000", nullptr},
        {{"--percent", kMax, "--watermark", mark}, "--percent needs a whole number from 1 to 100", nullptr},
        {{"--percent", kMin, "--watermark", mark}, "--percent needs a whole number from 1 to 100", nullptr},
        {{"--percent", "0", "--watermark", mark}, "--percent needs a whole number from 1 to 100", nullptr},
        {{"--mark-size", "0", "--watermark", mark}, "--mark-size needs a whole number from 1 to 100", nullptr},
        {{"--mark-size", "101", "--watermark", mark}, "--mark-size needs a whole number from 1 to 100", nullptr},
        {{"--resize", kMax}, nullptr, &unchanged},
        {{"--resize", kMin}, "--resize needs a whole number of at least 1", nullptr},
        {{"-j", kMin, "-o", "x"}, "-j needs a whole number from 1 to 1024", nullptr},
    };
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.bmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        // Both outcomes rely on it: a refused case must find no file, and an accepted one must not
        // read an older picture.
        QFile::remove(output);
        const ToolRun run = runTool(c.options + QStringList{sampleFile(), output});
        if (c.error) {
            // 2 for a value refused on the command line, 1 for one the picture refuses.
            EXPECT_TRUE(run.exitCode == 1 || run.exitCode == 2) << run.exitCode;
            EXPECT_TRUE(run.errors.contains(QLatin1String(c.error))) << run.errors.toStdString();
            EXPECT_FALSE(QFile::exists(output));
            // A refused case has no picture to load, and its c.result is null.
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        TPicture written;
        written.LoadFromFile(output);
        EXPECT_TRUE(SamePixels(written.Bitmap(), *c.result));
    }
}

// One run over several inputs: a damaged one must not keep the others from being written, and
// files already there are replaced only on request.
TEST(ConvertTool, ManyPicturesAtOnce)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.bmp"));
    const QString b = dir.filePath(QStringLiteral("b.tif"));
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile::copy(sampleFile(), a);
    GradientBitmap(30, 20).SaveToFile(dir.filePath(QStringLiteral("b.bmp")));
    ASSERT_EQ(runTool({dir.filePath(QStringLiteral("b.bmp")), dir.filePath(QStringLiteral("b.png"))}).exitCode, 0);
    // The damaged file starts as a real PNG made by the tool itself, then moves to the name used
    // in the batch.
    QFile::rename(dir.filePath(QStringLiteral("b.png")), bad);
    {
        // A PNG begins with 8 bytes of signature and 25 of header chunk, 33 in all, so a file of
        // 40 bytes ends inside the next chunk: it looks like a PNG but holds no complete picture
        // data.
        QFile f(bad);
        f.resize(40); // a damaged file among good ones
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString c = dir.filePath(QStringLiteral("c.bmp"));
    QFile::copy(sampleFile(), c);
    // The damaged file stands between two good ones, and two jobs work at once, so c.bmp shows
    // that the work goes on after a failure.
    ToolRun run = runTool({"--sharpen", "-o", out, "-j", "2", a, bad, c});
    // One failed input makes the code 1 for the whole run, even though the other two are written.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(bad)) << run.errors.toStdString();
    // One line of errors for one bad file; progress or notes on standard error would break this
    // count.
    EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
    TPicture expected;
    expected.LoadFromFile(sampleFile());
    // The routine is called with the strength of the window's command, 2.0, on the sample that
    // both good inputs are copies of.
    SharpenBitmap(&expected.Bitmap(), 2.0f);
    for (const char* name : {"a.bmp", "c.bmp"}) {
        TPicture written;
        written.LoadFromFile(out + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(SamePixels(written.Bitmap(), expected.Bitmap())) << name;
    }
    // No overwriting unless asked.
    run = runTool({"-o", out, a});
    // a.bmp is already in the folder from the run above. Unlike the form with a single output
    // path, -o needs --overwrite to replace it.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("--overwrite")));
    EXPECT_EQ(runTool({"-o", out, "--overwrite", "--format", "png", a}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/a.png")));

    // Numbered names beside the source, never replacing.
    EXPECT_EQ(runTool({"--in-place-numbered", a, a}).exitCode, 0);
    // The same input named twice gets two numbers, 1 and 2; the second copy must not land on the
    // first.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a[1].bmp"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a[2].bmp"))));
}

TEST(ConvertTool, HelpListsEveryOption)
{
    // Run without runTool, because the help goes to standard output, which runTool does not hand
    // back.
    QProcess tool;
    tool.start(QStringLiteral(CONVERT_TOOL), {QStringLiteral("--help")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString help = QString::fromUtf8(tool.readAllStandardOutput());
    for (const char* option : {"--resize", "--rotate", "--sharpen", "--contrast", "--frame", "--frame-width", "--band",
                               "--frame-colour", "--border-colour", "--text", "--font", "--size", "--colour", "--style",
                               "--look", "--text-frame", "--at", "--watermark", "--text-watermark", "--percent", "--mark-size",
                               "--crop", "-o", "--overwrite", "--in-place-numbered", "--format", "-j", "--quality"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

// --quality reaches the WebP and AVIF writers, in single and batch mode;
// an output that has no quality, or a value out of range, is an error.
TEST(ConvertTool, QualityForWebpAndAvif)
{
    QTemporaryDir dir;
    for (const char* ext : {"webp", "avif"}) {
        SCOPED_TRACE(ext);
        const QString low = dir.filePath(QStringLiteral("low.") + QLatin1String(ext));
        const QString high = dir.filePath(QStringLiteral("high.") + QLatin1String(ext));
        EXPECT_EQ(runTool({QStringLiteral("--quality"), QStringLiteral("20"), sampleFile(), low}).exitCode, 0);
        EXPECT_EQ(runTool({QStringLiteral("--quality"), QStringLiteral("95"), sampleFile(), high}).exitCode, 0);
        // Both files hold the same picture, so a quality that did not reach the writer would give
        // equal sizes and fail here.
        EXPECT_LT(QFileInfo(low).size(), QFileInfo(high).size());
        TPicture picture;
        picture.LoadFromFile(low);
        // The low quality file must also be readable again, not just small.
        EXPECT_GT(picture.Width(), 0);

        const QString out = dir.filePath(QStringLiteral("batch-") + QLatin1String(ext));
        EXPECT_EQ(runTool({QStringLiteral("--quality"), QStringLiteral("20"), QStringLiteral("--format"),
                           QLatin1String(ext), QStringLiteral("-o"), out, sampleFile()})
                      .exitCode,
                  0);
        // Single and batch mode must agree byte for byte, which needs the same quality in both and
        // a writer that gives the same bytes for the same picture.
        EXPECT_EQ(FileBytes(out + QStringLiteral("/sample.") + QLatin1String(ext)), FileBytes(low));
    }
    const ToolRun png = runTool({QStringLiteral("--quality"), QStringLiteral("50"), sampleFile(), dir.filePath(QStringLiteral("a.png"))});
    // Refused as a command line mistake from the type of the output, before a.png is made.
    EXPECT_EQ(png.exitCode, 2);
    EXPECT_TRUE(png.errors.contains(QStringLiteral("--quality does not apply to png output"))) << png.errors.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.png"))));
    // 0 and 101 lie just outside the range of 1 to 100, and x is not a number at all.
    for (const char* bad : {"0", "101", "x"}) {
        const ToolRun r = runTool({QStringLiteral("--quality"), QLatin1String(bad), sampleFile(), dir.filePath(QStringLiteral("a.webp"))});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_TRUE(r.errors.contains(QStringLiteral("--quality needs a whole number from 1 to 100"))) << bad;
    }
}

// A resize that comes first is done as a JPEG is decoded (a picture stored
// sideways is turned upright first, the ordinary way): either way the
// pixels are those of the routines.
TEST(ConvertTool, LeadingResizeOfJpegsMatchesTheRoutines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    // Neither side is a multiple of 8: 97 is 12 * 8 + 1 and 61 is 7 * 8 + 5. The JPEG therefore
    // has partly filled blocks at its right and bottom edges, which a resize during decoding has
    // to handle as well.
    WritePictureFile(NoiseBitmap(97, 61, 4), plain);
    // The same rows stored sideways: EXIF orientation 6 after the SOI.
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    QByteArray jpeg = FileBytes(plain);
    // Offset 2 is just behind the two bytes of the SOI marker. The segment length is stored high
    // byte first and counts its own two bytes: 32 + 2 = 34, so the high byte is 0. A longer block
    // would need that byte set too.
    jpeg.insert(2, QByteArray("\xFF\xE1", 2) + char(0) + char(exif.size() + 2) + exif);
    const QString sideways = dir.filePath(QStringLiteral("sideways.jpg"));
    QFile out(sideways);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(jpeg);
    // Closed before the tool runs, so that the buffered bytes are in the file it reads.
    out.close();

    // Size 40 makes the picture smaller and sharpens it afterwards; 500 is larger than either
    // side, so the picture has to come out at its full size.
    for (const QString& source : {plain, sideways})
        for (const QStringList& options : {QStringList{"--resize", "40", "--sharpen"}, QStringList{"--resize", "500"}}) {
            SCOPED_TRACE((source + QLatin1Char(' ') + options.join(QLatin1Char(' '))).toStdString());
            // PNG keeps the pixels, so nothing is lost between the tool's result and the
            // comparison.
            const QString output = dir.filePath(QStringLiteral("out.png"));
            const ToolRun run = runTool(options + QStringList{source, output});
            ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
            TPicture written;
            written.LoadFromFile(output);
            TPicture expected;
            expected.LoadFromFile(source);
            // The expected side takes the long way: the JPEG is first turned into a full bitmap,
            // and only then resized. The tool's shortcut has to arrive at the same pixels.
            expected.TakeGraphic(GraphicToBitmap(expected.Graphic()));
            ResizePicture(expected, options[1].toInt());
            // Only the first option list has a third entry, --sharpen; options[1] is the size in
            // both.
            if (options.size() > 2)
                SharpenPicture(expected);
            EXPECT_TRUE(SamePixels(written.Bitmap(), expected.Bitmap()));
        }
}

// Fonts come only with Qt's GUI application, which the tool starts only
// when the work may draw text: a metafile with text must still come out as
// the window shows it, and a metafile must still be written.
TEST(ConvertTool, MetafilesWithTextInAndOut)
{
    REQUIRE_CORPUS();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString formula = CorpusDir() + QStringLiteral("/real/wmf/libwmf__examples_formula2.wmf");
    const QString png = dir.filePath(QStringLiteral("formula.png"));
    const ToolRun toPng = runTool({formula, png});
    ASSERT_EQ(toPng.exitCode, 0) << toPng.errors.toStdString();
    TPicture written;
    written.LoadFromFile(png);
    TPicture expected;
    expected.LoadFromFile(formula);
    TBitmap shown = *GraphicToBitmap(expected.Graphic());
    TBitmap result = written.Bitmap();
    // SamePixels refuses anything but 24-bit bitmaps, so both sides are converted first, whatever
    // format they were loaded in.
    shown.SetPixelFormat(TPixelFormat::pf24bit);
    result.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_TRUE(SamePixels(result, shown));

    const QString emf = dir.filePath(QStringLiteral("sample.emf"));
    const ToolRun toEmf = runTool({sampleFile(), emf});
    ASSERT_EQ(toEmf.exitCode, 0) << toEmf.errors.toStdString();
    const QString direct = dir.filePath(QStringLiteral("direct.emf"));
    TPicture sample;
    sample.LoadFromFile(sampleFile());
    WritePictureFile(sample.Bitmap(), direct);
    // A metafile holds drawing records, so the files themselves are compared, not pixels. This
    // needs a writer that puts nothing into the file that changes from run to run, such as a time.
    EXPECT_EQ(FileBytes(emf), FileBytes(direct));
}

// A watermark with an alpha channel blends by it in the batch tool as in
// the window: its clear pixel leaves the picture, its opaque one covers it.
TEST(ConvertTool, WatermarkBlendsByItsAlpha)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both pixels are black and differ only in their alpha, 0 and 255. A blend that left out the
    // mark's top-left colour would drop both of them.
    QImage markImage(2, 1, QImage::Format_ARGB32);
    markImage.setPixel(0, 0, qRgba(0, 0, 0, 0));
    markImage.setPixel(1, 0, qRgba(0, 0, 0, 255));
    const QString mark = dir.filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(markImage.save(mark));
    const QString output = dir.filePath(QStringLiteral("out.bmp"));
    // At 100 percent the opaque pixel replaces the picture's completely; with a lower value it
    // would be mixed, and the test for plain black could not hold.
    const ToolRun run =
        runTool({QStringLiteral("--percent"), QStringLiteral("100"), QStringLiteral("--at"), QStringLiteral("4,5"),
                 QStringLiteral("--watermark"), mark, sampleFile(), output});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    TPicture written, source;
    written.LoadFromFile(output);
    source.LoadFromFile(sampleFile());
    // The mark starts at (4, 5), so its clear pixel falls there and its opaque one at (5, 5).
    EXPECT_EQ(written.Bitmap().PixelColor(4, 5), source.Bitmap().PixelColor(4, 5));
    EXPECT_EQ(written.Bitmap().PixelColor(5, 5), clBlack);
}
