#include "LosslessTurn.h"

#include <memory>

#include <QFile>

#include <turbojpeg.h>

#include "platform/FileNames.h"
#include "platform/SizeLimit.h"

namespace {

// Which of the source's markers (APPn such as EXIF, ICC and XMP; COM) the
// turned file keeps: all of them, as TurboJPEG copies them.
int markerOptions() { return 0; }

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

bool TurnJpegLosslessly(const QString& input, int quarterTurns,
                        const std::function<void(const unsigned char* data, std::size_t size)>& write)
{
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4 || file.size() > (int64_t(1) << 32))
        return false;
    const qint64 size = file.size();
    const uchar* source = file.map(0, size);
    if (!source || source[0] != 0xFF || source[1] != 0xD8 || source[2] != 0xFF)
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
    // than trim the picture.
    transform.options = TJXOPT_PERFECT | markerOptions();
    unsigned char* turned = nullptr;
    unsigned long turnedSize = 0;
    // Any warning (a damaged file) stops it, and so does a file with an
    // unreasonable number of progressive scans.
    const int status = tjTransform(handle.get(), source, static_cast<unsigned long>(size), 1, &turned, &turnedSize,
                                   &transform, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS);
    const std::unique_ptr<unsigned char, BufferFree> owned(turned);
    if (status != 0 || !turned || turnedSize == 0)
        return false;
    write(turned, std::size_t(turnedSize));
    return true;
}
