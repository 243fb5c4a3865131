// SPDX-License-Identifier: MIT
// mervane-convert as a task of a batch system: damaged inputs are named and
// refused, unknown options and clashing outputs stop the run before
// anything is written, only regular files are read or replaced, a stopped
// run leaves no temporary file, and a run can be split and resumed.
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "TestSupport.h"
#include "platform/Writers.h"

namespace {

struct ToolRun {
    int exitCode;
    QString errors;
    QByteArray output;
};

ToolRun runTool(const QStringList& args, const QByteArray& input = {})
{
    QProcess tool;
    tool.start(QStringLiteral(CONVERT_TOOL), args);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        return {-1, QStringLiteral("did not finish"), {}};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromLocal8Bit(tool.readAllStandardError()), tool.readAllStandardOutput()};
}

QString writePhoto(const QString& file, int width = 96, int height = 64)
{
    QDir().mkpath(QFileInfo(file).path());
    WritePictureFile(NoiseBitmap(width, height, 7), file);
    return file;
}

// Files in a folder tree whose names have the temporary files' form.
QStringList temporaries(const QString& root)
{
    QStringList found;
    for (const QFileInfo& f : QDir(root).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::AllDirs)) {
        if (f.isDir())
            found << temporaries(f.filePath());
        else if (f.fileName().startsWith(QLatin1Char('.')))
            found << f.filePath();
    }
    return found;
}

} // namespace

TEST(ConvertBatch, DamagedInputsAreNamedAndRefused)
{
    QTemporaryDir dir;
    const QString whole = writePhoto(dir.filePath(QStringLiteral("whole.jpg")), 640, 480);
    QFile::copy(whole, dir.filePath(QStringLiteral("cut.jpg")));
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    QFile(cut).resize(QFileInfo(whole).size() / 3);
    struct Case {
        QStringList options;
    };
    // The plain decode, the resize while decoding and the lossless turn.
    for (const QStringList& options : {QStringList{}, QStringList{"--resize", "100"}, QStringList{"--rotate", "right"}}) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        const QString out = dir.filePath(QStringLiteral("out.jpg"));
        QFile::remove(out);
        ToolRun run = runTool(options + QStringList{cut, out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(cut)) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        run = runTool(options + QStringList{"--allow-damaged", cut, out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(QFile::exists(out));
        const QString outDir = dir.filePath(QStringLiteral("many"));
        run = runTool(options + QStringList{"--overwrite", "-o", outDir, whole, cut});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(cut));
        EXPECT_FALSE(QFile::exists(outDir + QStringLiteral("/cut.jpg")));
        EXPECT_TRUE(QFile::exists(outDir + QStringLiteral("/whole.jpg")));
    }
}

TEST(ConvertBatch, CommandLineMistakesStopBeforeAnyWork)
{
    QTemporaryDir dir;
    const QString a = writePhoto(dir.filePath(QStringLiteral("a/DSC_0001.png")));
    const QString b = writePhoto(dir.filePath(QStringLiteral("b/DSC_0001.png")));
    const QString out = dir.filePath(QStringLiteral("out"));
    const struct {
        QStringList args;
    } cases[] = {
        {{"--bogus", "-o", out, a}},
        {{"-o", out, a, b}}, // both to out/DSC_0001.png
        {{"-o", out, "--overwrite", a, b}},
        {{"--shard", "2/2", "-o", out, a}},
        {{"--base", dir.path(), a, out + QStringLiteral("/x.png")}},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(QLatin1Char(' ')).toStdString() << run.errors.toStdString();
        EXPECT_FALSE(QDir(out).exists() && !QDir(out).isEmpty());
    }
    // With --base the folders keep them apart.
    EXPECT_EQ(runTool({"-o", out, "--base", dir.path(), a, b}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/a/DSC_0001.png")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/b/DSC_0001.png")));
}

