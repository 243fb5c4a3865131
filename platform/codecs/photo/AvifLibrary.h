// SPDX-License-Identifier: MIT
// libavif's functions as the AVIF reader and writer use them, loaded the
// first time an AVIF picture is read or written (see
// platform/codecs/photo/SharedLibrary.h). libavif brings its AV1 codecs.
#pragma once

#include <avif/avif.h>

#include "platform/codecs/photo/SharedLibrary.h"

#define MERVANE_AVIF_FUNCTIONS(F) \
    F(avifResultToString)         \
    F(avifDecoderCreate)          \
    F(avifDecoderDestroy)         \
    F(avifDecoderSetIOMemory)     \
    F(avifDecoderParse)           \
    F(avifDecoderNextImage)       \
    F(avifDecoderNthImageMaxExtent) \
    F(avifRGBImageSetDefaults)    \
    F(avifImageYUVToRGB)          \
    F(avifImageRGBToYUV)          \
    F(avifImageCreate)            \
    F(avifImageDestroy)           \
    F(avifImageSetProfileICC)     \
    F(avifImageSetMetadataExif)   \
    F(avifImageSetMetadataXMP)    \
    F(avifCropRectConvertCleanApertureBox) \
    F(avifEncoderCreate)          \
    F(avifEncoderDestroy)         \
    F(avifEncoderWrite)           \
    F(avifRWDataFree)

struct AvifApi {
    MERVANE_AVIF_FUNCTIONS(MERVANE_CODEC_POINTER)
};

// Loads libavif once; throws Exception when it or one of its functions is missing.
const AvifApi& AvifLibrary();
