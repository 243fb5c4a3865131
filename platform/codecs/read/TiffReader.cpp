// SPDX-License-Identifier: MIT
#include "platform/codecs/read/TiffReader.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <QCoreApplication>

#include "platform/ColourProfile.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"
#include "platform/codecs/read/PhotoReading.h"

namespace {

// Decodes a TIFF page held in memory into a bitmap, with libtiff doing the unpacking through
// callbacks on a MemoryFile. DecodeTiff opens the data, collects the tags in a Page and passes
// both to decodePage, which either converts the samples itself, row by row from a RowSource, or
// hands unusual pages to libtiff's RGBA conversion. Colour profiles are dealt with next, and the
// stored rows are turned to their intended orientation last. The TIFF handle, the Page and the
// MemoryFile are shared by reference all the way down and must outlive the decoding.
constexpr const char* kKind = "TIFF";

// ---------------------------------------------------------------------------
// libtiff reading from memory, with its messages kept instead of printed.

struct MemoryFile {
    ByteView data;
    // May lie beyond the end after a seek; readProc then returns 0.
    uint64_t pos = 0;
    // The first libtiff error, which ends up in the text of the exception; empty as long as none
    // has been reported.
    std::string firstError;
};

// Hands over what is left when fewer bytes remain than were asked for, so libtiff sees a short
// count: at position 90 of 100, a request for 50 returns 10.
tmsize_t readProc(thandle_t h, void* buf, tmsize_t size)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (size <= 0 || f->pos >= f->data.size())
        return 0;
    const uint64_t n = std::min<uint64_t>(uint64_t(size), f->data.size() - f->pos);
    std::memcpy(buf, f->data.data() + f->pos, std::size_t(n));
    f->pos += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) { return 0; }

