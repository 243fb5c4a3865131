#include "Writers.h"

#include "../Bitmap.h"
#include "../FileNames.h"
#include "../SaveNames.h"
#include "OutputFile.h"
#include "WriterFormats.h"

namespace {

using WriterFunction = void (*)(const TBitmap&, OutputFile&);

struct PictureWriter {
    const char* extension; // lower case, with the dot
    WriterFunction write;
};

// Compared in this order; the first equal extension decides.
const PictureWriter kWriters[] = {
    {".bmp", WriteBmp}, {".jpg", WriteJpeg}, {".png", WritePng}, {".gif", WriteGif}, {".emf", WriteEmf},
};

WriterFunction writerFor(const QString& fileName)
{
    QString ext = ExtractFileExt(fileName).toLower();
    if (ext.isEmpty())
        ext = QStringLiteral(".jpg");
    for (const PictureWriter& w : kWriters)
        if (ext == QLatin1String(w.extension))
            return w.write;
    return nullptr;
}

} // namespace

bool WritePictureFile(const TBitmap& bitmap, const QString& fileName)
{
    const WriterFunction write = writerFor(fileName);
    if (!write)
        return false;
    OutputFile out(fileName);
    write(bitmap, out);
    out.Commit();
    return true;
}

QString WritePictureFileUnique(const TBitmap& bitmap, const QString& sourceName)
{
    const QString first = NumberedFileName(sourceName, 0);
    const WriterFunction write = writerFor(first);
    if (!write)
        return QString();
    OutputFile out(first, OutputFile::Mode::CreateNew);
    write(bitmap, out);
    for (int n = 0;; ++n) {
        const QString candidate = n ? NumberedFileName(sourceName, n) : first;
        if (out.CommitNew(candidate))
            return candidate;
    }
}
