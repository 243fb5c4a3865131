// SPDX-License-Identifier: MIT
// mervane-convert: applies the program's own picture routines from the
// command line, to one picture or to many at once.
//
//   mervane-convert [operations...] INPUT OUTPUT
//   mervane-convert [operations...] (-o OUTDIR | --in-place-numbered) INPUT...
//
// Inputs are read through the same registry and conversion as "New image";
// the operations run in the order given; outputs are written by extension.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <unistd.h>

#include "LosslessTurn.h"
#include "Operations.h"
#include "ResizedLoad.h"
#include "Stopping.h"
#include "ToolOptions.h"
#include "imaging/PixelRoutines.h"
#include "platform/FileNames.h"
#include "platform/codecs/metafile/Metafile.h"
#include "platform/PictureFormats.h"
#include "platform/SaveSize.h"
#include "platform/codecs/read/EpsReader.h"
#include "platform/Parallel.h"
#include "platform/SaveNames.h"
#include "platform/Translations.h"
#include "platform/codecs/OutputFile.h"
#include "platform/Writers.h"

namespace {

// The output formats by their usual extension, without the dot.
QStringList formatNames()
{
    QStringList names;
    for (const QString& ext : MainWritableExtensions())
        names << ext.mid(1);
    return names;
}

void printUsage(FILE* to) { std::fputs(qPrintable(ToolHelp(formatNames().join(QLatin1Char('|')))), to); }

// The exit statuses.
constexpr int kAllDone = 0;
constexpr int kBadInputs = 1;
constexpr int kUsage = 2;
constexpr int kEnvironment = 3;

// A command line that does not fit the usage: exit status 2.
struct UsageError : Exception {
    using Exception::Exception;
};

// An input that is damaged: refused unless --allow-damaged is given, and
// reported as a bad input even then.
struct DamagedInput : Exception {
    using Exception::Exception;
};

// Loads a picture as "New image" does: a non-bitmap graphic is converted.
// Returns the file's profile and metadata, which the operations leave alone.
PhotoInfo loadPicture(TPicture& picture, const QString& file, bool& damaged)
{
    picture.LoadFromFile(file);
    damaged = picture.Graphic() && picture.Graphic()->Damaged();
    const PhotoInfo photo = picture.Graphic() ? picture.Graphic()->Photo() : PhotoInfo();
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic()));
    return photo;
}

struct Batch {
    std::vector<Operation> operations;
    QString outDir;
    bool inPlace = false;
    bool overwrite = false;
    QString base;           // --base: the folder whose tree is mirrored below outDir
    bool skipExisting = false;
    bool allowDamaged = false;
    QString format; // without the dot, or empty
    int jobs = 0;
    SaveOptions save; // the policy and quality; the photo is each input's own
    bool qualityGiven = false;
    std::uint64_t maxBytes = 0; // --max-size: the largest file, 0 for none
    // The operations are quarter turns only, adding up to this many
    // clockwise: a JPEG written as JPEG is turned without decoding.
    bool onlyTurns = false;
    int quarterTurns = 0;
    // A resize to this maximum dimension comes first (0: none).
    int leadingResize = 0;
};

// Loads `input` and applies the operations; returns the photo it came with.
// A leading resize of a JPEG is done as the file is decoded.
// A damaged input stops here unless --allow-damaged is given; damaged
// tells the caller either way.
PhotoInfo loadAndApply(const Batch& b, TPicture& picture, const QString& input, bool& damaged)
{
    auto op = b.operations.begin();
    PhotoInfo photo;
    damaged = false;
    if (b.leadingResize > 0 && LoadResizedJpeg(picture, input, b.leadingResize, photo, damaged))
        ++op;
    else
        photo = loadPicture(picture, input, damaged);
    if (damaged && !b.allowDamaged)
        throw DamagedInput(QCoreApplication::translate("mervane-convert", "The file is damaged or truncated (--allow-damaged writes what could be read)"));
    for (; op != b.operations.end(); ++op)
        (*op)(picture);
    return photo;
}

SaveOptions saveOptionsFor(const Batch& b, const PhotoInfo& photo)
{
    SaveOptions options = b.save;
    options.photo = photo;
    return options;
}

// A quality given for an output whose writer has none is a mistake to report.
void checkQualityApplies(const Batch& b, const QString& output)
{
    if (b.qualityGiven && !WriterTakesQuality(output))
        throw Exception(QCoreApplication::translate("mervane-convert", "--quality does not apply to %1 output").arg(ExtractFileExt(output).mid(1)));
    if (b.maxBytes && !WriterTakesQuality(output))
        throw Exception(QCoreApplication::translate("mervane-convert", "--max-size does not apply to %1 output").arg(ExtractFileExt(output).mid(1)));
}

