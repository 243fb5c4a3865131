/*
 * Fills two separate function tables, for libjxl and its threads library, each on first use.
 */
#include "platform/codecs/JxlLibrary.h"

const JxlApi& JxlLibrary()
{
    static const JxlApi api = [] {
        const SharedLibrary library(MERVANE_LIBJXL_SONAME, "JPEG XL");
        JxlApi loaded;
        MERVANE_JXL_FUNCTIONS(MERVANE_CODEC_RESOLVE)
        return loaded;
    }();
    return api;
}

const JxlThreadsApi& JxlThreadsLibrary()
{
    // An exception in the lambda leaves the static unset, so the next call tries again.
    static const JxlThreadsApi api = [] {
        const SharedLibrary library(MERVANE_LIBJXL_THREADS_SONAME, "JPEG XL");
        JxlThreadsApi loaded;
        MERVANE_JXL_THREADS_FUNCTIONS(MERVANE_CODEC_RESOLVE)
        return loaded;
    }();
    return api;
}
