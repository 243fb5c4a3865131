#include "LosslessTurn.h"

#include <memory>

#include <turbojpeg.h>

#include "platform/FileNames.h"
#include "platform/PictureFormats.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/PhotoReading.h"
#include "platform/codecs/WriterFormats.h"

namespace {

// The turned file as TurboJPEG made it (no marker of the source copied),
// with the segments a saved photo carries put in after its JFIF header:
// the same EXIF, XMP, IPTC and profile, kept by the same rules, as the
// encoding path writes.
QByteArray withPhotoSegments(const unsigned char* turned, std::size_t size, const std::vector<JpegSegment>& segments)
{
    std::size_t at = 2; // after SOI
    if (size >= 6 && turned[2] == 0xFF && turned[3] == 0xE0)
        at += 2 + (std::size_t(turned[4]) << 8 | turned[5]);
    if (at > size)
        at = 2;
    QByteArray file(reinterpret_cast<const char*>(turned), qsizetype(at));
    for (const JpegSegment& s : segments) {
        const std::size_t length = std::size_t(s.body.size()) + 2;
        file += char(0xFF);
        file += char(s.marker);
        file += char(length >> 8);
        file += char(length & 0xFF);
        file += s.body;
    }
    file.append(reinterpret_cast<const char*>(turned) + at, qsizetype(size - at));
    return file;
}

struct HandleCloser {
    void operator()(void* h) const { tjDestroy(h); }
};
struct BufferFree {
    void operator()(unsigned char* b) const { tjFree(b); }
};

TJXOP turnOf(int quarterTurns)
{
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1:
        return TJXOP_ROT90;
    case 2:
        return TJXOP_ROT180;
    case 3:
        return TJXOP_ROT270;
    default:
        return TJXOP_NONE;
    }
}

} // namespace

bool WritesJpeg(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName).toLower();
    return ext.isEmpty() || ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") ||
           ext == QLatin1String(".jpe") || ext == QLatin1String(".jfif");
}

bool TurnJpegLosslessly(const QString& input, int quarterTurns, MetadataPolicy policy,
                        const std::function<void(const unsigned char* data, std::size_t size)>& write)
{
    FileContents contents;
    try {
        contents = ReadWholeFile(input);
    } catch (const std::exception&) {
        return false; // the decoding path gives the error
    }
    const unsigned char* source = contents.data.get();
    const std::size_t size = contents.size;
    if (size < 4 || size > (std::size_t(1) << 32) || source[0] != 0xFF || source[1] != 0xD8 || source[2] != 0xFF)
        return false;
    // A picture stored sideways is turned upright when it is decoded; the
    // lossless turn would start from the stored blocks.
    const PhotoInfo photo = ReadJpegPhoto(contents.View());
    if (ExifOrientation(photo.exif) > 1)
        return false;

    const std::unique_ptr<void, HandleCloser> handle(tjInitTransform());
    if (!handle)
        return false;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), source, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colourspace) != 0)
        return false;
    try {
        CheckPictureSize(width, height, 24);
    } catch (const std::exception&) {
        return false; // the decoding path gives the error
    }

    tjtransform transform{};
    transform.op = turnOf(quarterTurns);
    // Partial blocks at the right or bottom edge would end up at the left
    // or top, where a JPEG cannot have them: such a turn fails here rather
    // than trim the picture. The source's markers are replaced below.
    transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    unsigned char* turned = nullptr;
    unsigned long turnedSize = 0;
    // Any warning (a damaged file) stops it, and so does a file with an
    // unreasonable number of progressive scans.
    const int status = tjTransform(handle.get(), source, static_cast<unsigned long>(size), 1, &turned, &turnedSize,
                                   &transform, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS);
    const std::unique_ptr<unsigned char, BufferFree> owned(turned);
    if (status != 0 || !turned || turnedSize == 0)
        return false;
    const bool sideways = transform.op == TJXOP_ROT90 || transform.op == TJXOP_ROT270;
    const QByteArray file = withPhotoSegments(turned, std::size_t(turnedSize),
                                              JpegPhotoSegments(photo, sideways ? height : width,
                                                                sideways ? width : height, policy));
    write(reinterpret_cast<const unsigned char*>(file.constData()), std::size_t(file.size()));
    return true;
}
