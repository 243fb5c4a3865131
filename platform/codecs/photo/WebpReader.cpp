// SPDX-License-Identifier: MIT
// WebP through libwebp. The header gives the canvas size, checked against
// our limit first; a still picture is decoded straight into the bitmap
// rows, an animation's first frame (found by the demuxer) straight into
// its place on the canvas.
//
// Damaged data: a file cut short or with corrupt data is an error
// ("Damaged WebP file: ..."); no partial picture is kept.
#include "platform/codecs/photo/WebpReader.h"

#include <cstring>
#include <memory>

#include <QCoreApplication>

#include "platform/ColourProfile.h"
#include "platform/Orientation.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/read/PhotoReading.h"
#include "platform/codecs/photo/WebpLibrary.h"

namespace {

const char* statusText(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return QT_TRANSLATE_NOOP("Codec", "out of memory");
    case VP8_STATUS_INVALID_PARAM: return QT_TRANSLATE_NOOP("Codec", "invalid parameter");
    case VP8_STATUS_BITSTREAM_ERROR: return QT_TRANSLATE_NOOP("Codec", "corrupt data");
    case VP8_STATUS_UNSUPPORTED_FEATURE: return QT_TRANSLATE_NOOP("Codec", "unsupported feature");
    case VP8_STATUS_SUSPENDED: return QT_TRANSLATE_NOOP("Codec", "decoding suspended");
    case VP8_STATUS_USER_ABORT: return QT_TRANSLATE_NOOP("Codec", "decoding aborted");
    case VP8_STATUS_NOT_ENOUGH_DATA: return QT_TRANSLATE_NOOP("Codec", "the file ends early");
    default: return QT_TRANSLATE_NOOP("Codec", "unknown error");
    }
}

