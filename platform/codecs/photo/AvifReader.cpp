// SPDX-License-Identifier: MIT
// AVIF through libavif. Parsing reads the boxes and the size; the size is
// checked against our limit before the AV1 decoder runs, and libavif's YUV
// to RGB conversion writes straight into the bitmap rows.
//
// Like HEIF, an AVIF file may say that its picture is to be shown cropped
// (clap), turned (irot) and mirrored (imir); libavif reports the three and
// we apply them, in that order, after the conversion.
//
// Damaged data: what libavif refuses (a truncated or corrupt box, an AV1
// payload the decoder rejects) is an error with the library's text.
#include "platform/codecs/photo/AvifReader.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include <QCoreApplication>

#include "platform/ColourProfile.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/photo/Av1CodedSize.h"
#include "platform/codecs/photo/AvifLibrary.h"
#include "platform/codecs/read/PhotoReading.h"

namespace {

struct DecoderFree {
    void operator()(avifDecoder* d) const { AvifLibrary().avifDecoderDestroy(d); }
};

// The crop (x, y, w, h of the source) turned anticlockwise by quarter
// turns, then mirrored (mode 0: top to bottom, 1: left to right; -1: not
// mirrored). Each target row is filled from the source with a fixed step,
// one pass over the picture.
TBitmap transformed(const TBitmap& source, const avifCropRect& crop, int quarterTurns, int mirror)
{
    const int w = int(crop.width), h = int(crop.height);
    const bool sideways = quarterTurns % 2 == 1;
    const int tw = sideways ? h : w, th = sideways ? w : h;
    const int bytes = source.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
    TBitmap target;
    target.Allocate(tw, th, source.PixelFormat());
    const uint8_t* from = source.ConstScanLine(int(crop.y)) + std::ptrdiff_t(crop.x) * bytes;
    const std::ptrdiff_t fromStep = source.RowStride();
    uint8_t* to = target.ScanLine(0);
    const std::ptrdiff_t toStep = target.RowStride();
    for (int ty = 0; ty < th; ++ty) {
        // The place in the turned picture that this target row shows.
        const int ry = mirror == 0 ? th - 1 - ty : ty;
        const int rx0 = mirror == 1 ? tw - 1 : 0;
        const int rxStep = mirror == 1 ? -1 : 1;
        // Source position of turned (rx, ry) and its change per step in rx.
        int sx = 0, sy = 0;
        std::ptrdiff_t dsx = 0, dsy = 0;
        switch (quarterTurns) {
        case 0: sx = rx0, sy = ry, dsx = rxStep; break;
        case 1: sx = w - 1 - ry, sy = rx0, dsy = rxStep; break;
        case 2: sx = w - 1 - rx0, sy = h - 1 - ry, dsx = -rxStep; break;
        default: sx = ry, sy = h - 1 - rx0, dsy = -rxStep; break;
        }
        const std::ptrdiff_t stride = dsx * bytes + dsy * fromStep;
        const uint8_t* in = from + sy * fromStep + std::ptrdiff_t(sx) * bytes;
        uint8_t* out = to + ty * toStep;
        for (int tx = 0; tx < tw; ++tx, in += stride, out += bytes)
            for (int c = 0; c < bytes; ++c)
                out[c] = in[c];
    }
    return target;
}

// What a refusal means, in words a user can act on; libavif's own texts
// ("Reformat failed", messages naming item IDs) say what failed inside it.
const char* plainReason(avifResult result)
{
    switch (result) {
    case AVIF_RESULT_INVALID_FTYP: return QT_TRANSLATE_NOOP("Codec", "the file is not an AVIF picture");
    case AVIF_RESULT_NO_CONTENT:
    case AVIF_RESULT_NO_AV1_ITEMS_FOUND:
    case AVIF_RESULT_NO_IMAGES_REMAINING: return QT_TRANSLATE_NOOP("Codec", "the file holds no picture");
    case AVIF_RESULT_NO_YUV_FORMAT_SELECTED:
    case AVIF_RESULT_REFORMAT_FAILED: return QT_TRANSLATE_NOOP("Codec", "its colours cannot be converted to RGB");
    case AVIF_RESULT_UNSUPPORTED_DEPTH: return QT_TRANSLATE_NOOP("Codec", "its bit depth is not supported");
    case AVIF_RESULT_BMFF_PARSE_FAILED: return QT_TRANSLATE_NOOP("Codec", "the file's structure is damaged");
    case AVIF_RESULT_DECODE_COLOR_FAILED: return QT_TRANSLATE_NOOP("Codec", "the picture data is damaged");
    case AVIF_RESULT_DECODE_ALPHA_FAILED: return QT_TRANSLATE_NOOP("Codec", "the transparency data is damaged");
    case AVIF_RESULT_COLOR_ALPHA_SIZE_MISMATCH: return QT_TRANSLATE_NOOP("Codec", "the picture and its transparency differ in size");
    case AVIF_RESULT_ISPE_SIZE_MISMATCH: return QT_TRANSLATE_NOOP("Codec", "the picture does not match the size the file states");
    case AVIF_RESULT_INVALID_IMAGE_GRID: return QT_TRANSLATE_NOOP("Codec", "the picture's tile grid is invalid");
    case AVIF_RESULT_TRUNCATED_DATA: return QT_TRANSLATE_NOOP("Codec", "the file ends early");
    case AVIF_RESULT_NO_CODEC_AVAILABLE: return QT_TRANSLATE_NOOP("Codec", "no AV1 decoder is installed");
    default: return nullptr;
    }
}

// Whether an item of the file's header (the boxes before its first coded
// picture) is a grid: its tiles are smaller than the picture by design.
bool hasGrid(ByteView header)
{
    const std::string_view text(reinterpret_cast<const char*>(header.data()), header.size());
    for (std::size_t at = text.find("infe"); at != std::string_view::npos; at = text.find("infe", at + 4)) {
        // Version 2 has a 16-bit item id before the type, version 3 a 32-bit one.
        if (text.substr(at + 12, 4) == "grid" || text.substr(at + 14, 4) == "grid")
            return true;
    }
    return false;
}

// Refuses a header (ispe) claiming a larger picture than the AV1 stream
// can hold: libavif would enlarge the small decoded picture to the claim,
// gigabytes and many seconds for a file of a few hundred bytes. The stream's
// sequence header bounds every frame; it is read before anything is decoded.
void checkCodedSize(const AvifApi& api, const avifDecoder* decoder, ByteView data, uint32_t width, uint32_t height)
{
    avifExtent extent = {};
    if (api.avifDecoderNthImageMaxExtent(decoder, 0, &extent) != AVIF_RESULT_OK || extent.size == 0 ||
        extent.offset >= data.size())
        return; // the picture is in the header's own data (idat), or unknown
    if (hasGrid(data.first(std::size_t(extent.offset))))
        return;
    const auto coded =
        Av1MaxFrameSize(data.subspan(std::size_t(extent.offset), std::min<std::size_t>(extent.size, data.size() - extent.offset)));
    if (!coded)
        Damaged("AVIF", QT_TRANSLATE_NOOP("Codec", "the coded picture has no sequence header"));
    if (coded->width < width || coded->height < height)
        Damaged("AVIF", QT_TRANSLATE_NOOP("Codec", "the header claims a larger picture than the coded one"));
}

[[noreturn]] void fail(avifResult result)
{
    if (result == AVIF_RESULT_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (const char* reason = plainReason(result))
        Damaged("AVIF", reason);
    throw Exception(QCoreApplication::translate("AvifReader", "AVIF error: %1").arg(QString::fromUtf8(AvifLibrary().avifResultToString(result))));
}

} // namespace

DecodedPhoto DecodeAvif(ByteView data)
{
    if (data.empty())
        Damaged("AVIF", QT_TRANSLATE_NOOP("Codec", "the file is empty"));
    const AvifApi& api = AvifLibrary();
    std::unique_ptr<avifDecoder, DecoderFree> decoder(api.avifDecoderCreate());
    if (!decoder)
        throw std::bad_alloc();
    decoder->maxThreads = 2;
    decoder->ignoreExif = AVIF_FALSE;
    decoder->ignoreXMP = AVIF_FALSE;
    // Files without the pixel information property, which many writers
    // leave out, are read: the coded stream says the same.
    // The crop box is checked below, with a plain message.
    decoder->strictFlags &= ~uint32_t(AVIF_STRICT_PIXI_REQUIRED | AVIF_STRICT_CLAP_VALID);
    decoder->imageDimensionLimit = uint32_t(kMaxPictureSide);
    if (const avifResult r = api.avifDecoderSetIOMemory(decoder.get(), data.data(), data.size()); r != AVIF_RESULT_OK)
        fail(r);
    if (const avifResult r = api.avifDecoderParse(decoder.get()); r != AVIF_RESULT_OK)
        fail(r);

    // The header's size, kept: decoding replaces decoder->image's fields.
    const uint32_t width = decoder->image->width, height = decoder->image->height;
    const bool alpha = decoder->alphaPresent;
    if (width == 0 || height == 0)
        Damaged("AVIF", QT_TRANSLATE_NOOP("Codec", "the image has no size"));
    CheckPictureSize(width, height, alpha ? 32 : 24);
    checkCodedSize(api, decoder.get(), data, width, height);
    // dav1d's own limit, in pixels: never more than ours allows.
    decoder->imageSizeLimit = uint32_t(std::min<uint64_t>(uint64_t(width) * height, decoder->imageSizeLimit));

    if (const avifResult r = api.avifDecoderNextImage(decoder.get()); r != AVIF_RESULT_OK)
        fail(r);
    const avifImage* image = decoder->image;
    if (image->width != width || image->height != height)
        Damaged("AVIF", QT_TRANSLATE_NOOP("Codec", "the first frame does not match the header"));

    DecodedPhoto photo;
    if (image->icc.size > 0)
        photo.icc = QByteArray(reinterpret_cast<const char*>(image->icc.data), qsizetype(image->icc.size));
    else {
        photo.hasCodedColour = true;
        photo.codedColour = {uint16_t(image->colorPrimaries), uint16_t(image->transferCharacteristics),
                             uint16_t(image->matrixCoefficients), image->yuvRange == AVIF_RANGE_FULL};
    }

    if (image->exif.size > 0 && image->exif.size <= std::size_t(kMaxMetadataBytes))
        photo.exif = ExifTiffStructure(QByteArray(reinterpret_cast<const char*>(image->exif.data), qsizetype(image->exif.size)));
    if (image->xmp.size > 0 && image->xmp.size <= std::size_t(kMaxMetadataBytes))
        photo.xmp = QByteArray(reinterpret_cast<const char*>(image->xmp.data), qsizetype(image->xmp.size));

    TBitmap& bitmap = photo.bitmap;
    bitmap.Allocate(int(image->width), int(image->height), alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    avifRGBImage rgb;
    api.avifRGBImageSetDefaults(&rgb, image);
    rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    rgb.alphaPremultiplied = AVIF_FALSE;
    // PQ and HLG pictures of more than 8 bits are tone-mapped from 16-bit
    // samples, not from 8-bit ones that already lost their shadows.
    const bool wideHdr = photo.icc.isEmpty() && IsHdrTransfer(image->transferCharacteristics) && image->depth > 8;
    std::vector<uint16_t> wide;
    if (wideHdr) {
        const std::size_t rowSamples = std::size_t(image->width) * (alpha ? 4 : 3);
        wide.resize(rowSamples * image->height);
        rgb.depth = 16;
        rgb.pixels = reinterpret_cast<uint8_t*>(wide.data());
        rgb.rowBytes = uint32_t(rowSamples * 2);
    } else {
        rgb.pixels = bitmap.ScanLine(0);
        rgb.rowBytes = uint32_t(bitmap.ByteStride());
    }
    if (const avifResult r = api.avifImageYUVToRGB(image, &rgb); r != AVIF_RESULT_OK)
        fail(r);
    bool toneMapped = false;
    if (wideHdr) {
        toneMapped = ToneMappedToSrgb(wide.data(), std::ptrdiff_t(image->width) * (alpha ? 4 : 3), bitmap,
                                      photo.codedColour.primaries, photo.codedColour.transfer);
        if (!toneMapped) // primaries not known: the plain 8 bits
            for (int y = 0; y < int(image->height); ++y) {
                const uint16_t* in = wide.data() + std::size_t(y) * std::size_t(image->width) * (alpha ? 4 : 3);
                uint8_t* out = bitmap.ScanLine(y);
                for (std::size_t i = 0; i < std::size_t(image->width) * (alpha ? 4 : 3); ++i)
                    out[i] = uint8_t((in[i] * 255u + 32767u) / 65535u);
            }
        std::vector<uint16_t>().swap(wide);
    }

    // The clean aperture first, then the turn and the mirror, as the
    // format orders them.
    avifCropRect crop = {0, 0, image->width, image->height};
    if (image->transformFlags & AVIF_TRANSFORM_CLAP) {
        avifDiagnostics diag{};
        if (!api.avifCropRectConvertCleanApertureBox(&crop, &image->clap, image->width, image->height, image->yuvFormat, &diag))
            Damaged("AVIF", QT_TRANSLATE_NOOP("Codec", "the crop box (clap) does not lie inside the picture"));
    }
    const bool cropped = crop.width != image->width || crop.height != image->height;
    const int turns = (image->transformFlags & AVIF_TRANSFORM_IROT) ? image->irot.angle & 3 : 0;
    const int mirror = (image->transformFlags & AVIF_TRANSFORM_IMIR) ? image->imir.mode & 1 : -1;
    if (cropped || turns != 0 || mirror >= 0)
        bitmap = transformed(bitmap, crop, turns, mirror);
    // Colours given by code points: PQ and HLG tone-mapped into sRGB, the
    // others described by an equivalent profile.
    if (photo.icc.isEmpty() && !toneMapped &&
        !ToneMappedToSrgb(bitmap, photo.codedColour.primaries, photo.codedColour.transfer))
        photo.icc = CodePointProfile(photo.codedColour.primaries, photo.codedColour.transfer);
    SettleDecodedColour(bitmap, photo.icc, image->yuvFormat == AVIF_PIXEL_FORMAT_YUV400);
    return photo;
}

std::unique_ptr<TGraphic> LoadAvif(ByteView data, const QString&)
{
    return AsGraphic(DecodeAvif(data));
}