// The offset type is unsigned, so a step backwards arrives as a huge value and turns negative
// again in the cast to int64_t. A target before the start is refused and leaves the position
// alone, while one beyond the end is accepted.
toff_t seekProc(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    const int64_t base = whence == SEEK_CUR ? int64_t(f->pos) : whence == SEEK_END ? int64_t(f->data.size()) : 0;
    const int64_t target = base + int64_t(offset);
    if (target < 0)
        return toff_t(-1);
    f->pos = uint64_t(target);
    return f->pos;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
// Returning 0 tells libtiff that the file cannot be mapped, which leaves readProc as the way to
// the data.
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

// Keeps the first message, cut to 511 characters, and ignores later ones. Returning 1 tells
// libtiff that the message is dealt with and must not go on to the global handler.
int errorHandler(TIFF*, void* user, const char*, const char* fmt, va_list ap)
{
    auto* f = static_cast<MemoryFile*>(user);
    if (f && f->firstError.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        f->firstError = text;
    }
    return 1;
}

// Warnings count as handled and are not stored, so they cannot appear as the reason for a failure.
int warningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Messages that arrive without a file (none should) are dropped, never printed.
void silenceGlobalHandlers()
{
    // The handlers belong to the whole process, so the flag makes sure that decoders running at
    // the same time set them just once.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

// The fallback is used when libtiff gave no message of its own.
[[noreturn]] void fail(const MemoryFile& file, const char* fallback)
{
    const QString why = file.firstError.empty() ? QLatin1String(fallback) : QString::fromStdString(file.firstError);
    throw Exception(QCoreApplication::translate("TiffReader", "Damaged TIFF file: %1").arg(why));
}

// Closes the handle on every way out of DecodeTiff, exceptions included.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// 42 marks classic TIFF and 43 BigTIFF, each stored in the byte order announced by II
// (little-endian) or MM (big-endian).
bool isTiffSignature(ByteView d)
{
    if (d.size() < 4)
        return false;
    return (d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
           (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43));
}

// ---------------------------------------------------------------------------
// The page's layout.

struct Page {
    // Both stay 0 when their tags are absent, which DecodeTiff reports as a file without an image.
    uint32_t width = 0, height = 0;
    uint16_t spp = 1, bps = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE, sampleFormat = SAMPLEFORMAT_UINT, orientation = ORIENTATION_TOPLEFT;
    uint16_t extraCount = 0;
    // Points into memory owned by the open TIFF handle, so it must not be read once the handle is
    // closed.
    const uint16_t* extraTypes = nullptr;
};

enum class Colour { Grey, Palette, Rgb, Cmyk, Other };

// Whether the generic sample reader below understands the samples.
bool samplesReadable(const Page& p)
{
    // Integer samples end at 32 bits, the width of what readBits returns. Pages refused here go
    // through libtiff's RGBA conversion instead.
    switch (p.sampleFormat) {
    case SAMPLEFORMAT_UINT:
    case SAMPLEFORMAT_INT: return p.bps >= 1 && p.bps <= 32;
    case SAMPLEFORMAT_IEEEFP: return p.bps == 16 || p.bps == 32 || p.bps == 64;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Decoded rows, strip by strip or band of tiles by band of tiles.

class RowSource {
public:
    // Chooses between tiles, single scan lines and strips of separate planes, and sizes the
    // buffers to suit. The page and file are kept by reference and the handle as a bare pointer,
    // so all three must outlive the object. Tags that change how libtiff decodes have to be set
    // beforehand, because buffer sizes are asked for here.
    RowSource(TIFF* tif, const Page& p, const MemoryFile& file) : tif_(tif), page_(p), file_(file)
    {
        planes_ = p.planar == PLANARCONFIG_SEPARATE ? p.spp : 1;
        // A row holds one sample per pixel when planes are separate and all of them otherwise.
        // Three 8-bit samples at width 100 make rows of 300 bytes interleaved, or 100 in each
        // plane; a partly used last byte is counted in full.
        bitsPerPixel_ = uint64_t(p.bps) * (p.planar == PLANARCONFIG_SEPARATE ? 1 : p.spp);
        rowBytes_ = (uint64_t(p.width) * bitsPerPixel_ + 7) / 8;
        tiled_ = TIFFIsTiled(tif);
        if (tiled_) {
            uint32_t tw = 0, th = 0;
            TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
            // Tile rows have to end on a byte boundary because load() places each tile at a byte
            // offset. At 1 bit per pixel a tile width of 16 passes and 12 does not. A zero size
            // would keep the walk across the tiles from advancing.
            if (tw == 0 || th == 0 || (uint64_t(tw) * bitsPerPixel_) % 8 != 0)
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the tile size is invalid"));
            tileWidth_ = tw;
            // A tile taller than the page is still decoded whole into tile_, but the band needs no
            // more rows than the page has.
            bandRows_ = std::min(th, p.height);
            tileRowBytes_ = (uint64_t(tw) * bitsPerPixel_ + 7) / 8;
            const uint64_t tileBytes = tileRowBytes_ * th;
            if (tileBytes > MaxPictureBytes())
                Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the tile size is invalid"));
            tile_.resize(std::size_t(std::max<uint64_t>(tileBytes, uint64_t(TIFFTileSize64(tif)))));
        } else if (planes_ == 1) {
            // Interleaved strips are read a scan line at a time: no strip-sized buffer.
            scanlines_ = true;
            bandRows_ = 1;
        } else {
            // Separate planes are read strip by strip, so no plane's strip is decoded twice.
            uint32_t rps = p.height;
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
            // The tag's default is far above any height and means one strip for everything. The
            // clamp brings it down and also lifts 0 to 1, which keeps the divisions by bandRows_
            // valid. With 100 rows in strips of 30, (100 + 29) / 30 gives 4 strips per plane.
            bandRows_ = std::clamp<uint32_t>(rps, 1, p.height);
            stripsPerPlane_ = (p.height + bandRows_ - 1) / bandRows_;
        }
        const uint64_t bandBytes = rowBytes_ * bandRows_ * planes_;
        if (bandBytes > MaxPictureBytes())
            throw Exception(QCoreApplication::translate("TiffReader", "Picture too large (%1 x %2)").arg(p.width).arg(p.height));
        bands_.resize(planes_);
        // No band has the number -1, so the first request for a plane loads it.
        loaded_.assign(planes_, -1);
        // libtiff decides how many bytes it writes for a scan line, so the buffer takes the larger
        // of its figure and rowBytes_.
        const uint64_t lineBytes = scanlines_ ? std::max<uint64_t>(rowBytes_, uint64_t(TIFFScanlineSize64(tif))) : 0;
        for (auto& b : bands_)
            b.resize(std::size_t(std::max(rowBytes_ * bandRows_, lineBytes)));
    }

    // Returns row y of a plane, decoding its band first unless that is the one held. The pointer
    // stays good until another band of the same plane is asked for. Going through the rows in
    // ascending order, as decodePage does, decodes each band once.
    const uint8_t* Row(uint32_t y, int plane)
    {
        const int64_t band = y / bandRows_;
        if (loaded_[plane] != band) {
            load(band, plane);
            loaded_[plane] = band;
        }
        return bands_[plane].data() + std::size_t((y - band * bandRows_) * rowBytes_);
    }

private:
    void load(int64_t band, int plane)
    {
        uint8_t* out = bands_[plane].data();
        const uint32_t firstRow = uint32_t(band * bandRows_);
        const uint32_t rows = std::min<uint32_t>(bandRows_, page_.height - firstRow);
        if (scanlines_) {
            if (TIFFReadScanline(tif_, out, firstRow, 0) < 0)
                fail(file_, "a scan line cannot be decoded");
            return;
        }
        if (!tiled_) {
            // All strips of plane 0 come first, then those of plane 1 and so on: with 4 strips per
            // plane, band 1 of plane 2 is strip 1 + 2 * 4 = 9.
            const uint32_t strip = uint32_t(band) + uint32_t(plane) * stripsPerPlane_;
            const tmsize_t want = tmsize_t(rows * rowBytes_);
            const tmsize_t got = TIFFReadEncodedStrip(tif_, strip, out, want);
            if (got < 0)
                fail(file_, "a strip cannot be decoded");
            // A strip that decodes short is filled up with zeros; otherwise rows of the band held
            // before would show through.
            if (got < want)
                std::memset(out + got, 0, std::size_t(want - got));
            return;
        }
        // Gathers the tiles lying side by side into one band. For 8-bit grey of width 100 with
        // tiles 64 wide, the second tile has 36 columns to give, copied to byte offset 64. Edge
        // tiles are stored at full size, which is why columns and rows are cut to the page.
        for (uint32_t x = 0; x < page_.width; x += tileWidth_) {
            const uint32_t tile = TIFFComputeTile(tif_, x, firstRow, 0, uint16_t(plane));
            const tmsize_t got = TIFFReadEncodedTile(tif_, tile, tile_.data(), tmsize_t(tile_.size()));
            if (got < 0)
                fail(file_, "a tile cannot be decoded");
            if (std::size_t(got) < tile_.size())
                std::memset(tile_.data() + got, 0, tile_.size() - std::size_t(got));
            const uint32_t columns = std::min(tileWidth_, page_.width - x);
            const std::size_t bytes = std::size_t((uint64_t(columns) * bitsPerPixel_ + 7) / 8);
            const std::size_t offset = std::size_t(uint64_t(x) * bitsPerPixel_ / 8);
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(out + r * rowBytes_ + offset, tile_.data() + r * tileRowBytes_, bytes);
        }
    }

    TIFF* tif_;
    const Page& page_;
    const MemoryFile& file_;
    int planes_ = 1;
    uint64_t bitsPerPixel_ = 0;
    uint64_t rowBytes_ = 0;
    bool tiled_ = false;
    bool scanlines_ = false;
    uint32_t tileWidth_ = 0;
    uint64_t tileRowBytes_ = 0;
    uint32_t bandRows_ = 1;
    uint32_t stripsPerPlane_ = 1;
    std::vector<uint8_t> tile_;
    std::vector<std::vector<uint8_t>> bands_;
    // The band held for each plane, or -1. Row() sets it after load() has returned, so a band
    // whose decoding threw does not pass for loaded.
    std::vector<int64_t> loaded_;
};

// ---------------------------------------------------------------------------
// Samples of any depth brought to 8 bits.

// Bits [bit, bit + count) of a row, most significant bit first.
uint32_t readBits(const uint8_t* row, uint64_t bit, int count)
{
    // The result holds 32 bits, so count must not exceed that. Reading 3 bits from bit 6 takes the
    // last two bits of byte 0 and the first of byte 1.
    uint32_t v = 0;
    for (int i = 0; i < count; ++i, ++bit)
        v = (v << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
    return v;
}

float halfToFloat(uint16_t h)
{
    // Exponent 0 stands for the subnormal numbers, which lack the implied leading 1; the other
    // finite values get it through mantissa | 1024. For 0x3C00 the exponent is 15 and the mantissa
    // 0, giving 1024 * 2^(15 - 25) = 1. NaN is turned into 0 here, infinity is kept for floatTo8
    // to cap.
    const int exponent = (h >> 10) & 31;
    const int mantissa = h & 1023;
    float v;
    if (exponent == 0)
        v = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        v = mantissa ? 0.0f : INFINITY;
    else
        v = std::ldexp(float(mantissa | 1024), exponent - 25);
    return (h & 0x8000) ? -v : v;
}

uint8_t floatTo8(double v)
{
    if (!(v > 0.0)) // also NaN
        return 0;
    if (v >= 1.0)
        return 255;
    // Adding 0.5 rounds to the nearest value: 0.5 gives 127.5 + 0.5 = 128. The tests above keep
    // the result within a byte, infinities included.
    return uint8_t(v * 255.0 + 0.5);
}

// Sample `index` of a row (samples numbered along the row), as 0..255.
// libtiff hands over samples of 16 bits and more in the machine's order.
class SampleReader {
public:
    explicit SampleReader(const Page& p) : bps_(p.bps), format_(p.sampleFormat)
    {
        // Depths under 8 bits have at most 128 values, so the scaling is done once for each
        // instead of once per pixel. At 4 bits, 5 becomes (5 * 255 + 7) / 15 = 85 and 15 becomes
        // 255.
        if (format_ != SAMPLEFORMAT_IEEEFP && bps_ < 8) {
            const uint32_t maxValue = (1u << bps_) - 1;
            for (uint32_t v = 0; v <= maxValue; ++v)
                small_[v] = uint8_t((v * 255 + maxValue / 2) / maxValue);
        }
    }

    uint8_t operator()(const uint8_t* row, std::size_t index) const
    {
        // Signed samples are read as their bit patterns: writers put white at -1.
        if (format_ != SAMPLEFORMAT_IEEEFP) {
            // Whole-byte depths keep the most significant byte without rounding: the 16-bit value
            // 0x80FF becomes 0x80.
            switch (bps_) {
            case 8: return row[index];
            case 16: return uint8_t(load<uint16_t>(row, index) >> 8);
            case 32: return uint8_t(load<uint32_t>(row, index) >> 24);
            default: break;
            }
            if (bps_ < 8)
                return small_[readBits(row, uint64_t(index) * bps_, bps_)];
            if (bps_ == 24) {
                const uint8_t* s = row + 3 * index;
                return s[2]; // most significant byte, machine order is little-endian
            }
            // Depths such as 12 are unpacked bit by bit and scaled with rounding, so 4095 becomes
            // 255. The sum is done in 64 bits because a sample of up to 31 bits times 255 does not
            // fit in 32.
            const uint64_t maxValue = (uint64_t(1) << bps_) - 1;
            return uint8_t((uint64_t(readBits(row, uint64_t(index) * bps_, bps_)) * 255 + maxValue / 2) / maxValue);
        }
        switch (bps_) {
        case 16: return floatTo8(halfToFloat(load<uint16_t>(row, index)));
        case 32: return floatTo8(load<float>(row, index));
        default: return floatTo8(load<double>(row, index));
        }
    }

private:
    template <typename T>
    static T load(const uint8_t* row, std::size_t index)
    {
        T v;
        // Copying avoids reading a T through a byte pointer, which may not be aligned for it.
        std::memcpy(&v, row + index * sizeof(T), sizeof(T));
        return v;
    }

    int bps_;
    int format_;
    uint8_t small_[256] = {};
};

// Straight alpha from premultiplied colour (truncated, as other readers do).
inline uint8_t unpremultiply(int c, int a)
{
    // Without alpha there is no colour to recover, and the division below would be by zero.
    // Otherwise 64 at alpha 128 gives 64 * 255 / 128 = 127, and a colour larger than its alpha is
    // capped at 255.
    if (a == 0)
        return 0;
    return uint8_t(std::min(255, c * 255 / a));
}

// (255 - c) * (255 - k) / 255, rounded.
inline uint8_t inkToLight(int ink, int black)
{
    // The shifts replace a division by 255. With ink and black both 55, 200 * 200 + 128 = 40128,
    // adding 40128 >> 8 = 156 gives 40284, and >> 8 gives 157, which is 40000 / 255 rounded.
    const int t = (255 - ink) * (255 - black) + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// ---------------------------------------------------------------------------
// Orientation: the stored rows turned to the way the page is meant to be seen.

void putPixel(uint8_t* row, int x, int bits, const uint8_t* from, int fromX)
{
    // Pixels smaller than a byte are numbered from the high bits down. Just the target's own bits
    // are replaced, so neighbours already written to the same byte survive.
    switch (bits) {
    case 1: {
        const int v = (from[fromX >> 3] >> (7 - (fromX & 7))) & 1;
        row[x >> 3] = uint8_t((row[x >> 3] & ~(0x80 >> (x & 7))) | (v << (7 - (x & 7))));
        break;
    }
    case 4: {
        const int v = (fromX & 1) ? (from[fromX >> 1] & 15) : (from[fromX >> 1] >> 4);
        row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | v) : uint8_t((row[x >> 1] & 0x0F) | (v << 4));
        break;
    }
    default: {
        const int bytes = bits / 8;
        std::memcpy(row + std::size_t(x) * bytes, from + std::size_t(fromX) * bytes, std::size_t(bytes));
    }
    }
}

TBitmap orient(const TBitmap& stored, int orientation)
{
    // Values outside 2 to 8, meaningless ones included, leave the picture as it is stored.
    if (orientation <= ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        return stored;
    const int w = stored.Width(), h = stored.Height();
    // Orientations 5 to 8 exchange rows and columns, so the shown width is the stored height.
    const bool swap = orientation >= ORIENTATION_LEFTTOP;
    TBitmap out;
    out.SetPalette(stored.Palette());
    out.Allocate(swap ? h : w, swap ? w : h, stored.PixelFormat());
    const int bits = BitsPerPixel(stored.PixelFormat());
    for (int Y = 0; Y < out.Height(); ++Y) {
        uint8_t* row = out.ScanLine(Y);
        // Pixels under a byte are set bit by bit: the bits past the last
        // pixel start cleared too.
        if (bits < 8)
            std::memset(row, 0, out.ByteStride());
        for (int X = 0; X < out.Width(); ++X) {
            // The stored pixel (x, y) shown at (X, Y).
            int x = X, y = Y;
            // The mapping runs from shown to stored, so each output pixel is set exactly once. For
            // a stored picture 3 wide and 2 high, ORIENTATION_RIGHTTOP gives one 2 wide and 3
            // high, whose corner (0, 0) comes from x = 0, y = 2 - 1 - 0 = 1, the start of the last
            // stored row.
            switch (orientation) {
            case ORIENTATION_TOPRIGHT: x = w - 1 - X; break;
            case ORIENTATION_BOTRIGHT: x = w - 1 - X; y = h - 1 - Y; break;
            case ORIENTATION_BOTLEFT: y = h - 1 - Y; break;
            case ORIENTATION_LEFTTOP: x = Y; y = X; break;
            case ORIENTATION_RIGHTTOP: x = Y; y = h - 1 - X; break;
            case ORIENTATION_RIGHTBOT: x = w - 1 - Y; y = h - 1 - X; break;
            case ORIENTATION_LEFTBOT: x = w - 1 - Y; y = X; break;
            default: break;
            }
            putPixel(row, X, bits, stored.ConstScanLine(y), x);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Pages libtiff turns into RGBA for us: YCbCr, CIE L*a*b*, LogLuv, old JPEG.

TBitmap decodeThroughRgba(TIFF* tif, const Page& p, const MemoryFile& file, bool hasAlpha)
{
    if (p.photometric == PHOTOMETRIC_YCBCR) {
        // Coefficients written as n/0 would stop the conversion; use the usual ones.
        float* coefficients = nullptr;
        if (TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRCOEFFICIENTS, &coefficients) && coefficients &&
            !(std::isfinite(coefficients[0]) && std::isfinite(coefficients[1]) && std::isfinite(coefficients[2]) &&
              coefficients[0] > 0 && coefficients[1] > 0 && coefficients[2] > 0)) {
            float usual[3] = {0.299f, 0.587f, 0.114f};
            TIFFSetField(tif, TIFFTAG_YCBCRCOEFFICIENTS, usual);
        }
    }
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message))
        throw Exception(QCoreApplication::translate("TiffReader", "Unsupported TIFF picture: %1").arg(QString::fromLatin1(message)));
    // The raster comes in stored order; turning it is done afterwards as for every page.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // The whole page is held here as 32-bit words next to the bitmap, so this route needs more
    // memory than the row by row one.
    std::vector<uint32_t> raster(std::size_t(p.width) * p.height);
    // The final 1 makes libtiff stop at the first error instead of going on with the rest of the
    // page.
    if (!TIFFReadRGBAImageOriented(tif, p.width, p.height, raster.data(), ORIENTATION_TOPLEFT, 1)) {
        // Either an unusual layout libtiff declines or damaged data; its message says which.
        const QString why = file.firstError.empty() ? QCoreApplication::translate("TiffReader", "unknown error") : QString::fromStdString(file.firstError);
        throw Exception(QCoreApplication::translate("TiffReader", "Cannot decode this TIFF picture: %1").arg(why));
    }
    TBitmap out;
    out.Allocate(int(p.width), int(p.height), hasAlpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    uint8_t* row = out.ScanLine(0);
    const std::ptrdiff_t stride = out.RowStride();
    const uint32_t* src = raster.data();
    for (uint32_t y = 0; y < p.height; ++y, row += stride) {
        for (uint32_t x = 0; x < p.width; ++x, ++src) {
            const int r = int(TIFFGetR(*src)), g = int(TIFFGetG(*src)), b = int(TIFFGetB(*src));
            if (hasAlpha) {
                // Colours in libtiff's raster are premultiplied, so they are divided by alpha
                // again to fit the straight alpha of the bitmap.
                const int a = int(TIFFGetA(*src));
                uint8_t* d = row + 4 * x;
                d[0] = unpremultiply(b, a);
                d[1] = unpremultiply(g, a);
                d[2] = unpremultiply(r, a);
                d[3] = uint8_t(a);
            } else {
                uint8_t* d = row + 3 * x;
                d[0] = uint8_t(b);
                d[1] = uint8_t(g);
                d[2] = uint8_t(r);
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------

// Grey through a grey profile leaves *greyConverted set: the pixels are
// sRGB already.
TBitmap decodePage(TIFF* tif, Page& p, const MemoryFile& file, const QByteArray& icc, bool* greyConverted)
{
    // The photometric tag decides the colour model and how many leading samples of a pixel carry
    // colour. Whatever is still Other after the switch is left to libtiff's RGBA conversion.
    Colour colour = Colour::Other;
    int colourSamples = 1;
    switch (p.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: colour = Colour::Grey; break;
    case PHOTOMETRIC_PALETTE: colour = Colour::Palette; break;
    case PHOTOMETRIC_RGB:
        colour = Colour::Rgb;
        colourSamples = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        // The JPEG codec can hand over RGB itself; other YCbCr goes through RGBA.
        if (p.compression == COMPRESSION_JPEG && p.bps == 8 && p.spp == 3 && p.planar == PLANARCONFIG_CONTIG) {
            // This has to come before the RowSource is built, since libtiff's scan line size and
            // decoded samples depend on the mode.
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            colour = Colour::Rgb;
            colourSamples = 3;
        }
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inkSet = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
        // Other ink sets, or fewer than four samples, leave the page as Other.
        if (inkSet == INKSET_CMYK && p.spp >= 4) {
            colour = Colour::Cmyk;
            colourSamples = 4;
        }
        break;
    }
    default: break;
    }

    // Only the first extra sample can serve as alpha. An RGB page of 5 samples has 2 extras:
    // sample 3 may be alpha, and sample 4 is stepped over. A negative number means that the page
    // has fewer samples than its colour model needs, and such a page goes to the RGBA route.
    const int extras = p.spp - colourSamples;
    const bool alpha = extras >= 1 && p.extraCount >= 1 &&
                       (p.extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || p.extraTypes[0] == EXTRASAMPLE_UNASSALPHA);
    const bool associated = alpha && p.extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;

    // On this route any first extra sample whose type is not unspecified counts as alpha.
    if (colour == Colour::Other || extras < 0 || p.compression == COMPRESSION_OJPEG || !samplesReadable(p))
        return decodeThroughRgba(tif, p, file, p.extraCount >= 1 && p.extraTypes[0] != EXTRASAMPLE_UNSPECIFIED);
    // Beyond this point indices are unsigned and at most 16 bits wide, which limits the colour map
    // to 65536 entries.
    if (colour == Colour::Palette && (p.sampleFormat != SAMPLEFORMAT_UINT || p.bps > 16))
        return decodeThroughRgba(tif, p, file, alpha);

    // 16-bit grey and CMYK go through their profile from all their bits.
    const bool deep = p.bps == 16 && p.sampleFormat == SAMPLEFORMAT_UINT;
    // Grey with alpha is kept out because this converter's rows are written as pf24bit, which has
    // no room for it. When there is no converter, the page takes the ordinary 8-bit path.
    const std::unique_ptr<GreyToSrgb> deepGrey =
        deep && colour == Colour::Grey && !alpha ? GreyToSrgb::Create(icc, 3, 16) : nullptr;
    *greyConverted = deepGrey != nullptr;

    // Output format.
    const bool minIsWhite = p.photometric == PHOTOMETRIC_MINISWHITE;
    std::vector<QRgb> palette;
    TPixelFormat format = TPixelFormat::pf24bit;
    bool copyBits = false; // rows copied as they are stored
    if (colour == Colour::Grey) {
        if (p.bps == 1 && p.spp == 1 && p.sampleFormat == SAMPLEFORMAT_UINT) {
            format = TPixelFormat::pf1bit;
            copyBits = true;
            // The bits are copied untouched, so white stored as 0 is expressed by swapping the two
            // palette entries.
            palette = minIsWhite ? std::vector<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                 : std::vector<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        } else if (deepGrey) {
            format = TPixelFormat::pf24bit;
        } else if (!alpha) {
            format = TPixelFormat::pf8bit;
            palette = GreyPalette();
        } else {
            format = TPixelFormat::pf32bit;
        }
    } else if (colour == Colour::Palette) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the colour map is missing"));
        const std::size_t entries = std::size_t(1) << p.bps;
        // Some writers store 8-bit values in the 16-bit map.
        bool eightBit = true;
        // A single value of 256 or more makes the whole map count as 16-bit, and 65535 >> 8 gives
        // 255. In an 8-bit map 200 stays 200, where the shift would turn it into 0.
        for (std::size_t i = 0; i < entries && eightBit; ++i)
            eightBit = red[i] < 256 && green[i] < 256 && blue[i] < 256;
        const int shift = eightBit ? 0 : 8;
        palette.resize(entries);
        for (std::size_t i = 0; i < entries; ++i)
            palette[i] = qRgb(red[i] >> shift, green[i] >> shift, blue[i] >> shift);
        // Packed rows can be copied only when indices stand alone, without further samples between
        // them. Other depths up to 8 bits, such as 2, are widened to one byte per index; above
        // that an index no longer fits a byte and the colours are written out.
        if (alpha)
            format = TPixelFormat::pf32bit;
        else if (p.bps == 1 && p.spp == 1)
            format = TPixelFormat::pf1bit, copyBits = true;
        else if (p.bps == 4 && p.spp == 1)
            format = TPixelFormat::pf4bit, copyBits = true;
        else if (p.bps <= 8)
            format = TPixelFormat::pf8bit;
        else
            format = TPixelFormat::pf24bit;
    } else if (colour == Colour::Rgb) {
        format = alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
    } else {
        format = TPixelFormat::pf24bit;
    }

    // CMYK through the file's profile when LittleCMS can use it, else the
    // standard press profile; the samples of a pixel side by side for it.
    const std::unique_ptr<CmykToSrgb> cmyk = colour == Colour::Cmyk ? CmykToSrgb::Create(icc, false, deep ? 16 : 8) : nullptr;
    // Pages on this route hand 16-bit samples to a converter and skip the 8-bit stage altogether.
    const bool wide = deepGrey || (cmyk && deep);
    std::vector<uint8_t> inks(cmyk && !deep ? std::size_t(p.width) * 4 : 0);
    std::vector<uint16_t> wideSamples(wide ? std::size_t(p.width) * std::size_t(colourSamples) : 0);

    RowSource rows(tif, p, file);
    TBitmap out;
    if (!palette.empty() && (format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit ||
                             format == TPixelFormat::pf8bit))
        out.SetPalette(palette);
    out.Allocate(int(p.width), int(p.height), format);
    uint8_t* dst = out.ScanLine(0);
    const std::ptrdiff_t stride = out.RowStride();
    const int w = int(p.width);
    const bool separate = p.planar == PLANARCONFIG_SEPARATE && p.spp > 1;
    const SampleReader sample(p);

    // Sample c of pixel x: from plane c when planes are separate.
    const int used = colourSamples + (alpha ? 1 : 0);
    // Direct rows are used in place, so the step from pixel to pixel counts all samples of the
    // file. Other rows are gathered into a buffer holding just the used samples. Either way sample
    // c of pixel x is s[x * step + c], which the conversions below depend on.
    const bool direct = !separate && p.bps == 8 && p.sampleFormat == SAMPLEFORMAT_UINT;
    std::vector<uint8_t> samples(direct ? 0 : std::size_t(w) * used);
    std::vector<uint32_t> indices(colour == Colour::Palette && !copyBits ? std::size_t(w) : 0);

    for (uint32_t y = 0; y < p.height; ++y, dst += stride) {
        if (copyBits) {
            std::memcpy(dst, rows.Row(y, 0), std::size_t((uint64_t(w) * p.bps + 7) / 8));
            continue;
        }
        if (wide) {
            for (int c = 0; c < colourSamples; ++c) {
                const uint8_t* raw = rows.Row(y, separate ? c : 0);
                uint16_t* o = wideSamples.data() + c;
                for (int x = 0; x < w; ++x, o += colourSamples) {
                    // In interleaved rows sample c of pixel x is number x * spp + c: with 4
                    // samples, sample 1 of pixel 2 is number 9, at byte 18. A separate plane has
                    // just sample x.
                    std::memcpy(o, raw + 2 * (separate ? std::size_t(x) : std::size_t(x) * p.spp + c), 2);
                    // The stored value is turned round before the profile's curve is applied, so 0
                    // enters the converter as 65535.
                    if (minIsWhite)
                        *o = uint16_t(65535 - *o);
                }
            }
            if (deepGrey)
                deepGrey->Convert(wideSamples.data(), dst, w);
            else
                cmyk->Convert(wideSamples.data(), dst, w);
            continue;
        }
        // 8-bit samples of this row: s[x * step + c].
        const uint8_t* s;
        int step;
        if (direct) {
            s = rows.Row(y, 0);
            step = p.spp;
        } else {
            // The row of one plane is used up before the next plane is asked for its own.
            for (int c = 0; c < used; ++c) {
                const uint8_t* raw = rows.Row(y, separate ? c : 0);
                uint8_t* o = samples.data() + c;
                if (colour == Colour::Palette && c == 0) {
                    // Colour indices are looked up, never scaled.
                    for (int x = 0; x < w; ++x) {
                        const std::size_t i = separate ? std::size_t(x) : std::size_t(x) * p.spp;
                        uint32_t v;
                        if (p.bps == 8) {
                            v = raw[i];
                        } else if (p.bps == 16) {
                            uint16_t v16;
                            std::memcpy(&v16, raw + 2 * i, 2);
                            v = v16;
                        } else {
                            v = readBits(raw, uint64_t(i) * p.bps, p.bps);
                        }
                        indices[std::size_t(x)] = v;
                    }
                    // Slot 0 in samples stays unused for palette pages; their alpha still goes to
                    // slot 1.
                    continue;
                }
                for (int x = 0; x < w; ++x, o += used)
                    *o = sample(raw, separate ? std::size_t(x) : std::size_t(x) * p.spp + c);
            }
            s = samples.data();
            step = used;
        }
        // The direct path has not filled the indices yet, as it skips the gathering loop.
        if (colour == Colour::Palette && direct)
            for (int x = 0; x < w; ++x)
                indices[std::size_t(x)] = s[std::size_t(x) * step];

        switch (colour) {
        case Colour::Grey:
            if (format == TPixelFormat::pf8bit) {
                for (int x = 0; x < w; ++x)
                    dst[x] = minIsWhite ? uint8_t(255 - s[std::size_t(x) * step]) : s[std::size_t(x) * step];
            } else {
                for (int x = 0; x < w; ++x) {
                    // Alpha is sample 1, right behind the single grey sample.
                    const uint8_t* q = s + std::size_t(x) * step;
                    const int a = q[1];
                    int g = minIsWhite ? 255 - q[0] : q[0];
                    if (associated)
                        g = unpremultiply(g, a);
                    dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = uint8_t(g);
                    dst[4 * x + 3] = uint8_t(a);
                }
            }
            break;
        case Colour::Palette: {
            const std::size_t entries = palette.size();
            for (int x = 0; x < w; ++x) {
                const uint32_t i = indices[std::size_t(x)];
                const QRgb c = i < entries ? palette[i] : qRgb(0, 0, 0);
                if (format == TPixelFormat::pf8bit) {
                    dst[x] = uint8_t(i);
                } else if (format == TPixelFormat::pf24bit) {
                    dst[3 * x] = uint8_t(qBlue(c));
                    dst[3 * x + 1] = uint8_t(qGreen(c));
                    dst[3 * x + 2] = uint8_t(qRed(c));
                } else {
                    dst[4 * x] = uint8_t(qBlue(c));
                    dst[4 * x + 1] = uint8_t(qGreen(c));
                    dst[4 * x + 2] = uint8_t(qRed(c));
                    // Alpha follows the index directly, both in the file's own rows and in
                    // gathered ones.
                    dst[4 * x + 3] = s[std::size_t(x) * step + 1];
                }
            }
            break;
        }
        case Colour::Rgb:
            if (!alpha) {
                for (int x = 0; x < w; ++x) {
                    const uint8_t* q = s + std::size_t(x) * step;
                    // The file has red first and the bitmap blue first, so the order is reversed.
                    dst[3 * x] = q[2];
                    dst[3 * x + 1] = q[1];
                    dst[3 * x + 2] = q[0];
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    const uint8_t* q = s + std::size_t(x) * step;
                    const int a = q[3];
                    uint8_t* d = dst + 4 * x;
                    if (associated) {
                        d[0] = unpremultiply(q[2], a);
                        d[1] = unpremultiply(q[1], a);
                        d[2] = unpremultiply(q[0], a);
                    } else {
                        d[0] = q[2];
                        d[1] = q[1];
                        d[2] = q[0];
                    }
                    d[3] = uint8_t(a);
                }
            }
            break;
        case Colour::Cmyk:
            // The converter takes four inks per pixel without gaps. When step is 5 because of an
            // extra sample, the inks are first packed together in a buffer.
            if (cmyk && step == 4) {
                cmyk->Convert(s, dst, w);
                break;
            }
            if (cmyk) {
                for (int x = 0; x < w; ++x)
                    std::memcpy(&inks[std::size_t(x) * 4], s + std::size_t(x) * step, 4);
                cmyk->Convert(inks.data(), dst, w);
                break;
            }
            for (int x = 0; x < w; ++x) {
                const uint8_t* q = s + std::size_t(x) * step;
                // Without a converter, each light is what its opposite ink and black let through:
                // blue from the third ink, green from the second, red from the first.
                dst[3 * x] = inkToLight(q[2], q[3]);
                dst[3 * x + 1] = inkToLight(q[1], q[3]);
                dst[3 * x + 2] = inkToLight(q[0], q[3]);
            }
            break;
        case Colour::Other: break;
        }
    }
    return out;
}

} // namespace

// The profile in icc goes in and out: it takes part in decoding, and afterwards it is either
// emptied, when grey has already been converted, or passed to SettleDecodedColour with the page.
// With a null icc the page is decoded without a profile and that last step is left out.
TBitmap DecodeTiff(ByteView data, QByteArray* icc)
{
    if (!isTiffSignature(data))
        throw Exception(QCoreApplication::translate("TiffReader", "Not a TIFF image"));
    silenceGlobalHandlers();
    // Declared before the handle so that it is destroyed after it: libtiff keeps its address both
    // as the client data of the callbacks and as the user data of the message handlers.
    MemoryFile file{data, 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, errorHandler, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, warningHandler, &file);
    // Caps what libtiff may allocate in one piece, so sizes claimed by the file cannot make it ask
    // for more than a picture may take.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<std::size_t>(MaxPictureBytes(), INT64_MAX)));
    // "m": no memory mapping, reads go through readProc.
    TiffPtr tif(TIFFClientOpenExt("TIFF", "rm", &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                  unmapProc, options));
    // Freed before the handle is tested, so a failed open does not leak the options.
    TIFFOpenOptionsFree(options);
    if (!tif)
        fail(file, "the header cannot be read");

    Page p;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &p.spp);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &p.bps);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &p.planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &p.sampleFormat);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &p.orientation);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &p.extraCount, &p.extraTypes);
    // This tag has no default, so a missing one is settled by the number of samples: three or more
    // are taken as RGB, fewer as grey with black at 0.
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &p.photometric))
        p.photometric = p.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (p.width == 0 || p.height == 0)
        throw Exception(QCoreApplication::translate("TiffReader", "The TIFF file holds no image"));
    // The size is judged at 32 bits per pixel, the deepest format produced here, before anything
    // is decoded.
    CheckPictureSize(p.width, p.height, 32);
    if (p.spp == 0 || p.bps == 0)
        Damaged(kKind, QT_TRANSLATE_NOOP("Codec", "the sample layout is invalid"));

    const QByteArray none;
    bool greyConverted = false;
    TBitmap page = decodePage(tif.get(), p, file, icc ? *icc : none, &greyConverted);
    // The pixels are sRGB already, and a profile left in place would no longer describe them.
    if (icc && greyConverted) {
        icc->clear();
    } else if (icc) {
        const bool grey = p.photometric == PHOTOMETRIC_MINISBLACK || p.photometric == PHOTOMETRIC_MINISWHITE;
        SettleDecodedColour(page, *icc, grey);
    }
    // Turning comes last, so decoding and colour handling deal with stored order alone. The Page
    // still has the orientation read from the file, even when decodeThroughRgba has reset the tag.
    return orient(std::move(page), p.orientation);
}

std::unique_ptr<TGraphic> LoadTiff(ByteView data, const QString&)
{
    // The photo data comes first because its profile feeds the decoding. DecodeTiff may change
    // that profile, so the data is attached to the bitmap only afterwards.
    PhotoInfo photo = ReadTiffPhoto(data);
    auto bitmap = std::make_unique<TBitmap>(DecodeTiff(data, &photo.icc));
    bitmap->SetPhoto(std::move(photo));
    return bitmap;
}

std::unique_ptr<TGraphic> LoadFax(ByteView data, const QString&)
{
    // The signature is tested here as well to give raw fax data a message of its own. The page is
    // then decoded without photo data.
    if (!isTiffSignature(data))
        throw Exception(QCoreApplication::translate("TiffReader", "This fax file is not a TIFF file; raw fax data cannot be read"));
    return std::make_unique<TBitmap>(DecodeTiff(data));
}