[[noreturn]] void fail(VP8StatusCode status)
{
    if (status == VP8_STATUS_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (status == VP8_STATUS_UNSUPPORTED_FEATURE)
        Unsupported("WebP", QCoreApplication::translate("Codec", statusText(status)));
    Damaged("WebP", statusText(status));
}

struct DemuxFree {
    void operator()(WebPDemuxer* d) const { WebpDemuxLibrary().WebPDemuxDelete(d); }
};

// The profile, EXIF and XMP chunks the file's flags announce.
void readChunks(ByteView data, DecodedPhoto& photo)
{
    const WebpDemuxApi& api = WebpDemuxLibrary();
    const WebPData whole = {data.data(), data.size()};
    std::unique_ptr<WebPDemuxer, DemuxFree> demux(api.WebPDemuxInternal(&whole, 0, nullptr, WEBP_DEMUX_ABI_VERSION));
    if (!demux)
        return;
    const uint32_t flags = api.WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    auto chunk = [&](uint32_t flag, const char* fourcc) {
        QByteArray body;
        WebPChunkIterator it;
        if ((flags & flag) && api.WebPDemuxGetChunk(demux.get(), fourcc, 1, &it))
            body = LimitedMetadata(QByteArray(reinterpret_cast<const char*>(it.chunk.bytes), qsizetype(it.chunk.size)));
        if (flags & flag)
            api.WebPDemuxReleaseChunkIterator(&it);
        return body;
    };
    photo.icc = chunk(ICCP_FLAG, "ICCP");
    photo.exif = ExifTiffStructure(chunk(EXIF_FLAG, "EXIF"));
    photo.xmp = chunk(XMP_FLAG, "XMP ");
}

// Decodes a still picture (or one frame's chunks) into the w x h pixels
// at top, rows step bytes apart.
void decodeInto(const WebpApi& api, const uint8_t* bytes, std::size_t size, uint8_t* top, std::size_t step, int w, int h,
                bool alpha)
{
    WebPDecoderConfig config;
    if (!api.WebPInitDecoderConfigInternal(&config, WEBP_DECODER_ABI_VERSION))
        throw Exception(QCoreApplication::translate("WebpReader", "WebP error: the library does not match its header"));
    config.options.use_threads = 1;
    config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = top;
    config.output.u.RGBA.stride = int(step);
    config.output.u.RGBA.size = step * std::size_t(h - 1) + std::size_t(w) * (alpha ? 4 : 3);
    const VP8StatusCode status = api.WebPDecode(bytes, size, &config);
    api.WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        fail(status);
}

// The first frame of an animation, decoded straight into the canvas at its
// place. The first frame is drawn on a cleared (transparent black) canvas
// without blending, so the frame's own pixels are the picture there and the
// rest stays clear: no canvas of the library's, which would be one more
// whole copy (its animation decoder keeps two).
void decodeFirstFrame(const WebpApi& api, ByteView data, TBitmap& bitmap, bool alpha)
{
    const WebpDemuxApi& demuxApi = WebpDemuxLibrary();
    const WebPData whole = {data.data(), data.size()};
    std::unique_ptr<WebPDemuxer, DemuxFree> demux(demuxApi.WebPDemuxInternal(&whole, 0, nullptr, WEBP_DEMUX_ABI_VERSION));
    if (!demux)
        Damaged("WebP", QT_TRANSLATE_NOOP("Codec", "the animation cannot be read"));
    if (int(demuxApi.WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)) != bitmap.Width() ||
        int(demuxApi.WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)) != bitmap.Height())
        Damaged("WebP", QT_TRANSLATE_NOOP("Codec", "the animation does not match its header"));
    WebPIterator frame;
    if (!demuxApi.WebPDemuxGetFrame(demux.get(), 1, &frame))
        Damaged("WebP", QT_TRANSLATE_NOOP("Codec", "the first frame cannot be decoded"));
    const struct Release {
        const WebpDemuxApi& api;
        WebPIterator* frame;
        ~Release() { api.WebPDemuxReleaseIterator(frame); }
    } release{demuxApi, &frame};
    const int x0 = frame.x_offset, y0 = frame.y_offset, w = frame.width, h = frame.height;
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > bitmap.Width() || y0 + h > bitmap.Height())
        Damaged("WebP", QT_TRANSLATE_NOOP("Codec", "the first frame lies outside the canvas"));
    const int bytes = alpha ? 4 : 3;
    // Clear what the frame does not cover.
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        if (y < y0 || y >= y0 + h) {
            std::memset(row, 0, std::size_t(bitmap.Width()) * bytes);
            continue;
        }
        std::memset(row, 0, std::size_t(x0) * bytes);
        std::memset(row + std::size_t(x0 + w) * bytes, 0, std::size_t(bitmap.Width() - x0 - w) * bytes);
    }
    decodeInto(api, frame.fragment.bytes, frame.fragment.size, bitmap.ScanLine(y0) + std::ptrdiff_t(x0) * bytes,
               bitmap.ByteStride(), w, h, alpha);
}

} // namespace

DecodedPhoto DecodeWebp(ByteView data)
{
    if (data.empty())
        Damaged("WebP", QT_TRANSLATE_NOOP("Codec", "the file is empty"));
    const WebpApi& api = WebpLibrary();
    WebPBitstreamFeatures features;
    if (const VP8StatusCode status =
            api.WebPGetFeaturesInternal(data.data(), data.size(), &features, WEBP_DECODER_ABI_VERSION);
        status != VP8_STATUS_OK)
        fail(status);
    if (features.width <= 0 || features.height <= 0)
        Damaged("WebP", QT_TRANSLATE_NOOP("Codec", "the picture has no size"));
    const bool alpha = features.has_alpha != 0;
    CheckPictureSize(features.width, features.height, alpha ? 32 : 24);

    DecodedPhoto photo;
    photo.bitmap.Allocate(features.width, features.height, alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    if (features.has_animation)
        decodeFirstFrame(api, data, photo.bitmap, alpha);
    else
        decodeInto(api, data.data(), data.size(), photo.bitmap.ScanLine(0), photo.bitmap.ByteStride(), photo.bitmap.Width(),
                   photo.bitmap.Height(), alpha);
    readChunks(data, photo);
    // WebP pixels are never grey in the file: only an RGB profile fits them.
    SettleDecodedColour(photo.bitmap, photo.icc, false);
    if (const int orientation = ExifOrientation(photo.exif); orientation > 1)
        photo.bitmap = Oriented(photo.bitmap, orientation);
    return photo;
}

std::unique_ptr<TGraphic> LoadWebp(ByteView data, const QString&)
{
    return AsGraphic(DecodeWebp(data));
}
