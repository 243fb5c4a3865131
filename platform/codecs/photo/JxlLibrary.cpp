// SPDX-License-Identifier: MIT
#include "platform/codecs/photo/JxlLibrary.h"

MERVANE_CODEC_LIBRARY(JxlApi, JxlLibrary, MERVANE_JXL_FUNCTIONS, MERVANE_LIBJXL_SONAME, "JPEG XL")
MERVANE_CODEC_LIBRARY(JxlThreadsApi, JxlThreadsLibrary, MERVANE_JXL_THREADS_FUNCTIONS, MERVANE_LIBJXL_THREADS_SONAME, "JPEG XL")

// libjxl as Debian builds it reports every refusal on the standard error
// stream as well ("./lib/jxl/decode.cc:990: invalid signature"), through
// the fortified vfprintf, with no way to turn it off. The reader already
// says what is wrong, so those lines, and only those, are dropped here: the
// program's own definition is found before the C library's (the link
// exports it; see CMakeLists.txt) and passes everything else on.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>

namespace {

using VfprintfChk = int (*)(FILE*, int, const char*, va_list);

bool isLibjxlReport(FILE* stream, const char* format, va_list args)
{
    if (stream != stderr || !format || std::strncmp(format, "%s:%d: ", 7) != 0)
        return false;
    va_list copy;
    va_copy(copy, args);
    const char* file = va_arg(copy, const char*);
    va_end(copy);
    return file && std::strncmp(file, "./lib/jxl/", 10) == 0;
}

} // namespace

extern "C" int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list args)
{
    static const auto next = reinterpret_cast<VfprintfChk>(dlsym(RTLD_NEXT, "__vfprintf_chk"));
    if (isLibjxlReport(stream, format, args))
        return 0;
    return next ? next(stream, flag, format, args) : std::vfprintf(stream, format, args);
}
