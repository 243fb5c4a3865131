// SPDX-License-Identifier: MIT
#include "platform/codecs/photo/SharedLibrary.h"

#include <dlfcn.h>

#include <QCoreApplication>

#include "platform/Types.h"

// Opens a library and looks up its functions, turning either failure into an Exception that
// carries the loader's own text. Both strings are kept as pointers, so they must outlive the
// object.
SharedLibrary::SharedLibrary(const char* soname, const char* pictures)
    : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)), soname_(soname), pictures_(pictures)
{
    // Never closed: the codecs keep worker threads and caches for the life
    // of the process.
    if (!handle_)
        fail(dlerror());
}

void* SharedLibrary::symbol(const char* name) const
{
    // Clears any older error, so the text read below belongs to this lookup.
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        // A symbol can resolve to null without an error; the name then serves as the reason.
        const char* reason = dlerror();
        fail(reason ? reason : name);
    }
    return address;
}

void SharedLibrary::fail(const char* reason) const
{
    throw Exception(QCoreApplication::translate("SharedLibrary", "%1 pictures need %2, which cannot be loaded: %3")
                        .arg(QString::fromUtf8(pictures_), QString::fromUtf8(soname_), QString::fromUtf8(reason)));
}
