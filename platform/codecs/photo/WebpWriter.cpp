// SPDX-License-Identifier: MIT
// WebP through libwebp. The encoder reads the bitmap rows as they are
// (BGR or BGRA) and converts them once, to YUV for lossy or ARGB for
// lossless; other pixel formats are widened to 24 bits first. The file is
// built in memory and written in one piece, with the ICC profile added
// through libwebpmux when there is one.
#include "platform/codecs/photo/WebpWriter.h"

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/Types.h"
#include "platform/codecs/write/ExifEdit.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/photo/WebpLibrary.h"

namespace {

// The format's own limit on either side.
constexpr int kMaxWebpSide = WEBP_MAX_DIMENSION;

// The returned text goes to fail(), which reads it as Latin-1, so it has to stay within that
// character set. Codes without a case of their own end in the general message.
const char* encodeErrorText(WebPEncodingError error)
{
    switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION: return "the picture size is not possible in WebP";
    case VP8_ENC_ERROR_FILE_TOO_BIG: return "the file would be larger than 4 GiB";
    default: return "the encoder failed";
    }
}

[[noreturn]] void fail(const char* what)
{
    throw Exception(QCoreApplication::translate("WebpWriter", "WebP error: %1").arg(QLatin1String(what)));
}

// What WebPDataClear does; the header's inline version calls libwebp directly.
void clearData(WebPData* data)
{
    // The bytes were allocated inside libwebp, so they go back through its own WebPFree, not
    // through delete. Null is accepted, and the reset to null makes a second call harmless.
    WebpLibrary().WebPFree(const_cast<uint8_t*>(data->bytes));
    *data = {nullptr, 0};
}

// Owns the buffer the encoder's output grows in and frees it on every way out, exceptions
// included. Copying is deleted because two owners would free the same buffer.
struct Encoded {
    WebPMemoryWriter memory;
    Encoded() { WebpLibrary().WebPMemoryWriterInit(&memory); }
    ~Encoded() { WebpLibrary().WebPMemoryWriterClear(&memory); }
    Encoded(const Encoded&) = delete;
    Encoded& operator=(const Encoded&) = delete;
};

