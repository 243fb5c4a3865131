// SPDX-License-Identifier: MIT
#include "platform/FormatSignatures.h"

#include <cstring>

#include "platform/codecs/AvifReader.h"
#include "platform/codecs/BmpReader.h"
#include "platform/codecs/GifReader.h"
#include "platform/codecs/IcoReader.h"
#include "platform/codecs/HeifReader.h"
#include "platform/codecs/JpegReader.h"
#include "platform/codecs/JxlReader.h"
#include "platform/codecs/PaintShopProReader.h"
#include "platform/codecs/PhotoshopReader.h"
#include "platform/codecs/PngReader.h"
#include "platform/codecs/PnmReader.h"
#include "platform/codecs/SgiReader.h"
#include "platform/codecs/TiffReader.h"
#include "platform/codecs/WebpReader.h"

namespace {

struct Signature {
    const char* magic;
    std::size_t length;
    GraphicLoader load;
};

// Only magic numbers long or distinctive enough not to occur by chance at
// the start of another format's file.
const Signature kSignatures[] = {
    {"\xFF\xD8\xFF", 3, LoadJpeg},
    {"\x89PNG\r\n\x1A\n", 8, LoadPng},
    {"GIF87a", 6, LoadGif},
    {"GIF89a", 6, LoadGif},
    {"II*\0", 4, LoadTiff},
    {"MM\0*", 4, LoadTiff},
    {"8BPS", 4, LoadPhotoshop},
    {"Paint Shop Pro Image File", 25, LoadPaintShopPro},
    {"\x01\xDA", 2, LoadSgi},
};

bool startsWith(ByteView data, const char* magic, std::size_t length)
{
    return data.size() >= length && std::memcmp(data.data(), magic, length) == 0;
}

} // namespace

GraphicLoader LoaderBySignature(ByteView data)
{
    for (const Signature& s : kSignatures)
        if (startsWith(data, s.magic, s.length))
            return s.load;
    // "BM" and a plausible header size: the file-header's size field is
    // too loose to trust, the info header's size is one of a few.
    if (startsWith(data, "BM", 2) && data.size() >= 18) {
        const uint32_t info = uint32_t(data[14]) | uint32_t(data[15]) << 8 | uint32_t(data[16]) << 16 |
                              uint32_t(data[17]) << 24;
        if (info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124)
            return LoadBmp;
    }
    // Icons: reserved 0, type 1, a count of at least one.
    if (startsWith(data, "\0\0\1\0", 4) && data.size() >= 6 && (data[4] | data[5]))
        return LoadIcon;
    // WebP: a RIFF file of form "WEBP" (downloads named .jpg are often these).
    if (startsWith(data, "RIFF", 4) && data.size() >= 12 && std::memcmp(data.data() + 8, "WEBP", 4) == 0)
        return LoadWebp;
    // HEIF and AVIF: an ISO box file whose first box is "ftyp" with a major
    // brand of the family.
    if (data.size() >= 12 && std::memcmp(data.data() + 4, "ftyp", 4) == 0) {
        const auto brand = [&](const char* b) { return std::memcmp(data.data() + 8, b, 4) == 0; };
        if (brand("avif") || brand("avis"))
            return LoadAvif;
        if (brand("heic") || brand("heix") || brand("mif1") || brand("msf1") || brand("hevc"))
            return LoadHeif;
    }
    // JPEG XL: the bare codestream or the container's signature box.
    if (startsWith(data, "\xFF\x0A", 2) || startsWith(data, "\0\0\0\x0CJXL \r\n\x87\n", 12))
        return LoadJxl;
    // Netpbm: P1 to P6 and white space.
    if (data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' &&
        (data[2] == ' ' || data[2] == '\n' || data[2] == '\r' || data[2] == '\t'))
        return LoadPnm;
    return nullptr;
}
