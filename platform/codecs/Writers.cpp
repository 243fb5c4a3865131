#include "platform/codecs/Writers.h"

#include "platform/Bitmap.h"
#include "platform/ColourProfile.h"
#include "platform/FileNames.h"
#include "platform/SaveNames.h"
#include "platform/Types.h"
#include "platform/codecs/AvifWriter.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/WebpWriter.h"
#include "platform/codecs/WriterFormats.h"

namespace {

using WriterFunction = void (*)(const TBitmap&, OutputFile&);
using OptionsWriterFunction = void (*)(const TBitmap&, OutputFile&, const SaveOptions&);

struct PictureWriter {
    const char* type;       // the name users know the format by
    const char* extensions; // lower case, with the dot, separated by blanks
    // The writers of files that cannot hold a colour profile: they get the
    // pixels brought into sRGB.
    WriterFunction write;
    // Set in place of write by the writers that embed the photo's profile
    // (and take its metadata or a quality).
    OptionsWriterFunction writeWithOptions = nullptr;
    // Whether --quality means something to it.
    bool takesQuality = false;
    // Whether the quick save keeps a source of this type in its own type;
    // otherwise it writes JPEG.
    bool quickSave = true;
};

// Compared in this order; the first equal extension decides.
const PictureWriter kWriters[] = {
    {"BMP", ".bmp", WriteBmp},
    {"JPEG", ".jpg .jpeg .jpe .jfif", nullptr, WriteJpegPhoto, true},
    {"PNG", ".png", nullptr, WritePngPhoto},
    {"GIF", ".gif", WriteGif},
    {"EMF", ".emf", WriteEmf},
    {"WebP", ".webp", nullptr, WriteWebp, true, false},
    {"AVIF", ".avif", nullptr, WriteAvif, true, false},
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

// Files that cannot carry a profile get sRGB pixels, so a wide-gamut photo
// keeps its colours; a profile LittleCMS cannot use leaves them as they are.
void writeWith(const PictureWriter& writer, const TBitmap& bitmap, OutputFile& out, const SaveOptions& options)
{
    if (writer.writeWithOptions) {
        writer.writeWithOptions(bitmap, out, options);
        return;
    }
    if (IsSrgbProfile(options.photo.icc)) {
        writer.write(bitmap, out);
        return;
    }
    TBitmap srgb(bitmap);
    ConvertToSrgb(srgb, options.photo.icc);
    writer.write(srgb, out);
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
    return writer && writer->takesQuality;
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

void WritePictureFile(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options)
{
    const PictureWriter& writer = checkedWriterFor(fileName);
    OutputFile out(fileName);
    writeWith(writer, bitmap, out, options);
    out.Commit();
}

bool WritePictureFileNew(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options)
{
    const PictureWriter& writer = checkedWriterFor(fileName);
    OutputFile out(fileName, OutputFile::Mode::CreateNew);
    writeWith(writer, bitmap, out, options);
    return out.CommitNew(fileName);
}

QString WritePictureFileUnique(const TBitmap& bitmap, const QString& sourceName, const SaveOptions& options,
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
