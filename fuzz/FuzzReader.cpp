// SPDX-License-Identifier: MIT
// One fuzz target per picture reader: FUZZ_EXT names the extension whose
// registered reader gets the input. A reader may refuse the input with an
// Exception; anything else (a crash, a sanitizer report, another exception)
// is a finding. Every output byte is read so that the sanitizers see it.
// The JPEG target also runs the reader's reduced decode.
#include <cstddef>
#include <cstdint>

#include <QGuiApplication>

#include "platform/Icon.h"
#include "platform/JpegImage.h"
#include "platform/PictureFormats.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/read/JpegReader.h"

namespace {

volatile uint32_t sink;

uint32_t sumBitmap(const TBitmap& bitmap)
{
    uint32_t sum = 0;
    if (bitmap.Empty())
        return sum;
    const std::size_t bytes = (std::size_t(bitmap.Width()) * BitsPerPixel(bitmap.PixelFormat()) + 7) / 8;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.ConstScanLine(y);
        for (std::size_t i = 0; i < bytes; ++i)
            sum += row[i];
    }
    return sum;
}

uint32_t sumGraphic(const TGraphic& graphic)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
        return sumBitmap(*bitmap);
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic))
        return sumBitmap(jpeg->Decoded());
    if (const auto* icon = dynamic_cast<const TIcon*>(&graphic)) {
        uint32_t sum = 0;
        const QImage& image = icon->Image();
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            for (int i = 0; i < image.width() * 4; ++i)
                sum += row[i];
        }
        return sum;
    }
    // Other graphics (metafiles) are checked through their bitmap conversion.
    TBitmap converted;
    graphic.AssignTo(converted);
    return sumBitmap(converted);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Metafiles draw text, which needs the font database of a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // Well inside libFuzzer's memory cap: bigger headers are refused.
    LimitPictureBytes(std::size_t(64) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const PictureFormat* format = FindPictureFormat(QStringLiteral(FUZZ_EXT));
    try {
        const auto graphic = format->load(ByteView(data, size), QStringLiteral("fuzz." FUZZ_EXT));
        if (graphic)
            sink = sumGraphic(*graphic);
    } catch (const Exception&) {
    }
    // JPEG: also the reduced decode a large file is first shown from.
    if (format->load == LoadJpeg) {
        try {
            sink = sumBitmap(DecodeJpegPreview(ByteView(data, size), 64, 48).bitmap);
        } catch (const Exception&) {
        }
    }
    return 0;
}