// The options for writing `target`: with --max-size, the highest quality
// whose file fits (at most 8 encodes).
SaveOptions fitted(const Batch& b, const TBitmap& bitmap, const QString& target, const SaveOptions& save)
{
    return b.maxBytes ? FitToSize(bitmap, target, save, b.maxBytes) : save;
}

// How a result is given its name.
enum class Naming {
    Replace,  // target, created or replaced
    New,      // target, only if no such file exists (the test and the creation are one step)
    Numbered, // the first free numbered name of target
};

// Writes `input` turned losslessly under the naming given. Returns the name
// written, or an empty name, having written nothing, when the picture has
// to be decoded instead. Throws "exists already" for a New name taken.
QString turnLosslessly(const Batch& b, const QString& input, const QString& target, Naming naming)
{
    if (!b.onlyTurns || b.qualityGiven || b.maxBytes || !WritesJpeg(target))
        return {};
    QString written;
    TurnJpegLosslessly(input, b.quarterTurns, b.save.metadata, [&](const unsigned char* data, std::size_t size) {
        if (naming == Naming::Replace) {
            OutputFile out(target);
            out.Write(data, size);
            out.Commit();
            written = target;
            return;
        }
        OutputFile out(naming == Naming::New ? target : NumberedFileName(target, 0), OutputFile::Mode::CreateNew);
        out.Write(data, size);
        if (naming == Naming::New) {
            if (!out.CommitNew(target))
                throw Exception(QCoreApplication::translate("mervane-convert", "%1 exists already (use --overwrite to replace it)").arg(target));
            written = target;
            return;
        }
        for (int n = 0; written.isEmpty(); ++n)
            if (out.CommitNew(NumberedFileName(target, n)))
                written = NumberedFileName(target, n);
    });
    return written;
}

// The extension a result takes: the chosen format, or the input's own
// when it is one of the writable ones, else JPEG.
QString outputExtension(const Batch& b, const QString& input)
{
    if (!b.format.isEmpty())
        return QLatin1Char('.') + b.format;
    const QString ext = ExtractFileExt(input).toLower();
    if (MainWritableExtensions().contains(ext))
        return ext;
    return QStringLiteral(".jpg");
}

// Where an input goes with -o: OUTDIR/name.ext, or with --base the input's
// path below BASE again below OUTDIR.
QString targetOf(const Batch& b, const QString& input)
{
    const QString ext = outputExtension(b, input);
    QString relative = ExtractFileBase(input) + ext;
    if (!b.base.isEmpty()) {
        const QString inside = QDir(b.base).relativeFilePath(QFileInfo(input).absoluteFilePath());
        if (inside.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(inside))
            throw UsageError(QCoreApplication::translate("mervane-convert", "%1 is not inside --base %2").arg(input, b.base));
        relative = ChangeFileExt(inside, ext);
    }
    return IncludeTrailingPathDelimiter(b.outDir) + relative;
}

// Whether a finished output is there: it exists and reads as an undamaged picture.
bool readsWhole(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return false;
    try {
        const std::unique_ptr<TGraphic> graphic = LoadGraphicFromFile(file);
        return graphic && !graphic->Damaged();
    } catch (const std::exception&) {
        return false;
    }
}

// With --in-place-numbered: the numbered output of an earlier run, if one
// reads whole.
QString earlierNumbered(const Batch& b, const QString& input)
{
    const QString source = ChangeFileExt(input, outputExtension(b, input));
    for (int n = 1; n < 1000; ++n) {
        const QString name = NumberedFileName(source, n);
        if (!QFileInfo::exists(name))
            return {};
        if (readsWhole(name))
            return name;
    }
    return {};
}

struct Outcome {
    QString output;
    bool skipped = false;
    bool damaged = false; // written with --allow-damaged
};

