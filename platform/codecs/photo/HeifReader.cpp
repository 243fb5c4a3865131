// SPDX-License-Identifier: MIT
// HEIF through libheif. The library parses the boxes, decodes the HEVC (or
// AV1) image items, assembles grids and applies the file's crop, rotation
// and mirroring; we check the size against our own limit before it decodes
// anything and copy its interleaved RGB(A) into the bitmap rows.
//
// Damaged data: whatever libheif refuses (a box cut short, a broken coded
// image) is an error with the library's text; no partial picture is kept.
#include "platform/codecs/photo/HeifReader.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "platform/ColourProfile.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/FileAlpha.h"
#include "platform/codecs/photo/HeifCodedSize.h"
#include "platform/codecs/photo/HeifLibrary.h"
#include "platform/codecs/read/PhotoReading.h"

namespace {

struct ContextFree {
    void operator()(heif_context* c) const { HeifLibrary().heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { HeifLibrary().heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { HeifLibrary().heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { HeifLibrary().heif_decoding_options_free(o); }
};

void check(const heif_error& error)
{
    if (error.code == heif_error_Ok)
        return;
    // Memory errors include the library's size limit: a clear error as well.
    throw Exception(QCoreApplication::translate("HeifReader", "HEIF error: %1").arg(QString::fromUtf8(error.message)));
}

void readColour(const HeifApi& api, const heif_image_handle* handle, DecodedPhoto& photo)
{
    const std::size_t iccSize = api.heif_image_handle_get_raw_color_profile_size(handle);
    if (iccSize > 0) {
        QByteArray icc(qsizetype(iccSize), Qt::Uninitialized);
        if (api.heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            photo.icc = std::move(icc);
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (api.heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
        photo.hasCodedColour = true;
        photo.codedColour = {uint16_t(nclx->color_primaries), uint16_t(nclx->transfer_characteristics),
                             uint16_t(nclx->matrix_coefficients), nclx->full_range_flag != 0};
        api.heif_nclx_color_profile_free(nclx);
    }
}

// The first EXIF and XMP items of the primary image. An item that is too
// large or cannot be read is left out.
void readMetadata(const HeifApi& api, const heif_image_handle* handle, DecodedPhoto& photo)
{
    const int count = api.heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
    if (count <= 0 || count > 1024)
        return;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    const int listed = api.heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
    for (int i = 0; i < listed; ++i) {
        const std::string type = api.heif_image_handle_get_metadata_type(handle, ids[std::size_t(i)]);
        const char* content = api.heif_image_handle_get_metadata_content_type(handle, ids[std::size_t(i)]);
        const bool exif = type == "Exif" && photo.exif.isEmpty();
        const bool xmp = type == "mime" && content && std::string(content) == "application/rdf+xml" && photo.xmp.isEmpty();
        const std::size_t size = api.heif_image_handle_get_metadata_size(handle, ids[std::size_t(i)]);
        if ((!exif && !xmp) || size == 0 || size > std::size_t(kMaxMetadataBytes))
            continue;
        QByteArray block(qsizetype(size), Qt::Uninitialized);
        if (api.heif_image_handle_get_metadata(handle, ids[std::size_t(i)], block.data()).code != heif_error_Ok)
            continue;
        if (exif)
            photo.exif = ExifTiffStructure(block);
        else
            photo.xmp = block;
    }
}

// Whether every pixel is grey (B = G = R): a grey profile then describes them.
bool allGrey(const TBitmap& bitmap)
{
    const int bytes = bitmap.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* p = bitmap.ConstScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += bytes)
            if (p[0] != p[1] || p[1] != p[2])
                return false;
    }
    return true;
}

} // namespace

DecodedPhoto DecodeHeif(ByteView data)
{
    if (data.empty())
        Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "the file is empty"));
    const HeifApi& api = HeifLibrary();
    std::unique_ptr<heif_context, ContextFree> context(api.heif_context_alloc());
    if (!context)
        throw std::bad_alloc();
    // libheif refuses larger pictures itself, before it allocates them.
    api.heif_context_set_maximum_image_size_limit(context.get(), kMaxPictureSide);
    api.heif_context_set_max_decoding_threads(context.get(), 2);
    check(api.heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr));

