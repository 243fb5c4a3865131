// SPDX-License-Identifier: MIT
#include "platform/codecs/read/TgaReader.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"
#include "platform/codecs/FileAlpha.h"

namespace {

// Turns the bytes of a TGA file into a bitmap. Header, identification field and colour map are
// read in order through a cursor, and the pixels through a raw pointer that starts where the
// cursor stopped. The one jump is to the end of the data, where a footer may lead to a statement
// about alpha; it is looked up before the colour map because it decides how map entries and pixels
// are taken. From these the loader picks one output format and one row conversion, and a single
// loop then unpacks, places, converts and mirrors each row. Damaged and unsupported input ends in
// an exception.
constexpr const char* kKind = "TGA";
constexpr CursorErrors kErrors{kKind, "the file ends early", "an offset points outside the file"};

// The run-length types are the plain ones plus 8, which lets LoadTga subtract 8 and treat 9, 10
// and 11 as 1, 2 and 3.
enum ImageType : uint8_t {
    kColourMapped = 1,
    kTrueColour = 2,
    kGrey = 3,
    kColourMappedRle = 9,
    kTrueColourRle = 10,
    kGreyRle = 11,
};

struct Header {
    int idLength = 0;
    int colourMapType = 0;
    int imageType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int pixelBits = 0;
    int alphaBits = 0;
    bool rightToLeft = false;
    bool topDown = false;
};

// Fields are read in file order, so a read or skip added here shifts those after it. The size test
// covers all 18 bytes, and the cursor is left on the identification field.
Header readHeader(ByteCursor& in)
{
    if (in.Size() < 18)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the header is incomplete"));
    Header h;
    h.idLength = in.U8();
    h.colourMapType = in.U8();
    h.imageType = in.U8();
    h.mapFirst = in.U16LE();
    h.mapLength = in.U16LE();
    h.mapEntryBits = in.U8();
    in.Skip(4); // x and y origin: screen placement only
    h.width = in.U16LE();
    h.height = in.U16LE();
    h.pixelBits = in.U8();
    // The low four bits count the alpha bits, 0x10 means that columns run from the right, and 0x20
    // that the first row is the top one: 0x28 gives 8 alpha bits and top-down rows.
    const uint8_t descriptor = in.U8();
    h.alphaBits = descriptor & 0x0F;
    h.rightToLeft = descriptor & 0x10;
    h.topDown = descriptor & 0x20;
    return h;
}

// What a TGA 2.0 file says of its alpha, in the attributes type of its
// extension area. Files without one (TGA 1.0, or 2.0 without the area)
// leave it open.
enum class AlphaUse { Unstated, NotAlpha, Straight, Premultiplied };

// Works backwards from the end of the data: the footer, the offset in it, then one byte of the
// extension area. Whatever does not fit gives Unstated instead of an exception, so a broken tail
// does not stop the picture from loading.
AlphaUse statedAlphaUse(ByteView data)
{
    // The footer: extension area offset, developer area offset, signature.
    static const char kSignature[] = "TRUEVISION-XFILE.";
    constexpr std::size_t kFooterSize = 26;
    constexpr std::size_t kExtensionSize = 495;
    constexpr std::size_t kAttributesAt = 494;
    if (data.size() < 18 + kFooterSize)
        return AlphaUse::Unstated;
    const uint8_t* footer = data.data() + data.size() - kFooterSize;
    // The comparison includes the terminating zero of the string. That makes 18 bytes, which with
    // the two 4-byte offsets before them fill the 26 bytes of the footer.
    if (std::memcmp(footer + 8, kSignature, sizeof kSignature) != 0)
        return AlphaUse::Unstated;
    const uint32_t offset = ReadU32LE(footer);
    const std::size_t footerAt = data.size() - kFooterSize;
    // The area must lie between the 18-byte header and the footer. Since offset > footerAt is
    // tested first, the unsigned subtraction cannot wrap, and passing the whole test puts byte 494
    // inside the data.
    if (offset < 18 || offset > footerAt || footerAt - offset < kExtensionSize)
        return AlphaUse::Unstated;
    // The area's own size is 495; some writers record 494 but still write
    // the attributes type in its place.
    if (ReadU16LE(data.data() + offset) < kAttributesAt)
        return AlphaUse::Unstated;
    switch (data[offset + kAttributesAt]) {
    case 0: // no alpha
    case 1: // undefined data, may be ignored
    case 2: // undefined data, to be kept
        return AlphaUse::NotAlpha;
    case 3: return AlphaUse::Straight;
    case 4: return AlphaUse::Premultiplied;
    default: return AlphaUse::Unstated;
    }
}

// One colour-map entry or true-colour pixel of 15, 16, 24 or 32 bits as a
// straight-alpha colour.
QRgb entryColour(const uint8_t* p, int bits, bool withAlpha)
{
    switch (bits) {
    case 15:
    case 16: {
        // The top bit is not looked at, so 15 and 16 bits give the same opaque colour: 0x7C00 and
        // 0xFC00 both have red 31 and no green or blue.
        const unsigned v = ReadU16LE(p);
        return qRgb(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    }
    case 24: return qRgb(p[2], p[1], p[0]);
    default: return qRgba(p[2], p[1], p[0], withAlpha ? p[3] : 255);
    }
}

// Run-length packets may run on from one row into the next, so the state
// lives across rows.
struct RleState {
    // Pixels of the current packet still to be written; 0 means that a packet byte has to be read
    // next.
    int left = 0;
    bool repeat = false;
    uint8_t pixel[4] = {};
};

// Fills one row of count pixels and moves p past the bytes used. A packet that reaches beyond the
// row is cut there and the rest kept in s: with 10 pixels to a row, a packet of 15 gives 10 now
// and leaves 5 for the next call. Rows must therefore be unpacked in file order with the same p
// and s.
void unpackRleRow(const uint8_t*& p, const uint8_t* end, uint8_t* out, int count, int bpp, RleState& s)
{
    int x = 0;
    while (x < count) {
        if (s.left == 0) {
            if (p >= end)
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));
            const uint8_t packet = *p++;
            // The low seven bits hold the count less one and the high bit marks a repeat: 0x82
            // repeats the next pixel 3 times, 0x02 is followed by 3 separate pixels. The count is
            // at least 1, so the loop always advances.
            s.left = (packet & 0x7F) + 1;
            s.repeat = packet & 0x80;
            if (s.repeat) {
                if (end - p < bpp)
                    Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));
                std::memcpy(s.pixel, p, std::size_t(bpp));
                p += bpp;
            }
        }
        const int n = std::min(s.left, count - x);
        uint8_t* o = out + std::size_t(x) * bpp;
        if (s.repeat) {
            if (bpp == 1)
                std::memset(o, s.pixel[0], std::size_t(n));
            else
                for (int i = 0; i < n; ++i, o += bpp)
                    std::memcpy(o, s.pixel, std::size_t(bpp));
        } else {
            const std::size_t bytes = std::size_t(n) * bpp;
            if (std::size_t(end - p) < bytes)
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));
            std::memcpy(o, p, bytes);
            p += bytes;
        }
        x += n;
        s.left -= n;
    }
}

