// SPDX-License-Identifier: MIT
// WebP through libwebp. The header gives the canvas size, checked against
// our limit first; a still picture is decoded straight into the bitmap
// rows, an animation's first frame through the animation decoder, which
// composes it on the canvas.
//
// Damaged data: a file cut short or with corrupt data is an error
// ("Damaged WebP file: ..."); no partial picture is kept.
#include "platform/codecs/photo/WebpReader.h"

#include <cstring>
#include <memory>

#include "platform/ColourProfile.h"
#include "platform/Orientation.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/read/PhotoReading.h"
#include "platform/codecs/photo/WebpLibrary.h"

namespace {

const char* statusText(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "corrupt data";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "decoding suspended";
    case VP8_STATUS_USER_ABORT: return "decoding aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the file ends early";
    default: return "unknown error";
    }
}

[[noreturn]] void fail(VP8StatusCode status)
{
    if (status == VP8_STATUS_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (status == VP8_STATUS_UNSUPPORTED_FEATURE)
        Unsupported("WebP", QString::fromLatin1(statusText(status)));
    Damaged("WebP", statusText(status));
}

struct DemuxFree {
    void operator()(WebPDemuxer* d) const { WebpDemuxLibrary().WebPDemuxDelete(d); }
};
struct AnimFree {
    void operator()(WebPAnimDecoder* d) const { WebpDemuxLibrary().WebPAnimDecoderDelete(d); }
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

void decodeStill(const WebpApi& api, ByteView data, TBitmap& bitmap, bool alpha)
{
    WebPDecoderConfig config;
    if (!api.WebPInitDecoderConfigInternal(&config, WEBP_DECODER_ABI_VERSION))
        throw Exception(QStringLiteral("WebP error: the library does not match its header"));
    config.options.use_threads = 1;
    config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = bitmap.ScanLine(0);
    config.output.u.RGBA.stride = int(bitmap.ByteStride());
    config.output.u.RGBA.size = bitmap.ByteStride() * std::size_t(bitmap.Height());
    const VP8StatusCode status = api.WebPDecode(data.data(), data.size(), &config);
    api.WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        fail(status);
}

void decodeFirstFrame(ByteView data, TBitmap& bitmap, bool alpha)
{
    const WebpDemuxApi& api = WebpDemuxLibrary();
    WebPAnimDecoderOptions options;
    if (!api.WebPAnimDecoderOptionsInitInternal(&options, WEBP_DEMUX_ABI_VERSION))
        throw Exception(QStringLiteral("WebP error: the library does not match its header"));
    options.color_mode = MODE_BGRA;
    options.use_threads = 1;
    const WebPData whole = {data.data(), data.size()};
    std::unique_ptr<WebPAnimDecoder, AnimFree> decoder(
        api.WebPAnimDecoderNewInternal(&whole, &options, WEBP_DEMUX_ABI_VERSION));
    if (!decoder)
        Damaged("WebP", "the animation cannot be read");
    WebPAnimInfo info;
    if (!api.WebPAnimDecoderGetInfo(decoder.get(), &info) || int(info.canvas_width) != bitmap.Width() ||
        int(info.canvas_height) != bitmap.Height())
        Damaged("WebP", "the animation does not match its header");
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!api.WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        Damaged("WebP", "the first frame cannot be decoded");
    const int width = bitmap.Width();
    uint8_t* top = bitmap.ScanLine(0);
    const std::ptrdiff_t step = bitmap.RowStride();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* in = canvas + std::size_t(y) * std::size_t(width) * 4;
        uint8_t* out = top + y * step;
        if (alpha) {
            std::memcpy(out, in, std::size_t(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}

} // namespace

DecodedPhoto DecodeWebp(ByteView data)
{
    if (data.empty())
        Damaged("WebP", "the file is empty");
    const WebpApi& api = WebpLibrary();
    WebPBitstreamFeatures features;
    if (const VP8StatusCode status =
            api.WebPGetFeaturesInternal(data.data(), data.size(), &features, WEBP_DECODER_ABI_VERSION);
        status != VP8_STATUS_OK)
        fail(status);
    if (features.width <= 0 || features.height <= 0)
        Damaged("WebP", "the picture has no size");
    const bool alpha = features.has_alpha != 0;
    CheckPictureSize(features.width, features.height, alpha ? 32 : 24);

    DecodedPhoto photo;
    photo.bitmap.Allocate(features.width, features.height, alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    if (features.has_animation)
        decodeFirstFrame(data, photo.bitmap, alpha);
    else
        decodeStill(api, data, photo.bitmap, alpha);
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
