// mervane-convert: applies the program's own picture routines from the
// command line, to one picture or to many at once.
//
//   mervane-convert [operations...] INPUT OUTPUT
//   mervane-convert [operations...] (-o OUTDIR | --in-place-numbered) INPUT...
//
// Inputs are read through the same registry and conversion as "New image";
// the operations run in the order given; outputs are written by extension.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <QDir>
#include <QGuiApplication>

#include <unistd.h>

#include "LosslessTurn.h"
#include "Operations.h"
#include "ResizedLoad.h"
#include "complib/bitmapstuff.h"
#include "platform/FileNames.h"
#include "platform/Metafile.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/EpsReader.h"
#include "platform/Parallel.h"
#include "platform/SaveNames.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/Writers.h"

namespace {

// The output formats by their usual extension, without the dot.
QStringList formatNames()
{
    QStringList names;
    for (const QString& ext : MainWritableExtensions())
        names << ext.mid(1);
    return names;
}

void printUsage(FILE* to)
{
    std::fprintf(to,
                 "usage: mervane-convert [operations...] INPUT OUTPUT\n"
                 "       mervane-convert [operations...] (-o OUTDIR | --in-place-numbered) INPUT...\n"
                 "       mervane-convert --help | --version\n\n"
                 "Reads each INPUT (any picture the program opens), applies the operations in the\n"
                 "order given and writes the result by its extension (.bmp; .jpg .jpeg .jpe .jfif;\n"
                 ".png; .gif; .emf; .webp; .avif; none: JPEG).\n\n"
                 "output:\n"
                 "  --quality N           1-100, for JPEG, WebP and AVIF output (default 80;\n"
                 "                        WebP palette pictures are always lossless)\n\n"
                 "many pictures:\n"
                 "  -o OUTDIR             write OUTDIR/name.ext; an existing file is an error\n"
                 "  --overwrite           with -o: replace existing files\n"
                 "  --in-place-numbered   write beside each input under the next free numbered\n"
                 "                        name (photo[1].jpg, photo[2].jpg, ...), never replacing\n"
                 "  --format %s\n"
                 "                        output format (default: the input's own when writable,\n"
                 "                        else jpg)\n"
                 "  -j N                  pictures converted at once (default: the number of cores)\n\n"
                 "photos:\n"
                 "  --strip               write no EXIF, XMP, IPTC or comment (the colour\n"
                 "                        profile is still kept)\n"
                 "  --keep-gps            keep the location in the EXIF and XMP metadata\n"
                 "                        (removed by default)\n"
                 "  A JPEG output keeps the input's EXIF, XMP and IPTC metadata without the\n"
                 "  location, and JPEG, PNG, WebP and AVIF outputs keep its colour profile;\n"
                 "  other outputs get their colours converted to sRGB.\n\n"
                 "operations:\n%s",
                 qPrintable(formatNames().join(QLatin1Char('|'))), qPrintable(OperationsHelp()));
}

// Loads a picture as "New image" does: a non-bitmap graphic is converted.
// Returns the file's profile and metadata, which the operations leave alone.
PhotoInfo loadPicture(TPicture& picture, const QString& file)
{
    picture.LoadFromFile(file);
    const PhotoInfo photo = picture.Graphic() ? picture.Graphic()->Photo() : PhotoInfo();
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic(), true));
    return photo;
}

struct Batch {
    std::vector<Operation> operations;
    QString outDir;
    bool inPlace = false;
    bool overwrite = false;
    QString format; // without the dot, or empty
    int jobs = 0;
    SaveOptions save; // the policy and quality; the photo is each input's own
    bool qualityGiven = false;
    // The operations are quarter turns only, adding up to this many
    // clockwise: a JPEG written as JPEG is turned without decoding.
    bool onlyTurns = false;
    int quarterTurns = 0;
    // A resize to this maximum dimension comes first (0: none).
    int leadingResize = 0;
};

// Loads `input` and applies the operations; returns the photo it came with.
// A leading resize of a JPEG is done as the file is decoded.
PhotoInfo loadAndApply(const Batch& b, TPicture& picture, const QString& input)
{
    auto op = b.operations.begin();
    PhotoInfo photo;
    if (b.leadingResize > 0 && LoadResizedJpeg(picture, input, b.leadingResize, photo))
        ++op;
    else
        photo = loadPicture(picture, input);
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
        throw Exception(QStringLiteral("--quality does not apply to %1 output").arg(ExtractFileExt(output).mid(1)));
}

