// SPDX-License-Identifier: MIT
#include "platform/FormatSignatures.h"

#include <cstring>

namespace {

bool startsWith(ByteView data, const char* magic, std::size_t length)
{
    return data.size() >= length && std::memcmp(data.data(), magic, length) == 0;
}

// An ISO box file whose first box is "ftyp" with one of the major brands.
bool isoBrandIs(ByteView data, std::initializer_list<const char*> brands)
{
    if (data.size() < 12 || std::memcmp(data.data() + 4, "ftyp", 4) != 0)
        return false;
    for (const char* b : brands)
        if (std::memcmp(data.data() + 8, b, 4) == 0)
            return true;
    return false;
}

} // namespace

// "BM" and a plausible header size: the file-header's size field is too
// loose to trust, the info header's size is one of a few.
bool StartsLikeBmp(ByteView data)
{
    if (!startsWith(data, "BM", 2) || data.size() < 18)
        return false;
    const uint32_t info =
        uint32_t(data[14]) | uint32_t(data[15]) << 8 | uint32_t(data[16]) << 16 | uint32_t(data[17]) << 24;
    return info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124;
}

bool StartsLikeJpeg(ByteView data) { return startsWith(data, "\xFF\xD8\xFF", 3); }

bool StartsLikePng(ByteView data) { return startsWith(data, "\x89PNG\r\n\x1A\n", 8); }

bool StartsLikeGif(ByteView data) { return startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6); }

bool StartsLikeTiff(ByteView data) { return startsWith(data, "II*\0", 4) || startsWith(data, "MM\0*", 4); }

bool StartsLikePhotoshop(ByteView data) { return startsWith(data, "8BPS", 4); }

bool StartsLikePaintShopPro(ByteView data) { return startsWith(data, "Paint Shop Pro Image File", 25); }

bool StartsLikeSgi(ByteView data) { return startsWith(data, "\x01\xDA", 2); }

// Reserved 0, type 1, a count of at least one.
bool StartsLikeIcon(ByteView data) { return startsWith(data, "\0\0\1\0", 4) && data.size() >= 6 && (data[4] | data[5]); }

// A RIFF file of form "WEBP" (downloads named .jpg are often these).
bool StartsLikeWebp(ByteView data)
{
    return startsWith(data, "RIFF", 4) && data.size() >= 12 && std::memcmp(data.data() + 8, "WEBP", 4) == 0;
}

bool StartsLikeAvif(ByteView data) { return isoBrandIs(data, {"avif", "avis"}); }

bool StartsLikeHeif(ByteView data) { return isoBrandIs(data, {"heic", "heix", "mif1", "msf1", "hevc"}); }

// The bare codestream or the container's signature box.
bool StartsLikeJxl(ByteView data)
{
    return startsWith(data, "\xFF\x0A", 2) || startsWith(data, "\0\0\0\x0CJXL \r\n\x87\n", 12);
}

// P1 to P6 and white space.
bool StartsLikePnm(ByteView data)
{
    return data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' &&
           (data[2] == ' ' || data[2] == '\n' || data[2] == '\r' || data[2] == '\t');
}
