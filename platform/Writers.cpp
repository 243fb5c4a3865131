// SPDX-License-Identifier: MIT
#include "platform/Writers.h"

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/ColourProfile.h"
#include "platform/FileNames.h"
#include "platform/PictureFormats.h"
#include "platform/SaveNames.h"
#include "platform/Types.h"
#include "platform/codecs/OutputFile.h"

namespace {

// The writers are compared in the descriptors' order; the first equal
// extension decides.
const FormatDescriptor* writerFor(const QString& fileName)
{
    // Extensions are compared in lower case, and a name without one is treated as JPEG, the same
    // fallback NumberedFileName uses.
    QString ext = ExtractFileExt(fileName).toLower();
    if (ext.isEmpty())
        ext = QStringLiteral(".jpg");
    for (const FormatDescriptor& f : FormatDescriptors())
        if (f.SaveExtensions().contains(ext))
            return &f;
    return nullptr;
}

const FormatDescriptor& checkedWriterFor(const QString& fileName)
{
    // The callers that write or count do this before creating their OutputFile, so an unwritable
    // type throws before any output is set up.
    const FormatDescriptor* writer = writerFor(fileName);
    if (!writer)
        throw Exception(UnwritableTypeMessage(fileName));
    return *writer;
}

// Files that cannot carry a profile get sRGB pixels, so a wide-gamut photo
// keeps its colours; a profile LittleCMS cannot use leaves them as they are.
void writeWith(const FormatDescriptor& writer, const TBitmap& bitmap, OutputFile& out, const SaveOptions& options)
{
    // writePhoto receives the options, with the quality, metadata and profile in them. The plain
    // write below gets pixels alone, which is why the conversion is needed only on that path.
    if (writer.writePhoto) {
        writer.writePhoto(bitmap, out, options);
        return;
    }
    if (IsSrgbProfile(options.photo.icc)) {
        writer.write(bitmap, out);
        return;
    }
    // The caller's bitmap is const, so the conversion works on a copy; the sRGB case above avoids
    // that cost.
    TBitmap srgb(bitmap);
    ConvertToSrgb(srgb, options.photo.icc);
    writer.write(srgb, out);
}

} // namespace

bool CanWritePicture(const QString& fileName) { return writerFor(fileName) != nullptr; }

bool WriterTakesQuality(const QString& fileName)
{
    const FormatDescriptor* writer = writerFor(fileName);
    return writer && writer->takesQuality;
}

QString UnwritableTypeMessage(const QString& fileName)
{
    QStringList types;
    for (const FormatDescriptor& f : FormatDescriptors())
        if (f.Writable())
            types << QStringLiteral("%1 (%2)").arg(QLatin1String(f.name), f.SaveExtensions().join(QLatin1String(", ")));
    // takeLast also removes the entry, so the join below lists only the others. It needs at least
    // one writable descriptor.
    const QString last = types.takeLast();
    // The three texts are passed in a single arg() call, so a "%2" inside the file name is not
    // taken for a placeholder.
    return QCoreApplication::translate("Writers", "Cannot save a picture as \"%1\". The types that can be written are %2 and %3.")
        .arg(ExtractFileName(fileName), types.join(QLatin1String(", ")), last);
}

void WritePictureFile(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options)
{
    const FormatDescriptor& writer = checkedWriterFor(fileName);
    OutputFile out(fileName);
    // An exception from the encoder leaves before Commit is reached.
    writeWith(writer, bitmap, out, options);
    out.Commit();
}

bool WritePictureFileNew(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options)
{
    const FormatDescriptor& writer = checkedWriterFor(fileName);
    OutputFile out(fileName, OutputFile::Mode::CreateNew);
    writeWith(writer, bitmap, out, options);
    return out.CommitNew(fileName);
}

std::uint64_t EncodedPictureSize(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options)
{
    const FormatDescriptor& writer = checkedWriterFor(fileName);
    // The same writer runs as for a real save, so each call costs a whole encode; nothing is
    // committed.
    OutputFile out(fileName, OutputFile::Mode::Count);
    writeWith(writer, bitmap, out, options);
    return out.Size();
}

QString WritePictureFileUnique(const TBitmap& bitmap, const QString& sourceName, const SaveOptions& options,
                               NumberedNames names)
{
    const bool anyType = names == NumberedNames::AnyWritableType;
    const QString first = NumberedFileName(sourceName, 0, anyType);
    // All candidates share one extension, so the writer chosen for the first one suits them all.
    const FormatDescriptor& writer = checkedWriterFor(first);
    OutputFile out(first, OutputFile::Mode::CreateNew);
    writeWith(writer, bitmap, out, options);
    // The picture is encoded once, and only the commit is repeated: a.jpg, then a[1].jpg,
    // a[2].jpg. CommitNew itself decides whether a name can be had, with no separate existence
    // check that another process could outrun. The loop has no upper bound and ends on success or
    // an exception.
    for (int n = 0;; ++n) {
        const QString candidate = n ? NumberedFileName(sourceName, n, anyType) : first;
        if (out.CommitNew(candidate))
            return candidate;
    }
}
