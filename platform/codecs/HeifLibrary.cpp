/*
 * Builds the table of libheif functions on the first call; later calls share it.
 */
#include "platform/codecs/HeifLibrary.h"

const HeifApi& HeifLibrary()
{
    static const HeifApi api = [] {
        const SharedLibrary library(MERVANE_LIBHEIF_SONAME, "HEIF");
        HeifApi loaded;
        MERVANE_HEIF_FUNCTIONS(MERVANE_CODEC_RESOLVE)
        return loaded;
    }();
    return api;
}
