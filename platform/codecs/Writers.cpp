#include "platform/codecs/Writers.h"

#include "platform/Bitmap.h"
#include "platform/ColourProfile.h"
#include "platform/FileNames.h"
#include "platform/SaveNames.h"
#include "platform/Types.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/WriterFormats.h"

namespace {

using WriterFunction = void (*)(const TBitmap&, OutputFile&);

struct PictureWriter {
    const char* type;       // the name users know the format by
    const char* extensions; // lower case, with the dot, separated by blanks
    WriterFunction write;
};

// Compared in this order; the first equal extension decides.
const PictureWriter kWriters[] = {
    {"BMP", ".bmp", WriteBmp},
    {"JPEG", ".jpg .jpeg .jpe .jfif", WriteJpeg},
    {"PNG", ".png", WritePng},
    {"GIF", ".gif", WriteGif},
    {"EMF", ".emf", WriteEmf},
};

WriterFunction writerFor(const QString& fileName)
{
    QString ext = ExtractFileExt(fileName).toLower();
    if (ext.isEmpty())
        ext = QStringLiteral(".jpg");
    for (const PictureWriter& w : kWriters)
        if (QString::fromLatin1(w.extensions).split(QLatin1Char(' ')).contains(ext))
            return w.write;
    return nullptr;
}

WriterFunction checkedWriterFor(const QString& fileName)
{
    const WriterFunction write = writerFor(fileName);
    if (!write)
        throw Exception(UnwritableTypeMessage(fileName));
    return write;
}

// The writers whose files carry a colour profile (and, for JPEG, metadata).
using PhotoWriterFunction = void (*)(const TBitmap&, OutputFile&, const SaveOptions&);

PhotoWriterFunction photoWriterFor(WriterFunction write)
{
    if (write == WriteJpeg)
        return WriteJpegPhoto;
    if (write == WritePng)
        return WritePngPhoto;
    return nullptr;
}

// Files that cannot carry a profile get sRGB pixels, so a wide-gamut photo
// keeps its colours; a profile LittleCMS cannot use leaves them as they are.
void writeWith(WriterFunction write, const TBitmap& bitmap, OutputFile& out, const SaveOptions& options)
{
    if (const PhotoWriterFunction photoWrite = photoWriterFor(write)) {
        photoWrite(bitmap, out, options);
        return;
    }
    if (IsSrgbProfile(options.photo.icc)) {
        write(bitmap, out);
        return;
    }
    TBitmap srgb(bitmap);
    ConvertToSrgb(srgb, options.photo.icc);
    write(srgb, out);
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

bool CanWritePicture(const QString& fileName) { return writerFor(fileName) != nullptr; }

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
    const WriterFunction write = checkedWriterFor(fileName);
    OutputFile out(fileName);
    writeWith(write, bitmap, out, options);
    out.Commit();
}

QString WritePictureFileUnique(const TBitmap& bitmap, const QString& sourceName, const SaveOptions& options)
{
    const QString first = NumberedFileName(sourceName, 0);
    const WriterFunction write = checkedWriterFor(first);
    OutputFile out(first, OutputFile::Mode::CreateNew);
    writeWith(write, bitmap, out, options);
    for (int n = 0;; ++n) {
        const QString candidate = n ? NumberedFileName(sourceName, n) : first;
        if (out.CommitNew(candidate))
            return candidate;
    }
}
