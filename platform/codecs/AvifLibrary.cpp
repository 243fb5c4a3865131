/*
 * Resolves the AVIF library's functions on the first call and keeps them for later ones.
 */
#include "platform/codecs/AvifLibrary.h"

const AvifApi& AvifLibrary()
{
    static const AvifApi api = [] {
        const SharedLibrary library(MERVANE_LIBAVIF_SONAME, "AVIF");
        AvifApi loaded;
        MERVANE_AVIF_FUNCTIONS(MERVANE_CODEC_RESOLVE)
        return loaded;
    }();
    return api;
}