// Owns the pixel planes that the import functions allocate. If the init fails, the constructor
// throws and the destructor does not run, but at that point nothing has been imported yet.
struct Picture {
    WebPPicture pic;
    Picture()
    {
        if (!WebpLibrary().WebPPictureInitInternal(&pic, WEBP_ENCODER_ABI_VERSION))
            fail("the library does not match its header");
    }
    ~Picture() { WebpLibrary().WebPPictureFree(&pic); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

// Expects a pf24bit or pf32bit bitmap: whatever is not pf32bit is read as three bytes per pixel,
// so the caller must widen other formats first.
void encode(const TBitmap& bitmap, bool lossless, int quality, Encoded& result)
{
    const WebpApi& api = WebpLibrary();
    WebPConfig config;
    // Starts from the preset so that the fields not set below hold valid values; its quality of 75
    // is replaced further down.
    if (!api.WebPConfigInitInternal(&config, WEBP_PRESET_DEFAULT, 75.f, WEBP_ENCODER_ABI_VERSION))
        fail("the library does not match its header");
    config.lossless = lossless ? 1 : 0;
    // For lossless files the quality is the effort: 75, the library's usual.
    config.quality = float(lossless ? 75 : quality);
    config.method = 4;
    config.thread_level = 1;
    // A quality outside 0 to 100 is refused here, before memory is spent on the pixels.
    if (!api.WebPValidateConfig(&config))
        fail("invalid settings");

    Picture picture;
    WebPPicture& pic = picture.pic;
    pic.width = bitmap.Width();
    pic.height = bitmap.Height();
    // Must be set before the import, which fills ARGB or YUV planes according to it. Set later, a
    // lossless picture would already have lost colour detail in the YUV conversion.
    pic.use_argb = lossless ? 1 : 0;
    const uint8_t* rows = bitmap.ConstScanLine(0);
    const int stride = int(bitmap.ByteStride());
    const bool imported = bitmap.PixelFormat() == TPixelFormat::pf32bit ? api.WebPPictureImportBGRA(&pic, rows, stride)
                                                                         : api.WebPPictureImportBGR(&pic, rows, stride);
    // The size was checked by WriteWebp, so a failed import is taken to mean that the planes could
    // not be allocated.
    if (!imported)
        throw std::bad_alloc();
    // WebPMemoryWrite treats custom_ptr as a WebPMemoryWriter and appends each piece to it, so
    // these two fields belong together.
    pic.writer = api.WebPMemoryWrite;
    pic.custom_ptr = &result.memory;
    if (!api.WebPEncode(&config, &pic))
        fail(encodeErrorText(pic.error_code));
}

} // namespace

// Nothing goes to out until the complete file is in memory, so a failure while encoding or adding
// metadata leaves out without a partial picture.
void WriteWebp(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options)
{
    if (bitmap.Empty())
        throw Exception(QCoreApplication::translate("WebpWriter", "Cannot save an empty picture as WebP"));
    if (bitmap.Width() > kMaxWebpSide || bitmap.Height() > kMaxWebpSide)
        throw Exception(QCoreApplication::translate("WebpWriter", "A WebP picture can be at most %1 x %1 pixels; this one is %2 x %3")
                            .arg(kMaxWebpSide)
                            .arg(bitmap.Width())
                            .arg(bitmap.Height()));
    // A palette picture stays exact; lossy coding would only blur its colours.
    const TPixelFormat format = bitmap.PixelFormat();
    const bool palette =
        format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
    const int quality = options.quality;

    Encoded encoded;
    if (format == TPixelFormat::pf24bit || format == TPixelFormat::pf32bit) {
        encode(bitmap, false, quality, encoded);
    } else {
        // Works on a copy, as the caller's bitmap must not change. Formats that are neither
        // palette nor 24 or 32 bits also come here, but are coded lossy because palette is false
        // for them.
        TBitmap wide(bitmap);
        wide.SetPixelFormat(TPixelFormat::pf24bit);
        encode(wide, palette, quality, encoded);
    }

    const SavedMetadata metadata = MetadataForFile(options.photo, bitmap.Width(), bitmap.Height(), options.metadata);
    // With nothing to embed, the encoder's output already is the whole file, and libwebpmux need
    // not be loaded.
    if (options.photo.icc.isEmpty() && metadata.exif.isEmpty() && metadata.xmp.isEmpty()) {
        out.Write(encoded.memory.mem, encoded.memory.size);
        return;
    }
    const WebPData image = {encoded.memory.mem, encoded.memory.size};
    const WebpMuxApi& muxApi = WebpMuxLibrary();
    // The 0 means the mux refers to the encoder's buffer without copying it, so encoded must stay
    // alive until the file is assembled.
    WebPMux* mux = muxApi.WebPMuxCreateInternal(&image, 0, WEBP_MUX_ABI_VERSION);
    if (!mux)
        fail("the encoded picture cannot be read back");
    // The mux copies each chunk (copy_data 1).
    auto add = [&](const char* fourcc, const QByteArray& body) {
        const WebPData data = {reinterpret_cast<const uint8_t*>(body.constData()), std::size_t(body.size())};
        // An empty body counts as success and adds no chunk. The && chain below stops at the first
        // failure, and assembled then keeps its null pointer.
        return body.isEmpty() || muxApi.WebPMuxSetChunk(mux, fourcc, &data, 1) == WEBP_MUX_OK;
    };
    WebPData assembled = {nullptr, 0};
    const bool ok = add("ICCP", options.photo.icc) && add("EXIF", metadata.exif) && add("XMP ", metadata.xmp) &&
                    muxApi.WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    // Deleted before ok is looked at, so that the failure path does not leak it. The assembled
    // file has a buffer of its own and outlives the mux.
    muxApi.WebPMuxDelete(mux);
    if (!ok) {
        clearData(&assembled);
        fail("the colour profile and metadata cannot be added");
    }
    // WebPData has no destructor, so the assembled file is freed by hand both when the write
    // throws and when it succeeds.
    try {
        out.Write(assembled.bytes, assembled.size);
    } catch (...) {
        clearData(&assembled);
        throw;
    }
    clearData(&assembled);
}