// Converts one input; throws on failure.
Outcome convertOne(const Batch& b, const QString& input)
{
    const QString ext = outputExtension(b, input);
    checkQualityApplies(b, ext);
    TPicture picture;
    Outcome outcome;
    if (b.inPlace) {
        if (b.skipExisting)
            if (const QString earlier = earlierNumbered(b, input); !earlier.isEmpty())
                return {earlier, true, false};
        const QString source = ChangeFileExt(input, ext);
        outcome.output = turnLosslessly(b, input, source, Naming::Numbered);
        if (!outcome.output.isEmpty())
            return outcome;
        const SaveOptions save =
            fitted(b, picture.Bitmap(), source, saveOptionsFor(b, loadAndApply(b, picture, input, outcome.damaged)));
        outcome.output = WritePictureFileUnique(picture.Bitmap(), source, save, NumberedNames::AnyWritableType);
        return outcome;
    }
    const QString target = targetOf(b, input);
    outcome.output = target;
    if (b.skipExisting && readsWhole(target)) {
        outcome.skipped = true;
        return outcome;
    }
    const QString folder = ExtractFilePath(target);
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        throw OutputError(QCoreApplication::translate("mervane-convert", "Cannot create the folder %1").arg(folder), errno ? errno : EACCES);
    // Without --overwrite the name is claimed as the file appears, so two
    // runs (or a file made meanwhile) never replace each other.
    const bool replace = b.overwrite || b.skipExisting;
    if (!replace && QFileInfo::exists(target))
        throw Exception(QCoreApplication::translate("mervane-convert", "%1 exists already (use --overwrite to replace it)").arg(target));
    if (!turnLosslessly(b, input, target, replace ? Naming::Replace : Naming::New).isEmpty())
        return outcome;
    const SaveOptions save =
        fitted(b, picture.Bitmap(), target, saveOptionsFor(b, loadAndApply(b, picture, input, outcome.damaged)));
    if (replace)
        WritePictureFile(picture.Bitmap(), target, save);
    else if (!WritePictureFileNew(picture.Bitmap(), target, save))
        throw Exception(QCoreApplication::translate("mervane-convert", "%1 exists already (use --overwrite to replace it)").arg(target));
    return outcome;
}

// A failure of the place rather than of the picture.
bool isEnvironmentError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM || error == EIO;
}

// The lines of --report, written as each input ends.
class Report {
public:
    explicit Report(const QString& name)
    {
        if (name.isEmpty())
            return;
        file_ = std::make_unique<QFile>();
        const bool ok = name == QLatin1String("-") ? file_->open(stdout, QIODevice::WriteOnly)
                                                   : (file_->setFileName(name), file_->open(QIODevice::WriteOnly | QIODevice::Append));
        if (!ok)
            throw OutputError(QCoreApplication::translate("mervane-convert", "Cannot write the report %1. %2").arg(name, file_->errorString()), EACCES);
    }

    void Add(const QString& input, const QString& output, const char* status, const QString& error, double ms)
    {
        if (!file_)
            return;
        QJsonObject line{{"input", input},
                         {"output", output},
                         {"status", QLatin1String(status)},
                         {"error", error},
                         {"bytes_in", double(QFileInfo(input).size())},
                         {"bytes_out", output.isEmpty() ? 0.0 : double(QFileInfo(output).size())},
                         {"ms", qRound64(ms)}};
        file_->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        file_->flush();
    }

private:
    std::unique_ptr<QFile> file_;
};

