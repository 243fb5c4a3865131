/*
 * Resolves the functions of three WebP libraries and hands out one shared table for each. A
 * library is opened at the first call of its own accessor, and concurrent first calls wait for one
 * initialisation. If that throws, the next call tries again.
 */
#include "platform/codecs/WebpLibrary.h"

const WebpApi& WebpLibrary()
{
    static const WebpApi api = [] {
        const SharedLibrary library(MERVANE_LIBWEBP_SONAME, "WebP");
        WebpApi loaded;
        MERVANE_WEBP_FUNCTIONS(MERVANE_CODEC_RESOLVE)
        return loaded;
    }();
    return api;
}

const WebpDemuxApi& WebpDemuxLibrary()
{
    static const WebpDemuxApi api = [] {
        const SharedLibrary library(MERVANE_LIBWEBPDEMUX_SONAME, "WebP");
        WebpDemuxApi loaded;
        MERVANE_WEBP_DEMUX_FUNCTIONS(MERVANE_CODEC_RESOLVE)
        return loaded;
    }();
    return api;
}

const WebpMuxApi& WebpMuxLibrary()
{
    static const WebpMuxApi api = [] {
        const SharedLibrary library(MERVANE_LIBWEBPMUX_SONAME, "WebP");
        WebpMuxApi loaded;
        MERVANE_WEBP_MUX_FUNCTIONS(MERVANE_CODEC_RESOLVE)
        return loaded;
    }();
    return api;
}