TEST(ConvertBatch, OnlyRegularFilesAreReadOrReplaced)
{
    QTemporaryDir dir;
    const QString photo = writePhoto(dir.filePath(QStringLiteral("p.png")));
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString loop = dir.filePath(QStringLiteral("loop.png"));
    QFile::link(loop, loop);
    // A FIFO as input, as watermark and among good files: refused at once.
    for (const QStringList& args :
         {QStringList{fifo, dir.filePath(QStringLiteral("o.png"))},
          QStringList{"--watermark", fifo, photo, dir.filePath(QStringLiteral("o.png"))},
          QStringList{"-j", "2", "-o", dir.filePath(QStringLiteral("out")), photo, fifo}}) {
        const ToolRun run = runTool(args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.exitCode, -1) << "hangs: " << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("not a regular file"))) << run.errors.toStdString();
    }
    // A FIFO or a link loop as output is left as it is.
    for (const QString& output : {fifo, loop}) {
        const ToolRun run = runTool({photo, output});
        EXPECT_NE(run.exitCode, 0) << output.toStdString();
        struct stat st;
        ASSERT_EQ(lstat(QFile::encodeName(output).constData(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << output.toStdString();
    }
}

// SIGTERM while a large PNG is written: no temporary file is left and the
// exit status says which signal. A temporary file a killed run left is
// removed by the next run writing there.
TEST(ConvertBatch, StoppedRunLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString big = writePhoto(dir.filePath(QStringLiteral("big.bmp")), 3000, 2000);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess tool;
        tool.start(QStringLiteral(CONVERT_TOOL), {"--overwrite", "-j", "1", "-o", out, big, big + "", big});
        ASSERT_TRUE(tool.waitForStarted());
        // Until a temporary file appears, at most a few seconds.
        for (int i = 0; i < 400 && temporaries(out).isEmpty() && tool.state() == QProcess::Running; ++i)
            usleep(5000);
        ::kill(pid_t(tool.processId()), SIGTERM);
        ASSERT_TRUE(tool.waitForFinished(20000));
        if (tool.exitCode() == 0)
            continue; // finished before the signal
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 128 + SIGTERM);
        break;
    }
    EXPECT_EQ(temporaries(out), QStringList());

    // What a SIGKILL leaves: removed by the next run that writes there; a
    // hidden file of another form is not touched.
    const QString stale = out + QStringLiteral("/.big.png-Abc12345");
    const QString other = out + QStringLiteral("/.notes");
    for (const QString& name : {stale, other}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    const QString small = writePhoto(dir.filePath(QStringLiteral("small.png")));
    EXPECT_EQ(runTool({"--overwrite", "-o", out, small}).exitCode, 0);
    EXPECT_EQ(temporaries(out), QStringList{other});
}

TEST(ConvertBatch, ShardsReportAndResume)
{
    QTemporaryDir dir;
    QStringList inputs;
    for (int folder = 0; folder < 3; ++folder)
        for (int n = 0; n < 4; ++n)
            inputs << writePhoto(dir.filePath(QStringLiteral("in/cam%1/IMG_%2.png").arg(folder).arg(n)), 40, 30);
    const QString bad = dir.filePath(QStringLiteral("in/cam0/broken.png"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\nbroken");
    }
    inputs << bad;
    QByteArray list;
    for (const QString& i : inputs)
        list += QFile::encodeName(i) + '\0';
    const QString out = dir.filePath(QStringLiteral("out"));
    const QStringList common = {"-o", out, "--base", dir.filePath(QStringLiteral("in")), "--files-from", "-", "-0",
                                "--skip-existing", "--report", "-"};
    int done = 0, badInputs = 0;
    for (int shard = 0; shard < 3; ++shard) {
        const ToolRun run = runTool(common + QStringList{"--shard", QStringLiteral("%1/3").arg(shard)}, list);
        for (const QByteArray& line : run.output.split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            done += o.value("status").toString() == QLatin1String("done");
            badInputs += o.value("status").toString() == QLatin1String("bad-input");
        }
        EXPECT_EQ(run.exitCode, run.errors.contains(bad) ? 1 : 0) << run.errors.toStdString();
    }
    EXPECT_EQ(done, 12);
    EXPECT_EQ(badInputs, 1);
    // The same command again: every output is there, nothing is written.
    const ToolRun again = runTool(common, list);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.output.count("\"skipped\""), 12);
}

TEST(ConvertBatch, NumberedOutputsAreNotInputsAgain)
{
    QTemporaryDir dir;
    const QString a = writePhoto(dir.filePath(QStringLiteral("DSC_0001.png")));
    ASSERT_EQ(runTool({"--in-place-numbered", a}).exitCode, 0);
    const QString first = dir.filePath(QStringLiteral("DSC_0001[1].png"));
    ASSERT_TRUE(QFile::exists(first));
    // A re-run over the folder's files resumes: nothing new.
    EXPECT_EQ(runTool({"--in-place-numbered", "--skip-existing", a, first}).exitCode, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("DSC_0001[1][1].png"))));
}