int runBatch(const Batch& b, const QStringList& inputs, const QString& reportName)
{
    Report report(reportName);
    if (!b.outDir.isEmpty() && !QDir().mkpath(b.outDir))
        throw OutputError(QCoreApplication::translate("mervane-convert", "Cannot create the folder %1").arg(b.outDir), EACCES);
    const bool terminal = isatty(STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    const QDateTime started = QDateTime::currentDateTime();
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    int bad = 0, environment = 0;
    std::mutex output;
    std::set<QString> cleaned; // folders whose stale temporary files are gone
    int done = 0;
    const int jobs = std::max(1, std::min<int>(b.jobs > 0 ? b.jobs : AvailableCores(), int(inputs.size())));
    // Every picture's operations split their rows among the cores its job
    // has: jobs times bands stays at the number of cores.
    CoreShare cores(jobs);
    auto worker = [&] {
        const CoreShare::Member member(cores);
        for (int i = next++; i < inputs.size() && !stop; i = next++) {
            const QString& input = inputs[i];
            const auto began = std::chrono::steady_clock::now();
            QString error;
            const char* status = "done";
            Outcome outcome;
            try {
                if (!b.outDir.isEmpty() || b.inPlace) {
                    const QString folder = b.inPlace ? ExtractFilePath(input) : ExtractFilePath(targetOf(b, input));
                    bool first;
                    {
                        const std::lock_guard<std::mutex> lock(output);
                        first = cleaned.insert(folder).second;
                    }
                    if (first)
                        RemoveStaleTemporaries(folder.isEmpty() ? QStringLiteral(".") : folder, started);
                }
                outcome = convertOne(b, input);
                if (outcome.skipped)
                    status = "skipped";
                if (outcome.damaged) {
                    status = "bad-input";
                    error = QCoreApplication::translate("mervane-convert", "The file is damaged or truncated; what could be read was written");
                }
            } catch (const OutputError& e) {
                error = QString::fromUtf8(e.what());
                status = isEnvironmentError(e.Error()) ? "failed" : "bad-input";
                if (e.Error() == ENOSPC || e.Error() == EDQUOT || e.Error() == EROFS)
                    stop = true;
            } catch (const UsageError&) {
                throw;
            } catch (const std::bad_alloc&) {
                error = QCoreApplication::translate("mervane-convert", "Out of memory");
                status = "failed";
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
                status = "bad-input";
            }
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
            const std::lock_guard<std::mutex> lock(output);
            ++done;
            report.Add(input, outcome.output, status, error, ms);
            if (!error.isEmpty()) {
                if (std::strcmp(status, "failed") == 0)
                    ++environment;
                else
                    ++bad;
                std::fprintf(stderr, "%smervane-convert: %s: %s\n", terminal ? "\r\033[K" : "", qPrintable(input),
                             qPrintable(error));
            }
            if (terminal) {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::fprintf(stderr, "\r\033[K%s", qPrintable(QCoreApplication::translate("mervane-convert", "%1 of %2  %3  %4 s")
                                                               .arg(done).arg(inputs.size()).arg(ExtractFileName(input))
                                                               .arg(seconds, 0, 'f', 1)));
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < jobs; ++t)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();
    if (terminal)
        std::fprintf(stderr, "\n");
    if (stop)
        std::fprintf(stderr, "mervane-convert: %s\n",
                     qPrintable(QCoreApplication::translate("mervane-convert", "stopped: the output place failed; %1 of %n inputs not started",
                                                           nullptr, int(inputs.size()))
                                    .arg(int(inputs.size()) - done)));
    return environment > 0 ? kEnvironment : bad > 0 ? kBadInputs : kAllDone;
}

// Inputs from --files-from: one a line, or ending with NUL.
QStringList readFileList(const QString& name, bool nul)
{
    QFile file;
    const bool ok = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                               : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    if (!ok)
        throw UsageError(QCoreApplication::translate("mervane-convert", "Cannot read the list %1. %2").arg(name, file.errorString()));
    QStringList names;
    for (const QByteArray& entry : file.readAll().split(nul ? '\0' : '\n')) {
        const QByteArray trimmed = nul ? entry : (entry.endsWith('\r') ? entry.chopped(1) : entry);
        if (!trimmed.isEmpty())
            names << QFile::decodeName(trimmed);
    }
    return names;
}

// Part I of N of the sorted inputs: the I-th of N runs of nearly equal length.
QStringList shardOf(QStringList inputs, int index, int count)
{
    std::sort(inputs.begin(), inputs.end());
    const qsizetype from = qsizetype(int64_t(inputs.size()) * index / count);
    const qsizetype to = qsizetype(int64_t(inputs.size()) * (index + 1) / count);
    return inputs.mid(from, to - from);
}

// With --in-place-numbered, an input named like another input's numbered
// output ("photo[2].jpg" beside "photo.jpg") is an earlier run's result.
QStringList withoutNumberedOutputs(const Batch& b, const QStringList& inputs)
{
    std::set<QString> sources;
    for (const QString& input : inputs)
        sources.insert(ChangeFileExt(input, outputExtension(b, input)));
    QStringList kept;
    static const QRegularExpression numbered(QStringLiteral("^(.*)\\[\\d+\\](\\.[^./]*)?$"));
    for (const QString& input : inputs) {
        const QRegularExpressionMatch m = numbered.match(input);
        if (m.hasMatch()) {
            const QString source = m.captured(1) + m.captured(2);
            if (sources.count(ChangeFileExt(source, outputExtension(b, input))) && source != input)
                continue;
        }
        kept << input;
    }
    return kept;
}

// Two inputs that would be written to one output: refused before anything
// is written.
void checkNoCollisions(const Batch& b, const QStringList& inputs)
{
    std::map<QString, QString> byTarget;
    for (const QString& input : inputs) {
        const QString target = QFileInfo(targetOf(b, input)).absoluteFilePath();
        const auto [it, fresh] = byTarget.emplace(target, input);
        if (!fresh && QFileInfo(it->second).absoluteFilePath() != QFileInfo(input).absoluteFilePath())
            throw UsageError(QCoreApplication::translate("mervane-convert", "%1 and %2 would both be written to %3 (--base keeps their folders apart)")
                                 .arg(it->second, input, target));
    }
}

} // namespace

// Qt's own notes about the session (runtime folders and the like) are not
// the user's business on the command line; real failures are reported by us.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "mervane-convert: %s\n", qPrintable(message));
}

// Text is drawn through Qt's GUI application (its font database), whose
// start costs some 30 ms, a tenth of converting a photograph: it is started
// only when the work may draw text: a title or a text watermark, a
// metafile or PostScript picture to read (they can hold text), or a
// metafile to write. Anything else starts the plain application.
bool mayDrawText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--text") || arg == QLatin1String("--text-watermark") ||
            arg.compare(QLatin1String("emf"), Qt::CaseInsensitive) == 0)
            return true;
        const QString ext = ExtractFileExt(arg).mid(1);
        if (ext.compare(QLatin1String("emf"), Qt::CaseInsensitive) == 0)
            return true;
        if (const PictureFormat* format = FindPictureFormat(ext))
            if (format->load == LoadMetafile || format->load == LoadEps)
                return true;
    }
    return false;
}