// Writes `input` turned losslessly to target (replacing it) or, with
// numbered, beside it under the first free numbered name of target. Returns
// the name written, or an empty name, having written nothing, when the
// picture has to be decoded instead.
QString turnLosslessly(const Batch& b, const QString& input, const QString& target, bool numbered)
{
    if (!b.onlyTurns || b.qualityGiven || !WritesJpeg(target))
        return {};
    QString written;
    TurnJpegLosslessly(input, b.quarterTurns, b.save.metadata, [&](const unsigned char* data, std::size_t size) {
        if (!numbered) {
            OutputFile out(target);
            out.Write(data, size);
            out.Commit();
            written = target;
            return;
        }
        OutputFile out(NumberedFileName(target, 0), OutputFile::Mode::CreateNew);
        out.Write(data, size);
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

// Converts one input; returns the name written, throws on failure.
QString convertOne(const Batch& b, const QString& input)
{
    const QString ext = outputExtension(b, input);
    checkQualityApplies(b, ext);
    TPicture picture;
    if (b.inPlace) {
        const QString source = ChangeFileExt(input, ext);
        const QString turned = turnLosslessly(b, input, source, true);
        if (!turned.isEmpty())
            return turned;
        const SaveOptions save = saveOptionsFor(b, loadAndApply(b, picture, input));
        return WritePictureFileUnique(picture.Bitmap(), source, save, NumberedNames::AnyWritableType);
    }
    const QString target = IncludeTrailingPathDelimiter(b.outDir) + ExtractFileBase(input) + ext;
    if (!b.overwrite && QFileInfo::exists(target))
        throw Exception(QStringLiteral("%1 exists already (use --overwrite to replace it)").arg(target));
    if (!turnLosslessly(b, input, target, false).isEmpty())
        return target;
    const SaveOptions save = saveOptionsFor(b, loadAndApply(b, picture, input));
    WritePictureFile(picture.Bitmap(), target, save);
    return target;
}

int runBatch(const Batch& b, const QStringList& inputs)
{
    if (!b.outDir.isEmpty() && !QDir().mkpath(b.outDir))
        throw Exception(QStringLiteral("Cannot create the folder %1").arg(b.outDir));
    const bool terminal = isatty(STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::mutex output;
    int done = 0;
    const int jobs = std::max(1, std::min<int>(b.jobs > 0 ? b.jobs : AvailableCores(),
                                               int(inputs.size())));
    // Every picture's operations split their rows among the cores its job
    // has: jobs times bands stays at the number of cores.
    CoreShare cores(jobs);
    auto worker = [&] {
        const CoreShare::Member member(cores);
        for (int i = next++; i < inputs.size(); i = next++) {
            QString error;
            try {
                convertOne(b, inputs[i]);
            } catch (const std::bad_alloc&) {
                error = QStringLiteral("Out of memory");
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            const std::lock_guard<std::mutex> lock(output);
            ++done;
            if (!error.isEmpty()) {
                ++failures;
                std::fprintf(stderr, "%smervane-convert: %s: %s\n", terminal ? "\r\033[K" : "", qPrintable(inputs[i]),
                             qPrintable(error));
            }
            if (terminal) {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::fprintf(stderr, "\r\033[K%d of %lld  %s  %.1f s", done, static_cast<long long>(inputs.size()),
                             qPrintable(ExtractFileName(inputs[i])), seconds);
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
    return failures == 0 ? 0 : 1;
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
    qInstallMessageHandler(quietQt);
    std::unique_ptr<QCoreApplication> app;
    if (mayDrawText(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        Batch batch;
        OperationParser operations;
        QStringList files;
        bool batchMode = false;
        bool stripSeen = false, keepGpsSeen = false;
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            auto value = [&] {
                if (i + 1 >= args.size())
                    throw Exception(QStringLiteral("%1 needs a value").arg(a));
                return args[++i];
            };
            if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                printUsage(stdout);
                return 0;
            } else if (a == QLatin1String("--version")) {
                std::printf("mervane-convert %s\n", MERVANE_VERSION);
                return 0;
            } else if (a == QLatin1String("-o")) {
                batch.outDir = value();
                batchMode = true;
            } else if (a == QLatin1String("--in-place-numbered")) {
                batch.inPlace = true;
                batchMode = true;
            } else if (a == QLatin1String("--overwrite")) {
                batch.overwrite = true;
            } else if (a == QLatin1String("--format")) {
                batch.format = value().toLower();
                if (!MainWritableExtensions().contains(QLatin1Char('.') + batch.format))
                    throw Exception(QStringLiteral("--format needs one of %1").arg(formatNames().join(QStringLiteral(", "))));
            } else if (a == QLatin1String("--quality")) {
                bool ok = false;
                batch.save.quality = value().toInt(&ok);
                batch.qualityGiven = true;
                if (!ok || batch.save.quality < 1 || batch.save.quality > 100)
                    throw Exception("--quality needs a number from 1 to 100");
            } else if (a == QLatin1String("--strip")) {
                stripSeen = true;
            } else if (a == QLatin1String("--keep-gps")) {
                keepGpsSeen = true;
            } else if (a == QLatin1String("-j")) {
                bool ok = false;
                batch.jobs = value().toInt(&ok);
                if (!ok || batch.jobs < 1)
                    throw Exception("-j needs a number of at least 1");
            } else if (!operations.Parse(args, i)) {
                files << a;
            }
        }
        batch.onlyTurns = operations.OnlyQuarterTurns();
        batch.quarterTurns = operations.QuarterTurns();
        batch.leadingResize = operations.LeadingResize();
        batch.operations = operations.Finish();
        if (stripSeen && keepGpsSeen)
            throw Exception("--strip and --keep-gps contradict each other");
        batch.save.metadata = stripSeen     ? MetadataPolicy::Strip
                              : keepGpsSeen ? MetadataPolicy::KeepLocation
                                            : MetadataPolicy::Keep;
        if (batchMode) {
            if (files.isEmpty() || (batch.inPlace && !batch.outDir.isEmpty())) {
                printUsage(stderr);
                return 2;
            }
            return runBatch(batch, files);
        }
        if (files.size() != 2) {
            printUsage(stderr);
            return 2;
        }
        // Refused before any work is done.
        if (!CanWritePicture(files[1]))
            throw Exception(UnwritableTypeMessage(files[1]));
        checkQualityApplies(batch, files[1]);
        if (!turnLosslessly(batch, files[0], files[1], false).isEmpty())
            return 0;
        TPicture picture;
        const SaveOptions save = saveOptionsFor(batch, loadAndApply(batch, picture, files[0]));
        WritePictureFile(picture.Bitmap(), files[1], save);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mervane-convert: %s\n", e.what());
        return 1;
    }
    return 0;
}
