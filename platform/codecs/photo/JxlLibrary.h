// SPDX-License-Identifier: MIT
// libjxl's functions as the JPEG XL reader uses them, loaded the first time
// a JPEG XL picture is read (see platform/codecs/photo/SharedLibrary.h), and those
// of its thread pool, libjxl_threads, a library of its own.
//
// The headers' C++ helpers (JxlDecoderMake, ...) call the libraries
// directly; the reader holds the objects with its own deleters instead.
#pragma once

#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>

#include "platform/codecs/photo/SharedLibrary.h"

#define MERVANE_JXL_FUNCTIONS(F)       \
    F(JxlDecoderCreate)                \
    F(JxlDecoderDestroy)               \
    F(JxlDecoderSubscribeEvents)       \
    F(JxlDecoderSetParallelRunner)     \
    F(JxlDecoderSetUnpremultiplyAlpha) \
    F(JxlDecoderSetInput)              \
    F(JxlDecoderCloseInput)            \
    F(JxlDecoderProcessInput)          \
    F(JxlDecoderGetBasicInfo)          \
    F(JxlDecoderGetICCProfileSize)     \
    F(JxlDecoderGetColorAsICCProfile)  \
    F(JxlDecoderSetImageOutCallback)   \
    F(JxlDecoderSetCoalescing)         \
    F(JxlDecoderGetFrameHeader)

#define MERVANE_JXL_THREADS_FUNCTIONS(F)    \
    F(JxlResizableParallelRunnerCreate)     \
    F(JxlResizableParallelRunnerDestroy)    \
    F(JxlResizableParallelRunner)           \
    F(JxlResizableParallelRunnerSetThreads) \
    F(JxlResizableParallelRunnerSuggestThreads)

struct JxlApi {
    MERVANE_JXL_FUNCTIONS(MERVANE_CODEC_POINTER)
};
struct JxlThreadsApi {
    MERVANE_JXL_THREADS_FUNCTIONS(MERVANE_CODEC_POINTER)
};

// Each loads its library once; throws Exception when it or one of its
// functions is missing.
const JxlApi& JxlLibrary();
const JxlThreadsApi& JxlThreadsLibrary();