int main(int argc, char** argv)
{
    StopCleanlyOnSignals();
    qInstallMessageHandler(quietQt);
    std::unique_ptr<QCoreApplication> app;
    if (mayDrawText(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    InstallTranslations();
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        Batch batch;
        OperationParser operations;
        QStringList files, lists;
        QString reportName;
        bool batchMode = false, nul = false, optionsEnded = false;
        bool stripSeen = false, keepGpsSeen = false;
        int shardIndex = 0, shardCount = 0;
        // Every option is known before anything is read: an unknown one is
        // a usage error, never a file name.
        for (int i = 0; i < args.size() && args[i] != QLatin1String("--"); ++i) {
            if (!args[i].startsWith(QLatin1Char('-')) || args[i].size() == 1)
                continue;
            const ToolOption* option = FindToolOption(args[i]);
            if (!option)
                throw UsageError(QCoreApplication::translate("mervane-convert", "unknown option %1 (--help lists them; put -- before a file name that "
                                                "starts with -)").arg(args[i]));
            if (option->value)
                ++i;
        }
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a.size() == 1) {
                files << a;
                continue;
            }
            if (a == QLatin1String("--")) {
                optionsEnded = true;
                continue;
            }
            const ToolOption* option = FindToolOption(a);
            if (!option)
                throw UsageError(QCoreApplication::translate("mervane-convert", "unknown option %1").arg(a));
            auto value = [&] {
                if (i + 1 >= args.size())
                    throw UsageError(QCoreApplication::translate("mervane-convert", "%1 needs a value").arg(a));
                return args[++i];
            };
            const QLatin1String name(option->name);
            if (option->section == ToolOption::Operation || option->section == ToolOption::Setting) {
                if (!operations.Parse(args, i))
                    throw UsageError(QCoreApplication::translate("mervane-convert", "unknown option %1").arg(a));
            } else if (name == QLatin1String("--help")) {
                printUsage(stdout);
                return kAllDone;
            } else if (name == QLatin1String("--version")) {
                std::printf("mervane-convert %s\n", MERVANE_VERSION);
                return kAllDone;
            } else if (name == QLatin1String("-o")) {
                batch.outDir = value();
                batchMode = true;
            } else if (name == QLatin1String("--in-place-numbered")) {
                batch.inPlace = true;
                batchMode = true;
            } else if (name == QLatin1String("--overwrite")) {
                batch.overwrite = true;
            } else if (name == QLatin1String("--base")) {
                batch.base = value();
            } else if (name == QLatin1String("--skip-existing")) {
                batch.skipExisting = true;
            } else if (name == QLatin1String("--allow-damaged")) {
                batch.allowDamaged = true;
            } else if (name == QLatin1String("--files-from")) {
                lists << value();
                batchMode = true;
            } else if (name == QLatin1String("-0")) {
                nul = true;
            } else if (name == QLatin1String("--report")) {
                reportName = value();
            } else if (name == QLatin1String("--shard")) {
                const QString text = value();
                const QStringList parts = text.split(QLatin1Char('/'));
                bool ok = parts.size() == 2;
                if (ok)
                    shardIndex = parts[0].toInt(&ok);
                if (ok)
                    shardCount = parts[1].toInt(&ok);
                if (!ok || shardCount < 1 || shardIndex < 0 || shardIndex >= shardCount)
                    throw UsageError(QCoreApplication::translate("mervane-convert", "--shard needs I/N with 0 <= I < N, not \"%1\"").arg(text));
            } else if (name == QLatin1String("--format")) {
                batch.format = value().toLower();
                if (!MainWritableExtensions().contains(QLatin1Char('.') + batch.format))
                    throw UsageError(QCoreApplication::translate("mervane-convert", "--format needs one of %1").arg(formatNames().join(QStringLiteral(", "))));
            } else if (name == QLatin1String("--max-size")) {
                const QString text = value();
                batch.maxBytes = ParseFileSize(text);
                if (!batch.maxBytes)
                    throw UsageError(QCoreApplication::translate("mervane-convert", "--max-size needs a size such as 500k or 2M, not \"%1\"").arg(text));
            } else if (name == QLatin1String("--quality")) {
                batch.save.quality = WholeNumberOf(*option, value());
                batch.qualityGiven = true;
            } else if (name == QLatin1String("--strip")) {
                stripSeen = true;
            } else if (name == QLatin1String("--keep-gps")) {
                keepGpsSeen = true;
            } else if (name == QLatin1String("-j")) {
                batch.jobs = WholeNumberOf(*option, value());
            }
        }
        batch.onlyTurns = operations.OnlyQuarterTurns();
        batch.quarterTurns = operations.QuarterTurns();
        batch.leadingResize = operations.LeadingResize();
        batch.operations = operations.Finish();
        if (stripSeen && keepGpsSeen)
            throw UsageError(QCoreApplication::translate("mervane-convert", "--strip and --keep-gps contradict each other"));
        batch.save.metadata = stripSeen     ? MetadataPolicy::Strip
                              : keepGpsSeen ? MetadataPolicy::KeepLocation
                                            : MetadataPolicy::Keep;
        for (const QString& list : lists)
            files << readFileList(list, nul);
        if (nul && lists.isEmpty())
            throw UsageError(QCoreApplication::translate("mervane-convert", "-0 is for --files-from"));
        if (!batch.base.isEmpty() && batch.outDir.isEmpty())
            throw UsageError(QCoreApplication::translate("mervane-convert", "--base needs -o"));
        if (batchMode) {
            if (batch.inPlace == !batch.outDir.isEmpty())
                throw UsageError(QCoreApplication::translate("mervane-convert", "give either -o OUTDIR or --in-place-numbered"));
            if (batch.inPlace)
                files = withoutNumberedOutputs(batch, files);
            else
                checkNoCollisions(batch, files);
            if (shardCount > 0)
                files = shardOf(files, shardIndex, shardCount);
            if (files.isEmpty() && shardCount == 0 && lists.isEmpty()) {
                printUsage(stderr);
                return kUsage;
            }
            return runBatch(batch, files, reportName);
        }
        if (files.size() != 2 || shardCount > 0 || !reportName.isEmpty() || batch.skipExisting) {
            printUsage(stderr);
            return kUsage;
        }
        // Refused before any work is done.
        if (!CanWritePicture(files[1]))
            throw UsageError(UnwritableTypeMessage(files[1]));
        checkQualityApplies(batch, files[1]);
        try {
            if (!turnLosslessly(batch, files[0], files[1], Naming::Replace).isEmpty())
                return kAllDone;
            TPicture picture;
            bool damaged = false;
            const SaveOptions save =
                fitted(batch, picture.Bitmap(), files[1], saveOptionsFor(batch, loadAndApply(batch, picture, files[0], damaged)));
            WritePictureFile(picture.Bitmap(), files[1], save);
            if (damaged) {
                std::fprintf(stderr, "mervane-convert: %s: %s\n", qPrintable(files[0]),
                             qPrintable(QCoreApplication::translate("mervane-convert", "The file is damaged or truncated; what could be read was written")));
                return kBadInputs;
            }
        } catch (const OutputError& e) {
            std::fprintf(stderr, "mervane-convert: %s\n", e.what());
            return isEnvironmentError(e.Error()) ? kEnvironment : kBadInputs;
        } catch (const UsageError&) {
            throw;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "mervane-convert: %s: %s\n", qPrintable(files[0]), e.what());
            return kBadInputs;
        }
    } catch (const std::exception& e) {
        // Anything before the pictures: the command line.
        std::fprintf(stderr, "mervane-convert: %s\n", e.what());
        return kUsage;
    }
    return kAllDone;
}
