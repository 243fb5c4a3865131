// SPDX-License-Identifier: MIT
// JPEG XL through libjxl. The decoder reports the basic information (size,
// alpha, orientation) first; the size is checked against our limit before
// any frame is decoded. The pixels come row piece by row piece through a
// callback, on the library's worker threads, and go straight into the
// bitmap rows (RGB turned into BGR on the way).
//
// Damaged data: a file cut short ("Damaged JPEG XL file: the file ends
// early") or one the library refuses is an error; no partial picture is kept.
#include "platform/codecs/photo/JxlReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include <QCoreApplication>

#include "platform/ColourProfile.h"
#include "platform/Parallel.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/photo/JxlLibrary.h"
#include "platform/codecs/read/PhotoReading.h"

namespace {

struct Target {
    uint8_t* top;
    std::ptrdiff_t step;
    int width, height;
    int bytes; // 3 or 4 in the bitmap and in what libjxl hands over
};

extern "C" void onPixels(void* opaque, size_t x, size_t y, size_t count, const void* pixels)
{
    const auto* t = static_cast<const Target*>(opaque);
    if (y >= size_t(t->height) || x >= size_t(t->width))
        return;
    count = std::min(count, size_t(t->width) - x);
    const auto* in = static_cast<const uint8_t*>(pixels);
    uint8_t* out = t->top + std::ptrdiff_t(y) * t->step + std::ptrdiff_t(x) * t->bytes;
    for (size_t i = 0; i < count; ++i, in += t->bytes, out += t->bytes) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        if (t->bytes == 4)
            out[3] = in[3];
    }
}

struct DecoderFree {
    void operator()(JxlDecoder* d) const { JxlLibrary().JxlDecoderDestroy(d); }
};
struct RunnerFree {
    void operator()(void* r) const { JxlThreadsLibrary().JxlResizableParallelRunnerDestroy(r); }
};

// The layers that make up the first frame: zero-duration frames are drawn
// one over the other into it, each costing a decode and a blend, so a small
// file of thousands of them would take minutes. Their number and their
// summed area are bounded, well above what a layered picture from an editor
// has.
constexpr int kMaxLayers = 256;
constexpr double kMaxLayerPixels = 512e6;

// Counts the layers of the first frame before any is decoded: a decoder of
// its own, not blending, is told only of frame headers and skips the rest.
void checkLayers(const JxlApi& api, ByteView data)
{
    const std::unique_ptr<JxlDecoder, DecoderFree> decoder(api.JxlDecoderCreate(nullptr));
    if (!decoder)
        throw std::bad_alloc();
    JxlDecoder* dec = decoder.get();
    if (api.JxlDecoderSubscribeEvents(dec, JXL_DEC_FRAME) != JXL_DEC_SUCCESS ||
        api.JxlDecoderSetCoalescing(dec, JXL_FALSE) != JXL_DEC_SUCCESS ||
        api.JxlDecoderSetInput(dec, data.data(), data.size()) != JXL_DEC_SUCCESS)
        throw Exception(QCoreApplication::translate("JxlReader", "JPEG XL error: the decoder cannot be set up"));
    api.JxlDecoderCloseInput(dec);
    int layers = 0;
    double pixels = 0;
    for (;;) {
        const JxlDecoderStatus status = api.JxlDecoderProcessInput(dec);
        if (status != JXL_DEC_FRAME)
            return; // the decode proper reports what is wrong
        JxlFrameHeader header;
        if (api.JxlDecoderGetFrameHeader(dec, &header) != JXL_DEC_SUCCESS)
            return;
        ++layers;
        pixels += double(header.layer_info.xsize) * double(header.layer_info.ysize);
        if (layers > kMaxLayers)
            throw Exception(QCoreApplication::translate("JxlReader", "JPEG XL file has too many layers in its first frame (more than %1)").arg(kMaxLayers));
        if (pixels > kMaxLayerPixels)
            throw Exception(QCoreApplication::translate("JxlReader", "JPEG XL file has too large layers in its first frame (more than %1 megapixels)")
                                .arg(kMaxLayerPixels / 1e6));
        if (header.duration != 0 || header.is_last)
            return;
    }
}

} // namespace

