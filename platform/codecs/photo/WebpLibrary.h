// SPDX-License-Identifier: MIT
// libwebp's functions as the WebP reader and writer use them, loaded the
// first time a WebP picture is read or written (see
// platform/codecs/photo/SharedLibrary.h). The container functions live in two
// libraries of their own, each loaded when first needed: libwebpdemux
// (profiles and animations, when reading) and libwebpmux (adding a profile,
// when writing).
//
// The headers' inline helpers (WebPGetFeatures, WebPConfigInit, ...) call
// the libraries directly; the callers use the functions they wrap, with the
// headers' ABI version, instead.
#pragma once

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "platform/codecs/photo/SharedLibrary.h"

#define MERVANE_WEBP_FUNCTIONS(F)    \
    F(WebPGetFeaturesInternal)       \
    F(WebPInitDecoderConfigInternal) \
    F(WebPDecode)                    \
    F(WebPFreeDecBuffer)             \
    F(WebPConfigInitInternal)        \
    F(WebPValidateConfig)            \
    F(WebPPictureInitInternal)       \
    F(WebPPictureImportBGR)          \
    F(WebPPictureImportBGRA)         \
    F(WebPPictureFree)               \
    F(WebPEncode)                    \
    F(WebPMemoryWriterInit)          \
    F(WebPMemoryWriterClear)         \
    F(WebPMemoryWrite)               \
    F(WebPFree)

#define MERVANE_WEBP_DEMUX_FUNCTIONS(F)   \
    F(WebPDemuxInternal)                  \
    F(WebPDemuxGetI)                      \
    F(WebPDemuxGetChunk)                  \
    F(WebPDemuxReleaseChunkIterator)      \
    F(WebPDemuxDelete)                    \
    F(WebPDemuxGetFrame)                  \
    F(WebPDemuxReleaseIterator)

#define MERVANE_WEBP_MUX_FUNCTIONS(F) \
    F(WebPMuxCreateInternal)          \
    F(WebPMuxSetChunk)                \
    F(WebPMuxAssemble)                \
    F(WebPMuxDelete)

struct WebpApi {
    MERVANE_WEBP_FUNCTIONS(MERVANE_CODEC_POINTER)
};
struct WebpDemuxApi {
    MERVANE_WEBP_DEMUX_FUNCTIONS(MERVANE_CODEC_POINTER)
};
struct WebpMuxApi {
    MERVANE_WEBP_MUX_FUNCTIONS(MERVANE_CODEC_POINTER)
};

// Each loads its library once; throws Exception when it or one of its
// functions is missing.
const WebpApi& WebpLibrary();
const WebpDemuxApi& WebpDemuxLibrary();
const WebpMuxApi& WebpMuxLibrary();
