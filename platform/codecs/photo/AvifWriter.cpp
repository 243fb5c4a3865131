// SPDX-License-Identifier: MIT
// AVIF through libavif and libaom. The bitmap rows go to libavif's RGB to
// YUV conversion as they are (BGR or BGRA; other pixel formats are widened
// to 24 bits first), the AV1 encoder runs on both cores with the picture
// split into tiles, and the file is written in one piece.
//
// Settings: 8-bit 4:2:0 with full-range BT.601 coefficients and sRGB
// primaries and transfer, as a JPEG photo has; speed 8, where libaom's
// default (6) takes twice as long for a file about 4% smaller.
#include "platform/codecs/photo/AvifWriter.h"

#include <algorithm>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/Types.h"
#include "platform/codecs/photo/AvifLibrary.h"
#include "platform/codecs/write/ExifEdit.h"
#include "platform/codecs/OutputFile.h"

namespace {

struct ImageFree {
    void operator()(avifImage* i) const { AvifLibrary().avifImageDestroy(i); }
};
struct EncoderFree {
    void operator()(avifEncoder* e) const { AvifLibrary().avifEncoderDestroy(e); }
};
struct Output {
    avifRWData data = AVIF_DATA_EMPTY;
    ~Output() { AvifLibrary().avifRWDataFree(&data); }
};

void check(avifResult result)
{
    if (result == AVIF_RESULT_OK)
        return;
    if (result == AVIF_RESULT_OUT_OF_MEMORY)
        throw std::bad_alloc();
    const char* text = AvifLibrary().avifResultToString(result);
    throw Exception(QCoreApplication::translate("AvifWriter", "AVIF error: %1").arg(QString::fromUtf8(text)));
}

void encode(const TBitmap& bitmap, const SaveOptions& options, OutputFile& out)
{
    const AvifApi& api = AvifLibrary();
    const bool alpha = bitmap.PixelFormat() == TPixelFormat::pf32bit;
    std::unique_ptr<avifImage, ImageFree> image(
        api.avifImageCreate(uint32_t(bitmap.Width()), uint32_t(bitmap.Height()), 8, AVIF_PIXEL_FORMAT_YUV420));
    if (!image)
        throw std::bad_alloc();
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
    image->yuvRange = AVIF_RANGE_FULL;
    if (!options.photo.icc.isEmpty())
        api.avifImageSetProfileICC(image.get(), reinterpret_cast<const uint8_t*>(options.photo.icc.constData()),
                                   std::size_t(options.photo.icc.size()));

    const SavedMetadata metadata = MetadataForFile(options.photo, bitmap.Width(), bitmap.Height(), options.metadata);
    if (!metadata.exif.isEmpty())
        api.avifImageSetMetadataExif(image.get(), reinterpret_cast<const uint8_t*>(metadata.exif.constData()),
                                     std::size_t(metadata.exif.size()));
    if (!metadata.xmp.isEmpty())
        api.avifImageSetMetadataXMP(image.get(), reinterpret_cast<const uint8_t*>(metadata.xmp.constData()),
                                    std::size_t(metadata.xmp.size()));

    avifRGBImage rgb;
    api.avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    // The conversion only reads the pixels.
    rgb.pixels = const_cast<uint8_t*>(bitmap.ConstScanLine(0));
    rgb.rowBytes = uint32_t(bitmap.ByteStride());
    check(api.avifImageRGBToYUV(image.get(), &rgb));

    std::unique_ptr<avifEncoder, EncoderFree> encoder(api.avifEncoderCreate());
    if (!encoder)
        throw std::bad_alloc();
    const int quantizer = AvifQuantizer(options.quality);
    encoder->maxThreads = 2;
    encoder->speed = kAvifSpeed;
    encoder->minQuantizer = quantizer;
    encoder->maxQuantizer = quantizer;
    // Alpha is kept exactly, as most encoders do by default.
    encoder->minQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    const AvifTiling tiles = AvifTilesFor(bitmap.Width(), bitmap.Height());
    encoder->tileColsLog2 = tiles.columnsLog2;
    encoder->tileRowsLog2 = tiles.rowsLog2;
    Output output;
    check(api.avifEncoderWrite(encoder.get(), image.get(), &output.data));
    out.Write(output.data.data, output.data.size);
}

} // namespace

AvifTiling AvifTilesFor(int width, int height)
{
    const int64_t pixels = int64_t(width) * height;
    int log2 = 0;
    while (log2 < 3 && (pixels >> (2 * log2 + 22)) > 0)
        ++log2;
    return {log2, std::max(0, log2 - 1)};
}

int AvifQuantizer(int quality)
{
    quality = std::clamp(quality, 1, 100);
    // libaom's quantizer scale is not JPEG's: AV1 at a given quantizer looks
    // much better than JPEG at the same number. JPEG 80 matches quality 60
    // on libavif's own 0-100 scale (quantizer 25); below 80 the scale is
    // stretched linearly to 1, above it reaches lossless-grade 0 at 100.
    const int avifQuality = quality <= 80 ? quality * 60 / 80 : 60 + (quality - 80) * 2;
    return ((100 - avifQuality) * 63 + 50) / 100;
}

void WriteAvif(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options)
{
    if (bitmap.Empty())
        throw Exception(QCoreApplication::translate("AvifWriter", "Cannot save an empty picture as AVIF"));
    const TPixelFormat format = bitmap.PixelFormat();
    if (format == TPixelFormat::pf24bit || format == TPixelFormat::pf32bit) {
        encode(bitmap, options, out);
        return;
    }
    TBitmap wide(bitmap);
    wide.SetPixelFormat(TPixelFormat::pf24bit);
    encode(wide, options, out);
}
