// SPDX-License-Identifier: MIT
// A codec library or function that cannot be loaded is a clear error that
// names the format and the library, not a crash on a null pointer.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/Types.h"
#include "platform/codecs/photo/SharedLibrary.h"

namespace {

using Function = int(void);

// Loads `soname` and resolves `function`; returns the error, empty if none.
QString loadError(const char* soname, const char* function)
{
    try {
        const SharedLibrary library(soname, "HEIF");
        Function* resolved = nullptr;
        library.Resolve(resolved, function);
        EXPECT_NE(resolved, nullptr);
        return {};
    } catch (const Exception& e) {
        return e.message();
    }
}

} // namespace

TEST(SharedLibrary, MissingLibraryOrFunctionIsAClearError)
{
    struct Case {
        const char* soname;
        const char* function;
        const char* error;   // the start of the message; nullptr: it loads
        const char* missing; // what the loader's reason names
    };
    const Case cases[] = {
        {"libz.so.1", "zlibVersion", nullptr, nullptr},
        {"libmervane-absent.so.1", "zlibVersion", "HEIF pictures need libmervane-absent.so.1, which cannot be loaded: ",
         "libmervane-absent.so.1"},
        {"libz.so.1", "heif_context_alloc", "HEIF pictures need libz.so.1, which cannot be loaded: ",
         "heif_context_alloc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname + std::string(" ") + c.function);
        const QString error = loadError(c.soname, c.function);
        if (!c.error) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
        EXPECT_TRUE(error.mid(int(std::strlen(c.error))).contains(QLatin1String(c.missing))) << error.toStdString();
    }
}
