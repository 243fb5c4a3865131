#include "platform/codecs/Writers.h"

#include "platform/Bitmap.h"
#include "platform/FileNames.h"
#include "platform/SaveNames.h"
#include "platform/Types.h"
#include "platform/codecs/AvifWriter.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/WebpWriter.h"
#include "platform/codecs/WriterFormats.h"

namespace {

using WriterFunction = void (*)(const TBitmap&, OutputFile&);
using OptionsWriterFunction = void (*)(const TBitmap&, OutputFile&, const WriteOptions&);

struct PictureWriter {
    const char* type;       // the name users know the format by
    const char* extensions; // lower case, with the dot, separated by blanks
    WriterFunction write;
    // Set in place of write by the writers that take a quality and a profile.
    OptionsWriterFunction writeWithOptions = nullptr;
    // Whether the quick save keeps a source of this type in its own type;
    // otherwise it writes JPEG.
    bool quickSave = true;
};

// Compared in this order; the first equal extension decides.
const PictureWriter kWriters[] = {
    {"BMP", ".bmp", WriteBmp},
    {"JPEG", ".jpg .jpeg .jpe .jfif", WriteJpeg},
    {"PNG", ".png", WritePng},
    {"GIF", ".gif", WriteGif},
    {"EMF", ".emf", WriteEmf},
    {"WebP", ".webp", nullptr, WriteWebp, false},
    {"AVIF", ".avif", nullptr, WriteAvif, false},
};

const PictureWriter* writerFor(const QString& fileName)
{
    QString ext = ExtractFileExt(fileName).toLower();
    if (ext.isEmpty())
        ext = QStringLiteral(".jpg");
    for (const PictureWriter& w : kWriters)
        if (QString::fromLatin1(w.extensions).split(QLatin1Char(' ')).contains(ext))
            return &w;
    return nullptr;
}

const PictureWriter& checkedWriterFor(const QString& fileName)
{
    const PictureWriter* writer = writerFor(fileName);
    if (!writer)
        throw Exception(UnwritableTypeMessage(fileName));
    return *writer;
}

void writeWith(const PictureWriter& writer, const TBitmap& bitmap, OutputFile& out, const WriteOptions& options)
{
    if (writer.writeWithOptions)
        writer.writeWithOptions(bitmap, out, options);
    else
        writer.write(bitmap, out);
}

} // namespace

QStringList WritableExtensions()
{
    QStringList all;
    for (const PictureWriter& w : kWriters)
        all << QString::fromLatin1(w.extensions).split(QLatin1Char(' '));
    return all;
}

QStringList MainWritableExtensions()
{
    QStringList main;
    for (const PictureWriter& w : kWriters)
        main << QString::fromLatin1(w.extensions).section(QLatin1Char(' '), 0, 0);
    return main;
}

QStringList QuickSaveExtensions()
{
    QStringList quick;
    for (const PictureWriter& w : kWriters)
        if (w.quickSave)
            quick << QString::fromLatin1(w.extensions).section(QLatin1Char(' '), 0, 0);
    return quick;
}

bool CanWritePicture(const QString& fileName) { return writerFor(fileName) != nullptr; }

bool WriterTakesQuality(const QString& fileName)
{
    const PictureWriter* writer = writerFor(fileName);
    return writer && writer->writeWithOptions;
}

QString UnwritableTypeMessage(const QString& fileName)
{
    QStringList types;
    for (const PictureWriter& w : kWriters)
        types << QStringLiteral("%1 (%2)").arg(QLatin1String(w.type),
                                               QString::fromLatin1(w.extensions).replace(QLatin1Char(' '), QLatin1String(", ")));
    const QString last = types.takeLast();
    return QStringLiteral("Cannot save a picture as \"%1\". The types that can be written are %2 and %3.")
        .arg(ExtractFileName(fileName), types.join(QLatin1String(", ")), last);
}

void WritePictureFile(const TBitmap& bitmap, const QString& fileName, const WriteOptions& options)
{
    const PictureWriter& writer = checkedWriterFor(fileName);
    OutputFile out(fileName);
    writeWith(writer, bitmap, out, options);
    out.Commit();
}

QString WritePictureFileUnique(const TBitmap& bitmap, const QString& sourceName, const WriteOptions& options,
                               NumberedNames names)
{
    const bool anyType = names == NumberedNames::AnyWritableType;
    const QString first = NumberedFileName(sourceName, 0, anyType);
    const PictureWriter& writer = checkedWriterFor(first);
    OutputFile out(first, OutputFile::Mode::CreateNew);
    writeWith(writer, bitmap, out, options);
    for (int n = 0;; ++n) {
        const QString candidate = n ? NumberedFileName(sourceName, n, anyType) : first;
        if (out.CommitNew(candidate))
            return candidate;
    }
}
