// SPDX-License-Identifier: MIT
// The photo metadata path: a JPEG whose APP1/APP2/APP13 segments are the
// fuzzer's, loaded, its metadata edited for saving (exiv2) and its pixels
// taken through its colour profile (LittleCMS); one input in sixteen is
// also saved as JPEG and read back. The input is a list of segments: a selector byte, a 16-bit length
// and the body, the selector choosing APP1 Exif, APP1 XMP, APP2 ICC chunk
// or APP13. Anything but a clean Exception is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "platform/Bitmap.h"
#include "platform/ColourProfile.h"
#include "platform/PictureFormats.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/write/ExifEdit.h"
#include "platform/codecs/read/JpegReader.h"
#include "platform/codecs/read/PhotoReading.h"
#include "platform/Writers.h"

namespace {

QByteArray tinyJpeg;
QString scratch;

QByteArray segment(uint8_t marker, const QByteArray& body)
{
    QByteArray s("\xFF", 1);
    s.append(char(marker)).append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
    return s + body;
}

QByteArray buildFile(const uint8_t* data, std::size_t size)
{
    QByteArray file = tinyJpeg.left(2);
    std::size_t p = 0;
    while (p + 3 <= size) {
        const uint8_t selector = data[p] & 3;
        std::size_t length = (std::size_t(data[p + 1]) << 8) | data[p + 2];
        p += 3;
        length = std::min(length, size - p);
        QByteArray body(reinterpret_cast<const char*>(data + p), qsizetype(length));
        p += length;
        switch (selector) {
        case 0: body.prepend(QByteArray("Exif\0\0", 6)); break;
        case 1: body.prepend(QByteArray("http://ns.adobe.com/xap/1.0/", 29)); break;
        case 2: body.prepend(QByteArray("ICC_PROFILE\0", 12)); break;
        default: body.prepend(QByteArray("Photoshop 3.0", 14)); break;
        }
        body.truncate(65533);
        file += segment(selector == 2 ? 0xE2 : selector == 3 ? 0xED : 0xE1, body);
    }
    return file + tinyJpeg.mid(2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    LimitPictureBytes(std::size_t(64) << 20);
    scratch = QDir::tempPath() + QStringLiteral("/mervane-fuzz-meta-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(scratch);
    TBitmap b;
    b.Allocate(24, 16, TPixelFormat::pf24bit);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 72; ++x)
            b.ScanLine(y)[x] = uint8_t(x * 3 + y * 11);
    WritePictureFile(b, scratch + QStringLiteral("/tiny.jpg"));
    QFile f(scratch + QStringLiteral("/tiny.jpg"));
    f.open(QIODevice::ReadOnly);
    tinyJpeg = f.readAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // In memory: a file per input would time the disk, not the code.
    const QByteArray file = buildFile(data, size);
    try {
        const auto graphic = LoadJpeg(ByteView(reinterpret_cast<const uint8_t*>(file.constData()), std::size_t(file.size())),
                                      QStringLiteral("fuzz.jpg"));
        const PhotoInfo& photo = graphic->Photo();
        for (const MetadataPolicy policy : {MetadataPolicy::Keep, MetadataPolicy::KeepLocation}) {
            const SavedMetadata m = MetadataForJpeg(photo, graphic->Width(), graphic->Height(), policy);
            // What was written must read back: the orientation is 1 now.
            if (!m.exif.isEmpty() && ExifOrientation(m.exif) != 1)
                __builtin_trap();
        }
        TBitmap bitmap;
        bitmap.Assign(*graphic);
        ConvertToSrgb(bitmap, photo.icc);
        // Once in a while the whole way through the writers and back.
        if (size % 16 == 0) {
            WritePictureFile(bitmap, scratch + QStringLiteral("/out.jpg"), SaveOptions{photo});
            const auto again = LoadGraphicFromFile(scratch + QStringLiteral("/out.jpg"));
            if (again->Width() != bitmap.Width() || again->Height() != bitmap.Height())
                __builtin_trap();
        }
    } catch (const Exception&) {
    }
    return 0;
}