    heif_image_handle* rawHandle = nullptr;
    check(api.heif_context_get_primary_image_handle(context.get(), &rawHandle));
    std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);

    // The size as shown, after rotation: what the bitmap will hold.
    const int width = api.heif_image_handle_get_width(handle.get());
    const int height = api.heif_image_handle_get_height(handle.get());
    const bool alpha = api.heif_image_handle_has_alpha_channel(handle.get()) != 0;
    if (width <= 0 || height <= 0)
        Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "the primary image has no size"));
    CheckPictureSize(width, height, alpha ? 32 : 24);
    // A coded image without a bit depth has no valid decoder setup: the
    // HEVC decoder can hang on such a stream instead of failing.
    if (api.heif_image_handle_get_luma_bits_per_pixel(handle.get()) <= 0)
        Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "the image has no bit depth"));
    // The coded streams may claim a far larger picture than the file's
    // header: the HEVC decoder would allocate and spend minutes on it.
    // Nothing coded is larger than the stored size plus the coding alignment.
    const int ispeWidth = api.heif_image_handle_get_ispe_width(handle.get());
    const int ispeHeight = api.heif_image_handle_get_ispe_height(handle.get());
    const int stored = std::max({width, height, ispeWidth, ispeHeight});
    if (ispeWidth > 0 && ispeHeight > 0)
        CheckHeifCodedSizes(data, ispeWidth, ispeHeight);
    else
        CheckHeifCodedSizes(data, stored, stored);
    api.heif_context_set_maximum_image_size_limit(context.get(), std::min(kMaxPictureSide, stored + 128));

    DecodedPhoto photo;
    readColour(api, handle.get(), photo);
    readMetadata(api, handle.get(), photo);

    std::unique_ptr<heif_decoding_options, OptionsFree> options(api.heif_decoding_options_alloc());
    if (!options)
        throw std::bad_alloc();
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    check(api.heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()));
    std::unique_ptr<heif_image, ImageFree> image(rawImage);

    int stride = 0;
    const uint8_t* pixels = api.heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int decodedWidth = api.heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = api.heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || decodedWidth != width || decodedHeight != height ||
        api.heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8)
        Damaged("HEIF", QT_TRANSLATE_NOOP("Codec", "the decoded image does not match its header"));

    TBitmap& bitmap = photo.bitmap;
    bitmap.Allocate(width, height, alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    const int bytes = alpha ? 4 : 3;
    uint8_t* top = bitmap.ScanLine(0);
    const std::ptrdiff_t step = bitmap.RowStride();
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels + std::ptrdiff_t(y) * stride;
        uint8_t* out = top + y * step;
        for (int x = 0; x < width; ++x, in += bytes, out += bytes) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (alpha)
                out[3] = in[3];
        }
    }
    if (alpha && api.heif_image_handle_is_premultiplied_alpha(handle.get()))
        Unpremultiply(bitmap);
    if (photo.icc.isEmpty() && photo.hasCodedColour &&
        !ToneMappedToSrgb(bitmap, photo.codedColour.primaries, photo.codedColour.transfer))
        photo.icc = CodePointProfile(photo.codedColour.primaries, photo.codedColour.transfer);
    if (KindOfProfile(photo.icc) != ProfileKind::Rgb)
        SettleDecodedColour(bitmap, photo.icc, KindOfProfile(photo.icc) == ProfileKind::Grey && allGrey(bitmap));
    return photo;
}

std::unique_ptr<TGraphic> LoadHeif(ByteView data, const QString&)
{
    return AsGraphic(DecodeHeif(data));
}
