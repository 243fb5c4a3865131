// SPDX-License-Identifier: MIT
// A codec library opened at run time, the first time a picture needs it:
// most runs of the program never read or write the photo formats, and
// their libraries (with the video codecs behind them) cost more start-up
// time than the rest of the program together.
//
// Each library has a table of function pointers, typed from the library's
// own header (platform/codecs/photo/HeifLibrary.h and the like) and filled here.
// A library or function that cannot be found is a clear error naming both
// the format and the library, never a crash.
#pragma once

class SharedLibrary {
public:
    // Opens the library by its soname through the normal library path.
    // `pictures` names what needs it ("HEIF"), for the error.
    SharedLibrary(const char* soname, const char* pictures);

    // Sets `function` to the library's function called `name`.
    template <typename Function>
    void Resolve(Function*& function, const char* name) const
    {
        function = reinterpret_cast<Function*>(symbol(name));
    }

private:
    void* symbol(const char* name) const;
    [[noreturn]] void fail(const char* reason) const;

    void* handle_;
    const char* soname_;
    const char* pictures_;
};

// A library's function table, one member per function of its list, and
// the accessor that loads the library once (a load that failed is tried
// again on the next call) and resolves every function:
//   #define FOO_FUNCTIONS(F) F(foo_open) F(foo_close)
//   struct FooApi { FOO_FUNCTIONS(MERVANE_CODEC_POINTER) };
//   MERVANE_CODEC_LIBRARY(FooApi, FooLibrary, FOO_FUNCTIONS, "libfoo.so.1", "Foo")
#define MERVANE_CODEC_POINTER(name) decltype(&::name) name = nullptr;
#define MERVANE_CODEC_RESOLVE(name) library.Resolve(loaded.name, #name);
#define MERVANE_CODEC_LIBRARY(Api, accessor, functions, soname, pictures) \
    const Api& accessor()                                                 \
    {                                                                     \
        static const Api api = [] {                                       \
            const SharedLibrary library(soname, pictures);                \
            Api loaded;                                                   \
            functions(MERVANE_CODEC_RESOLVE)                              \
            return loaded;                                                \
        }();                                                              \
        return api;                                                       \
    }