DecodedPhoto DecodeJxl(ByteView data)
{
    if (data.empty())
        Damaged("JPEG XL", QT_TRANSLATE_NOOP("Codec", "the file is empty"));
    const JxlApi& api = JxlLibrary();
    const JxlThreadsApi& threads = JxlThreadsLibrary();
    const std::unique_ptr<JxlDecoder, DecoderFree> decoder(api.JxlDecoderCreate(nullptr));
    const std::unique_ptr<void, RunnerFree> runner(threads.JxlResizableParallelRunnerCreate(nullptr));
    if (!decoder || !runner)
        throw std::bad_alloc();
    JxlDecoder* dec = decoder.get();
    if (api.JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        api.JxlDecoderSetParallelRunner(dec, threads.JxlResizableParallelRunner, runner.get()) != JXL_DEC_SUCCESS ||
        api.JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE) != JXL_DEC_SUCCESS)
        throw Exception(QCoreApplication::translate("JxlReader", "JPEG XL error: the decoder cannot be set up"));
    if (api.JxlDecoderSetInput(dec, data.data(), data.size()) != JXL_DEC_SUCCESS)
        throw Exception(QCoreApplication::translate("JxlReader", "JPEG XL error: the decoder cannot be set up"));
    api.JxlDecoderCloseInput(dec);
    checkLayers(api, data);

    DecodedPhoto photo;
    bool greyFile = false;
    Target target = {};
    JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    for (;;) {
        const JxlDecoderStatus status = api.JxlDecoderProcessInput(dec);
        switch (status) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (api.JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS)
                Damaged("JPEG XL", QT_TRANSLATE_NOOP("Codec", "the header cannot be read"));
            // Orientations 5 to 8 swap the sides.
            const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
            const uint64_t width = transposed ? info.ysize : info.xsize;
            const uint64_t height = transposed ? info.xsize : info.ysize;
            const bool alpha = info.alpha_bits > 0;
            greyFile = info.num_color_channels == 1;
            if (width == 0 || height == 0)
                Damaged("JPEG XL", QT_TRANSLATE_NOOP("Codec", "the picture has no size"));
            CheckPictureSize(int64_t(width), int64_t(height), alpha ? 32 : 24);
            photo.bitmap.Allocate(int(width), int(height), alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
            target = {photo.bitmap.ScanLine(0), photo.bitmap.RowStride(), int(width), int(height), alpha ? 4 : 3};
            format.num_channels = uint32_t(target.bytes);
            const size_t suggested = threads.JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize);
            threads.JxlResizableParallelRunnerSetThreads(
                runner.get(), std::min<size_t>(suggested, std::size_t(WorkerThreads())));
            break;
        }
        case JXL_DEC_COLOR_ENCODING: {
            size_t size = 0;
            if (api.JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) ==
                    JXL_DEC_SUCCESS &&
                size > 0 && size < MaxPictureBytes()) {
                QByteArray icc(qsizetype(size), Qt::Uninitialized);
                if (api.JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                       reinterpret_cast<uint8_t*>(icc.data()), size) == JXL_DEC_SUCCESS)
                    photo.icc = std::move(icc);
            }
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (!target.top)
                Damaged("JPEG XL", QT_TRANSLATE_NOOP("Codec", "pixels come before the header"));
            if (api.JxlDecoderSetImageOutCallback(dec, &format, onPixels, &target) != JXL_DEC_SUCCESS)
                throw Exception(QCoreApplication::translate("JxlReader", "JPEG XL error: the decoder refuses the pixel format"));
            break;
        case JXL_DEC_FULL_IMAGE:
            // The first frame is all we show.
            SettleDecodedColour(photo.bitmap, photo.icc, greyFile);
            {
                PhotoInfo boxes = ReadJxlPhoto(data);
                photo.exif = std::move(boxes.exif);
                photo.xmp = std::move(boxes.xmp);
            }
            return photo;
        case JXL_DEC_SUCCESS:
            Damaged("JPEG XL", QT_TRANSLATE_NOOP("Codec", "the file holds no frame"));
        case JXL_DEC_NEED_MORE_INPUT:
            Damaged("JPEG XL", QT_TRANSLATE_NOOP("Codec", "the file ends early"));
        case JXL_DEC_ERROR:
            Damaged("JPEG XL", QT_TRANSLATE_NOOP("Codec", "the decoder refuses the data"));
        default:
            // Events we did not ask for (preview, frame, JPEG reconstruction) pass.
            break;
        }
    }
}

std::unique_ptr<TGraphic> LoadJxl(ByteView data, const QString&)
{
    return AsGraphic(DecodeJxl(data));
}