// Swaps whole pixels from both ends towards the middle; an odd width leaves the middle one alone.
// The swap buffer limits bytesPerPixel to 4.
void mirrorRow(uint8_t* row, int width, int bytesPerPixel)
{
    uint8_t tmp[4];
    for (int a = 0, b = width - 1; a < b; ++a, --b) {
        uint8_t* pa = row + std::size_t(a) * bytesPerPixel;
        uint8_t* pb = row + std::size_t(b) * bytesPerPixel;
        std::memcpy(tmp, pa, std::size_t(bytesPerPixel));
        std::memcpy(pa, pb, std::size_t(bytesPerPixel));
        std::memcpy(pb, tmp, std::size_t(bytesPerPixel));
    }
}

// How one file row becomes one bitmap row.
enum class Conversion { Copy, Copy15, Copy32Opaque, GreyAlpha, MapToBgra };

} // namespace

std::unique_ptr<TGraphic> LoadTga(ByteView data, const QString&)
{
    ByteCursor in(data, kErrors);
    const Header h = readHeader(in);

    const bool rle = h.imageType >= kColourMappedRle;
    const int baseType = rle ? h.imageType - 8 : h.imageType;
    if (h.imageType == 0)
        throw Exception(QCoreApplication::translate("TgaReader", "The TGA file holds no image"));
    // Types 4 to 8 stay as they are and 12 becomes 4, so all of them fall outside 1 to 3 here. The
    // code below relies on there being just three base types.
    if (baseType < kColourMapped || baseType > kGrey)
        throw Exception(QCoreApplication::translate("TgaReader", "Unsupported TGA image type %1").arg(h.imageType));
    if (h.width == 0 || h.height == 0)
        throw Exception(QCoreApplication::translate("TgaReader", "The TGA file holds no image"));
    CheckPictureSize(h.width, h.height, 32);

    in.Skip(std::size_t(h.idLength));
    const AlphaUse alphaUse = statedAlphaUse(data);

    // The colour map: read for colour-mapped pictures, skipped otherwise.
    std::vector<QRgb> map;
    bool mapHasAlpha = false;
    // A map that is present is consumed even when the picture does not use it, because the pixels
    // come after it. An empty map may state any entry size.
    if (h.colourMapType == 1) {
        if (h.mapLength > 0 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
            h.mapEntryBits != 32)
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the colour map entry size is invalid"));
        const int entryBytes = (h.mapEntryBits + 7) / 8;
        const uint8_t* entries = in.Take(std::size_t(h.mapLength) * entryBytes).data();
        if (baseType == kColourMapped) {
            // 32-bit entries carry alpha, unless the file says otherwise or,
            // saying nothing, every entry is fully transparent.
            mapHasAlpha = false;
            if (h.mapEntryBits == 32 && alphaUse != AlphaUse::Unstated)
                mapHasAlpha = alphaUse != AlphaUse::NotAlpha;
            else if (h.mapEntryBits == 32)
                for (int i = 0; i < h.mapLength && !mapHasAlpha; ++i)
                    mapHasAlpha = entries[std::size_t(i) * 4 + 3] != 0;
            map.reserve(std::size_t(h.mapLength));
            for (int i = 0; i < h.mapLength; ++i)
                map.push_back(entryColour(entries + std::size_t(i) * entryBytes, h.mapEntryBits, mapHasAlpha));
        }
    } else if (h.colourMapType != 0) {
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the colour map type is invalid"));
    }

    // Alpha bits in the pixels, unless the extension area says they are not alpha.
    const bool pixelAlpha = h.alphaBits != 0 && alphaUse != AlphaUse::NotAlpha;

    // Pixel depth, output format and row conversion.
    TPixelFormat format = TPixelFormat::pf24bit;
    Conversion conversion = Conversion::Copy;
    std::vector<QRgb> palette;
    switch (baseType) {
    case kColourMapped:
        if (h.colourMapType != 1 || map.empty())
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the colour map is missing"));
        if (h.pixelBits != 8)
            throw Exception(QCoreApplication::translate("TgaReader", "Unsupported TGA colour-mapped depth (%1 bits)").arg(h.pixelBits));
        // A pixel value v names map entry v - first.
        palette.assign(256, qRgb(0, 0, 0));
        // With first 10 and 5 entries, slots 10 to 14 are filled. The others stay black, so every
        // 8-bit pixel value finds an entry, and map entries beyond slot 255 are left out because
        // no pixel can name them.
        for (int i = 0; i < int(map.size()) && h.mapFirst + i < 256; ++i)
            palette[std::size_t(h.mapFirst + i)] = map[std::size_t(i)];
        if (mapHasAlpha) {
            format = TPixelFormat::pf32bit;
            conversion = Conversion::MapToBgra;
        } else {
            format = TPixelFormat::pf8bit;
        }
        break;
    case kTrueColour:
        if (h.pixelBits == 15 || h.pixelBits == 16) {
            format = TPixelFormat::pf15bit;
            conversion = Conversion::Copy15;
        } else if (h.pixelBits == 24) {
            format = TPixelFormat::pf24bit;
        } else if (h.pixelBits == 32) {
            format = TPixelFormat::pf32bit;
            // Without alpha bits the fourth byte is not transparency.
            if (!pixelAlpha)
                conversion = Conversion::Copy32Opaque;
        } else {
            throw Exception(QCoreApplication::translate("TgaReader", "Unsupported TGA true-colour depth (%1 bits)").arg(h.pixelBits));
        }
        break;
    default: // grey
        if (h.pixelBits == 8 || (h.pixelBits == 16 && !pixelAlpha)) {
            format = TPixelFormat::pf8bit;
            palette = GreyPalette();
        } else if (h.pixelBits == 16) {
            format = TPixelFormat::pf32bit;
            conversion = Conversion::GreyAlpha;
        } else {
            throw Exception(QCoreApplication::translate("TgaReader", "Unsupported TGA grey depth (%1 bits)").arg(h.pixelBits));
        }
        break;
    }
    const int fileBpp = (h.pixelBits + 7) / 8;
    // Grey pictures of 16 bits without alpha keep only their first byte.
    const int dropSecondByte = baseType == kGrey && h.pixelBits == 16 && !pixelAlpha;

    // Refuse before allocating when the file cannot hold that many pixels.
    const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    // A packet yields at most 128 pixels and takes at least its count byte and one pixel. For 100
    // x 100 pixels of 24 bits that is 79 packets of 4 bytes, 316 bytes in all. For plain data the
    // bound is exact, which is why the row loop may advance p without comparing it with end.
    const uint64_t minimum = rle ? (pixels + 127) / 128 * uint64_t(1 + fileBpp) : pixels * uint64_t(fileBpp);
    if (in.Remaining() < minimum)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the pixel data ends early"));

    auto bitmap = std::make_unique<TBitmap>();
    if (!palette.empty())
        bitmap->SetPalette(std::move(palette));
    bitmap->Allocate(h.width, h.height, format);
    // The local palette has been moved away by now, so MapToBgra looks its colours up in the
    // bitmap, which is given the map even when its pixels are 32 bits.
    const std::vector<QRgb>& pal = bitmap->Palette();
    const int outBpp = BitsPerPixel(format) / 8;

    uint8_t* top = bitmap->ScanLine(0);
    const std::ptrdiff_t stride = bitmap->RowStride();
    const std::size_t fileRowBytes = std::size_t(h.width) * fileBpp;
    std::vector<uint8_t> rowBuffer(rle ? fileRowBytes : 0);
    const uint8_t* p = data.data() + in.Position();
    const uint8_t* end = data.data() + data.size();
    RleState state;

    for (int fileRow = 0; fileRow < h.height; ++fileRow) {
        const uint8_t* src;
        if (rle) {
            unpackRleRow(p, end, rowBuffer.data(), h.width, fileBpp, state);
            src = rowBuffer.data();
        } else {
            src = p;
            p += fileRowBytes;
        }
        // File rows are consumed in order whatever the origin, and only the destination changes:
        // in a bottom-up file of 10 rows, file row 0 goes to bitmap row 9.
        const int y = h.topDown ? fileRow : h.height - 1 - fileRow;
        uint8_t* dst = top + stride * y;
        switch (conversion) {
        case Conversion::Copy:
            if (dropSecondByte)
                for (int x = 0; x < h.width; ++x)
                    dst[x] = src[2 * x];
            else
                std::memcpy(dst, src, fileRowBytes);
            break;
        case Conversion::Copy15:
            for (int x = 0; x < h.width; ++x) {
                dst[2 * x] = src[2 * x];
                // Pixels are little-endian, so the sixteenth bit sits in the second byte. Clearing
                // it passes on the 15 colour bits alone.
                dst[2 * x + 1] = src[2 * x + 1] & 0x7F;
            }
            break;
        case Conversion::Copy32Opaque:
            std::memcpy(dst, src, fileRowBytes);
            for (int x = 0; x < h.width; ++x)
                dst[4 * x + 3] = 255;
            break;
        case Conversion::GreyAlpha:
            for (int x = 0; x < h.width; ++x) {
                dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = src[2 * x];
                dst[4 * x + 3] = src[2 * x + 1];
            }
            break;
        case Conversion::MapToBgra:
            for (int x = 0; x < h.width; ++x) {
                const QRgb c = pal[src[x]];
                dst[4 * x] = uint8_t(qBlue(c));
                dst[4 * x + 1] = uint8_t(qGreen(c));
                dst[4 * x + 2] = uint8_t(qRed(c));
                dst[4 * x + 3] = uint8_t(qAlpha(c));
            }
            break;
        }
        // Mirroring follows the conversion and so moves output pixels: 4 bytes each for a map with
        // alpha, although the file has 1 byte per pixel.
        if (h.rightToLeft)
            mirrorRow(dst, h.width, outBpp);
    }
    // This waits for the last row because unused alpha can only be told from the whole picture.
    // Alpha stated as straight needs neither step, and Copy32Opaque has already written 255
    // everywhere.
    if (format == TPixelFormat::pf32bit && conversion != Conversion::Copy32Opaque) {
        if (alphaUse == AlphaUse::Premultiplied)
            Unpremultiply(*bitmap);
        else if (alphaUse == AlphaUse::Unstated)
            OpaqueIfAlphaUnused(*bitmap);
    }
    return bitmap;
}
