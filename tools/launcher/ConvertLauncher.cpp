// SPDX-License-Identifier: MIT
// The mervane-convert command: sets up glibc's allocator, then runs the
// tool itself (libexec/mervane/mervane-convert).
//
// A photograph of 24 megapixels takes some 18000 pages of memory, and on a
// machine whose kernel gives huge pages only when asked, every page of
// fresh memory costs a fault: a fifth of the time of a whole conversion.
// glibc's allocator asks for huge pages when its start-up setting says so;
// that setting can only come from the environment of a starting process,
// so this small program sets it and starts the tool, which costs next to
// nothing, where the tool starting itself again would load its libraries
// twice. A setting the user made is left alone.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

void askForHugePages()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
        return;
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += "glibc.malloc.hugetlb=1";
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
}

// This program's own folder, with a trailing slash; empty when unknown.
std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string self(path, std::size_t(n));
    return self.substr(0, self.rfind('/') + 1);
}

} // namespace

int main(int, char** argv)
{
    askForHugePages();
    const std::string folder = ownFolder();
    // Installed: bin/ beside libexec/; built: the build folder holds both.
    const std::string places[] = {folder + "../libexec/mervane/mervane-convert",
                                  folder + "libexec/mervane/mervane-convert"};
    int error = ENOENT;
    for (const std::string& tool : places) {
        execv(tool.c_str(), argv);
        if (errno != ENOENT)
            error = errno;
    }
    std::fprintf(stderr, "mervane-convert: cannot start %s: %s\n", places[0].c_str(), std::strerror(error));
    return 127;
}
