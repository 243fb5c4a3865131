// SPDX-License-Identifier: MIT
#include "platform/codecs/read/PaintShopProReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <zlib.h>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"

namespace {

// Reads the signature and version, walks the nested blocks, and turns either the stored full-size
// composite or the raster layers into one bitmap. The walk just collects attributes, palettes and
// views of packed channel data; unpacking starts after it, so the blocks may come in any order.
// PlaneReader unpacks one channel at a time for directBitmap, which fills a bitmap of the file's
// own depth, and for rasterPixels, which feeds mergeLayers with B, G, R, A bytes. Channels and
// blocks point into the caller's data, which has to stay in place until loading ends.
constexpr const char* kFamily = "Paint Shop Pro";
constexpr CursorErrors kErrors = CursorErrors::DamagedFile(kFamily);
// 27 characters, so five zeros follow in the file. The comparison in LoadPaintShopPro leaves out
// the string's own terminator and does not look at the padding.
constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a";
constexpr std::size_t kSignatureSize = 32; // the text above, padded with zeros

// Ids outside this list are passed over: the walker has already moved beyond a block's body when
// its id is looked at.
enum BlockId {
    blockImage = 0,
    blockColour = 2,
    blockLayerBank = 3,
    blockLayer = 4,
    blockChannel = 5,
    blockCompositeImage = 9,
    blockCompositeBank = 16,
    blockCompositeAttributes = 17,
};

enum Compression { compNone = 0, compRle = 1, compLz77 = 2 };

enum BitmapType {
    bitmapImage = 0,
    bitmapTransparency = 1,
    bitmapThumbnail = 5,
    bitmapThumbnailTransparency = 6,
    bitmapComposite = 8,
    bitmapCompositeTransparency = 9,
};

enum CompositeType { compositeFull = 0 };

struct Block {
    int id = 0;
    // A view into the file's data, not a copy.
    ByteView body;
    uint32_t initialLength = 0; // file version 3 only: the fixed part of the body
};

// Walks the blocks of one level: "~BK\0", the block id, (in version 3
// files the length of the block's fixed part), the length of the body.
class BlockWalker {
public:
    BlockWalker(ByteView range, int major) : in_(range, kErrors), major_(major) {}

    // Returns false only when the range is used up exactly; leftover bytes that do not start with
    // a marker raise an error. Taking the body moves the cursor to the next block, so a caller may
    // ignore b.
    bool next(Block& b)
    {
        if (in_.Remaining() == 0)
            return false;
        if (!in_.StartsWith("~BK\0", 4))
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a block marker is missing"));
        in_.Skip(4);
        b.id = in_.U16LE();
        b.initialLength = major_ == 3 ? in_.U32LE() : 0;
        const uint32_t length = in_.U32LE();
        b.body = in_.Take(length);
        // splitInfo cuts the body at this length without a check of its own in version 3 files.
        if (b.initialLength > length)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a block is shorter than its fixed part"));
        return true;
    }

private:
    ByteCursor in_;
    int major_;
};

// Splits a block body into its leading information and what follows (the
// sub-blocks or the data). Version 3 gives the length in the block header;
// later versions lead with a chunk that counts its own 4-byte length.
std::pair<ByteView, ByteView> splitInfo(const Block& b, int major)
{
    std::size_t length;
    if (major == 3) {
        length = b.initialLength;
    } else {
        ByteCursor c(b.body, kErrors);
        length = c.U32LE();
        // The length includes its own four bytes; a smaller value would make the subtraction below
        // wrap around to a huge size.
        if (length < 4 || length > b.body.size())
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "an information chunk has an impossible size"));
    }
    // A later-version length of 20 gives 16 bytes of information, from offset 4, and the rest from
    // offset 20. In version 3 a length of 16 gives bytes 0 to 15 and the rest from 16.
    const std::size_t skip = major == 3 ? 0 : 4;
    return {b.body.subspan(skip, length - skip), b.body.subspan(length)};
}

// A later-version chunk at the start of range: its contents, and the rest.
std::pair<ByteView, ByteView> splitChunk(ByteView range)
{
    ByteCursor c(range, kErrors);
    const uint32_t length = c.U32LE();
    // The same bounds as in splitInfo: below 4 the first subspan's size would wrap, above the
    // range both would run past its end.
    if (length < 4 || length > range.size())
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a chunk has an impossible size"));
    return {range.subspan(4, length - 4), range.subspan(length)};
}

struct ImageAttributes {
    int width = 0;
    int height = 0;
    int compression = 0;
    // Bits of a whole pixel: 24 stands for three channels of 8 bits, the smaller depths for a
    // single index channel.
    int bitDepth = 0;
    bool greyscale = false;
};

struct Channel {
    // Still packed; PlaneReader::read unpacks it.
    ByteView stored;
    uint32_t compressedLength = 0;
    int bitmapType = 0;
    int channelType = 0; // 0 index or grey or mask, 1 red, 2 green, 3 blue
};

// A layer or a composite: where it lies on the canvas and its channels.
struct Raster {
    // May be negative or beyond the canvas for a layer; mergeLayers clips it. A composite keeps
    // the defaults here.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int opacity = 255;
    bool visible = true;
    std::vector<Channel> channels;
    // Filled for a composite that brings its own palette; layers leave it empty and use the
    // file's.
    std::vector<QRgb> palette;

    // Finds a colour or mask channel, whether it belongs to a layer, a composite or a thumbnail.
    // The first match wins, and nullptr means there is none. The pointer is good until the
    // channels vector changes.
    const Channel* find(bool transparency, int channelType) const
    {
        for (const Channel& c : channels) {
            const bool isMask = c.bitmapType == bitmapTransparency || c.bitmapType == bitmapCompositeTransparency ||
                                c.bitmapType == bitmapThumbnailTransparency;
            const bool isImage = c.bitmapType == bitmapImage || c.bitmapType == bitmapComposite ||
                                 c.bitmapType == bitmapThumbnail;
            if (((transparency && isMask) || (!transparency && isImage)) && c.channelType == channelType)
                return &c;
        }
        return nullptr;
    }
};

Channel readChannel(const Block& b, int major)
{
    const auto [info, data] = splitInfo(b, major);
    ByteCursor in(info, kErrors);
    Channel c;
    c.compressedLength = in.U32LE();
    in.Skip(4); // the uncompressed length is not reliable
    c.bitmapType = in.U16LE();
    c.channelType = in.U16LE();
    // Checked before the view is cut, since first() requires that many bytes to be there. Data
    // beyond the stated length is ignored.
    if (c.compressedLength > data.size())
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "channel data is cut short"));
    c.stored = data.first(c.compressedLength);
    return c;
}

std::vector<QRgb> readPalette(const Block& b, int major)
{
    const auto [info, entries] = splitInfo(b, major);
    ByteCursor in(info, kErrors);
    const uint32_t count = in.U32LE();
    ByteCursor e(entries, kErrors);
    std::vector<QRgb> pal;
    // An index is at most one byte, so entries past 256 could not be reached. A count of zero
    // gives an empty palette, which paletteFor takes as no palette.
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 256); ++i) {
        // The entries are stored blue first. The three variables are initialised in the order
        // written, which keeps the reads in step with the file.
        const int blue = e.U8(), green = e.U8(), red = e.U8();
        e.Skip(1);
        pal.push_back(qRgb(red, green, blue));
    }
    return pal;
}

// Reads the fields in file order without judging them; LoadPaintShopPro checks size and depth once
// the walk is over, and unpackChannel refuses an unknown compression.
ImageAttributes readAttributes(const Block& b, int major)
{
    ByteCursor in(splitInfo(b, major).first, kErrors);
    ImageAttributes a;
    a.width = in.I32LE();
    a.height = in.I32LE();
    in.Skip(9); // resolution and its unit
    a.compression = in.U16LE();
    a.bitDepth = in.U16LE();
    in.Skip(2 + 4); // plane count, colour count
    a.greyscale = in.U8() != 0;
    return a;
}

// A layer: placement, opacity and visibility, then its channel blocks.
Raster readLayer(const Block& b, int major)
{
    auto [info, rest] = splitInfo(b, major);
    ByteCursor in(info, kErrors);
    // Version 3 names fill a fixed field; later ones have a 16-bit length in front, which is read
    // first and then skipped over.
    if (major == 3)
        in.Skip(256); // name
    else
        in.Skip(in.U16LE());
    in.Skip(1); // layer type
    // Left, top, right, bottom. A braced list is evaluated from left to right, so the reads follow
    // the file; arguments of a function call would have no such guarantee.
    const int32_t image[4] = {in.I32LE(), in.I32LE(), in.I32LE(), in.I32LE()};
    const int32_t saved[4] = {in.I32LE(), in.I32LE(), in.I32LE(), in.I32LE()};
    Raster r;
    r.opacity = in.U8();
    in.Skip(1); // blend mode: everything is merged as normal
    r.visible = (in.U8() & 1) != 0;
    // Only the saved rectangle, relative to the layer's own, is stored.
    const int64_t left = int64_t(image[0]) + saved[0];
    // With the layer's top at 10 and a saved rectangle from 5 to 25, the stored rows begin at
    // canvas row 15 and number 20. The 64-bit sums cannot overflow, whatever the four values are.
    const int64_t top = int64_t(image[1]) + saved[1];
    const int64_t width = int64_t(saved[2]) - saved[0];
    const int64_t height = int64_t(saved[3]) - saved[1];
    // Holding the position to half the int range leaves room for mergeLayers to add the width or
    // height to it. This test lets an empty rectangle through; mergeLayers skips such a layer.
    if (width < 0 || height < 0 || left < INT_MIN / 2 || left > INT_MAX / 2 || top < INT_MIN / 2 || top > INT_MAX / 2)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a layer has an impossible rectangle"));
    // 32 bits because rasterPixels spends four bytes on each pixel, whatever the file's depth. It
    // runs on the 64-bit values, before they are narrowed.
    CheckPictureSize(width, height, 32);
    r.left = int(left);
    r.top = int(top);
    r.width = int(width);
    r.height = int(height);
    // The channel blocks start behind this chunk; without the step the walker would find no block
    // marker and report damage.
    if (major > 3)
        rest = splitChunk(rest).second; // bitmap and channel counts
    BlockWalker sub(rest, major);
    Block s;
    while (sub.next(s))
        if (s.id == blockChannel)
            r.channels.push_back(readChannel(s, major));
    return r;
}

// Unpacks one channel: run-length (a count above 128 repeats the next byte
// count - 128 times, any other count is followed by that many bytes) or
// zlib. Returns the bytes produced, at most out.size().
std::size_t unpackChannel(const Channel& c, int compression, std::vector<uint8_t>& out)
{
    const uint8_t* src = c.stored.data();
    const std::size_t n = c.stored.size();
    switch (compression) {
    case compNone: {
        // Surplus input is dropped. Too little shows in the returned count, which
        // PlaneReader::read judges.
        const std::size_t put = std::min(n, out.size());
        std::memcpy(out.data(), src, put);
        return put;
    }
    case compRle: {
        std::size_t i = 0;
        std::size_t o = 0;
        while (i < n && o < out.size()) {
            // The bytes 131, 7, 2, 9, 4 unpack to 7, 7, 7, 9, 4: a run of 131 - 128 = 3, then two
            // bytes copied. A count of 128 copies 128 bytes, and 0 produces nothing but still uses
            // up its byte, so the loop moves on.
            const int count = src[i++];
            if (count > 128) {
                // A run whose value byte is missing ends the unpacking without an error; the
                // caller decides whether enough came out.
                if (i >= n)
                    break;
                const std::size_t put = std::min<std::size_t>(std::size_t(count - 128), out.size() - o);
                std::memset(out.data() + o, src[i++], put);
                o += put;
            } else {
                // The input position moves by what is left to take, the output position by what
                // fits, so neither buffer is overrun when the last packet is too long.
                const std::size_t take = std::min<std::size_t>(std::size_t(count), n - i);
                const std::size_t put = std::min(take, out.size() - o);
                std::memcpy(out.data() + o, src + i, put);
                i += take;
                o += put;
            }
        }
        return o;
    }
    case compLz77: {
        // Zeroed so that zlib uses its own allocation functions and starts with no input.
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK)
            throw Exception(QCoreApplication::translate("PaintShopProReader", "Out of memory"));
        zs.next_in = const_cast<Bytef*>(src);
        zs.avail_in = uInt(std::min<std::size_t>(n, UINT_MAX));
        zs.next_out = out.data();
        zs.avail_out = uInt(std::min<std::size_t>(out.size(), UINT_MAX));
        const int rc = inflate(&zs, Z_FINISH);
        const std::size_t produced = out.size() - zs.avail_out;
        // Released before the result is judged, because Damaged leaves the function by an
        // exception.
        inflateEnd(&zs);
        // Z_BUF_ERROR is no failure here: it comes when the output is full or the input ends
        // early, and the bytes unpacked so far count. Corrupt data or a stream that wants a
        // dictionary is refused.
        if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "compressed channel data cannot be unpacked"));
        return produced;
    }
    default: Unsupported(kFamily, QCoreApplication::translate("PaintShopProReader", "compression %1").arg(compression));
    }
}

// The pixels of one channel, one sample (or palette index) per byte, with
// a row stride of width. Rows may be stored padded to four bytes: the
// amount of data decides.
class PlaneReader {
public:
    PlaneReader(int width, int height, int bits, int compression)
        : width_(width), height_(height), bits_(bits), compression_(compression)
    {
        // Ten pixels of 4 bits are 40 bits, so 5 packed bytes and 8 padded ones; ten of 1 bit take
        // 2 and 4.
        packed_ = (std::size_t(width) * std::size_t(bits) + 7) / 8;
        padded_ = (packed_ + 3) & ~std::size_t(3);
    }

    std::size_t packedRowBytes() const { return packed_; }

    // Unpacks the channel; afterwards row(y) gives the stored bytes of row y.
    // The most the stored bytes can unpack to: run-length data gives at
    // most 127 bytes for 2, zlib about 1032 times its size. Too little for
    // the channel is refused before anything is allocated.
    uint64_t room(const Channel& c) const
    {
        const std::size_t rows = std::size_t(height_);
        // 127 bytes from 2 is 63.5 for one, rounded up to 64.
        const uint64_t ratio = compression_ == compNone ? 1 : compression_ == compRle ? 64 : 1032;
        // The buffer is bounded by the picture as well as by the data. For 100 x 100 samples of 8
        // bits, five zlib bytes could give at most 5 * 1032 + 64 = 5224, short of the 10000
        // needed, so the channel is refused. The added 64 gives very short data some slack.
        const uint64_t room = std::min<uint64_t>(padded_ * rows, uint64_t(c.stored.size()) * ratio + 64);
        if (room < packed_ * rows)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "channel data is cut short"));
        return room;
    }

    // Replaces the previous channel, so one reader can serve several in turn; pointers from row()
    // end with the next call.
    void read(const Channel& c)
    {
        const std::size_t rows = std::size_t(height_);
        work_.resize(std::size_t(room(c)));
        const std::size_t got = unpackChannel(c, compression_, work_);
        // The larger size is tested first, as padded data would pass the packed test too. Three
        // rows of ten 4-bit pixels take 24 bytes padded and 15 packed: 24 gives a stride of 8, 15
        // to 23 a stride of 5, and less is refused.
        if (got >= padded_ * rows)
            stride_ = padded_;
        else if (got >= packed_ * rows)
            stride_ = packed_;
        else
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "channel data is cut short"));
    }

    const uint8_t* row(int y) const { return work_.data() + std::size_t(y) * stride_; }

    // Row y as one byte per pixel (palette indices for 1 and 4 bits).
    void expand(int y, uint8_t* out) const
    {
        // Needs a preceding read and room for width_ bytes in out. The leftmost pixel lies in the
        // highest bits: at 1 bit, pixel 10 is bit 5 of byte 1; at 4 bits, pixel 5 is the low half
        // of byte 2.
        const uint8_t* src = row(y);
        switch (bits_) {
        case 1:
            for (int x = 0; x < width_; ++x)
                out[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int x = 0; x < width_; ++x)
                out[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
            break;
        default: std::memcpy(out, src, std::size_t(width_)); break;
        }
    }

private:
    int width_;
    int height_;
    int bits_;
    int compression_;
    std::size_t packed_ = 0;
    std::size_t padded_ = 0;
    // Known only after read has seen how much data came out; row() depends on it.
    std::size_t stride_ = 0;
    std::vector<uint8_t> work_;
};

// The raster's colour as B, G, R, A rows in one buffer of width x height.
std::vector<uint8_t> rasterPixels(const Raster& r, const ImageAttributes& a, const std::vector<QRgb>& palette)
{
    const std::size_t w = std::size_t(r.width);
    PlaneReader plane(r.width, r.height, a.bitDepth == 24 ? 8 : a.bitDepth, a.compression);
    // Done for each channel before the four-byte pixels are allocated, so a short file that claims
    // a huge layer fails without taking the memory.
    for (const Channel& c : r.channels)
        plane.room(c);
    // The fill leaves alpha at 255, which makes a raster without a mask opaque.
    std::vector<uint8_t> px(w * std::size_t(r.height) * 4, 255);
    std::vector<uint8_t> row(w);
    if (a.bitDepth == 24) {
        for (int c = 0; c < 3; ++c) {
            const Channel* ch = r.find(false, c + 1);
            if (!ch)
                Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a colour channel is missing"));
            plane.read(*ch);
            for (int y = 0; y < r.height; ++y) {
                const uint8_t* src = plane.row(y);
                // Red, green and blue come as c = 0, 1, 2 and land at bytes 2, 1 and 0 of the
                // pixel.
                uint8_t* dst = px.data() + std::size_t(y) * w * 4 + std::size_t(2 - c);
                for (std::size_t x = 0; x < w; ++x)
                    dst[4 * x] = src[x];
            }
        }
    } else {
        const Channel* ch = r.find(false, 0);
        if (!ch)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the index channel is missing"));
        plane.read(*ch);
        for (int y = 0; y < r.height; ++y) {
            plane.expand(y, row.data());
            uint8_t* dst = px.data() + std::size_t(y) * w * 4;
            for (std::size_t x = 0; x < w; ++x) {
                // A file palette may have fewer entries than the index can address; such pixels
                // become black.
                const QRgb c = row[x] < palette.size() ? palette[row[x]] : qRgb(0, 0, 0);
                dst[4 * x] = uint8_t(qBlue(c));
                dst[4 * x + 1] = uint8_t(qGreen(c));
                dst[4 * x + 2] = uint8_t(qRed(c));
            }
        }
    }
    // The mask has 8 bits per pixel even where the colour has 1 or 4, hence a reader of its own
    // with its own row sizes. It overwrites the 255 put into alpha above.
    if (const Channel* mask = r.find(true, 0)) {
        PlaneReader m(r.width, r.height, 8, a.compression);
        m.read(*mask);
        for (int y = 0; y < r.height; ++y) {
            const uint8_t* src = m.row(y);
            uint8_t* dst = px.data() + std::size_t(y) * w * 4 + 3;
            for (std::size_t x = 0; x < w; ++x)
                dst[4 * x] = src[x];
        }
    }
    return px;
}

// A single raster that covers the canvas opaquely goes straight into a
// bitmap of the file's own depth.
std::unique_ptr<TBitmap> directBitmap(const Raster& r, const ImageAttributes& a, const std::vector<QRgb>& palette)
{
    // Ignores position, opacity and mask, so the caller has to make sure that none of them
    // matters.
    auto bitmap = std::make_unique<TBitmap>();
    if (a.bitDepth == 24) {
        bitmap->Allocate(r.width, r.height, TPixelFormat::pf24bit);
        PlaneReader plane(r.width, r.height, 8, a.compression);
        for (int c = 0; c < 3; ++c) {
            const Channel* ch = r.find(false, c + 1);
            if (!ch)
                Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a colour channel is missing"));
            plane.read(*ch);
            // Starts at the channel's byte in the first pixel: 2 for red, 1 for green, 0 for blue.
            // The inner loop then steps three bytes at a time.
            uint8_t* line = bitmap->ScanLine(0) + (2 - c);
            for (int y = 0; y < r.height; ++y, line += bitmap->RowStride()) {
                const uint8_t* src = plane.row(y);
                for (int x = 0; x < r.width; ++x)
                    line[3 * x] = src[x];
            }
        }
        return bitmap;
    }
    const TPixelFormat format = a.bitDepth == 1   ? TPixelFormat::pf1bit
                                : a.bitDepth == 4 ? TPixelFormat::pf4bit
                                                  : TPixelFormat::pf8bit;
    std::vector<QRgb> pal = palette;
    // Exactly 2, 16 or 256 entries for 1, 4 or 8 bits: a longer palette is cut, a shorter one
    // filled with black.
    pal.resize(std::size_t(1) << a.bitDepth, qRgb(0, 0, 0));
    bitmap->SetPalette(std::move(pal));
    bitmap->Allocate(r.width, r.height, format);
    const Channel* ch = r.find(false, 0);
    if (!ch)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the index channel is missing"));
    PlaneReader plane(r.width, r.height, a.bitDepth, a.compression);
    plane.read(*ch);
    uint8_t* line = bitmap->ScanLine(0);
    // The stored rows go in as they are, without being expanded to pixels. The file's stride and
    // the bitmap's may differ, so just the bytes that hold pixels are copied.
    for (int y = 0; y < r.height; ++y, line += bitmap->RowStride())
        std::memcpy(line, plane.row(y), plane.packedRowBytes());
    return bitmap;
}

// Lays the visible layers over each other, bottom first, with the normal
// blend: each layer's transparency mask times its opacity.
std::unique_ptr<TBitmap> mergeLayers(const std::vector<Raster>& layers, const ImageAttributes& a,
                                     const std::vector<QRgb>& palette)
{
    auto canvas = std::make_unique<TBitmap>();
    canvas->Allocate(a.width, a.height, TPixelFormat::pf32bit);
    // The canvas starts fully transparent, so the first layer over a spot arrives there with its
    // own colour and alpha.
    for (int y = 0; y < a.height; ++y)
        std::memset(canvas->ScanLine(y), 0, std::size_t(a.width) * 4);
    for (const Raster& r : layers) {
        // Tested before unpacking, so damaged channel data in a layer that would not show does not
        // stop the load.
        if (!r.visible || r.opacity == 0 || r.width == 0 || r.height == 0)
            continue;
        const std::vector<uint8_t> px = rasterPixels(r, a, palette);
        // A layer 50 wide at left -20 covers columns 0 to 29 of a canvas 100 wide, and its rows
        // are then read from their pixel 20 on.
        const int x0 = std::max(0, r.left), x1 = std::min(a.width, r.left + r.width);
        const int y0 = std::max(0, r.top), y1 = std::min(a.height, r.top + r.height);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* s = px.data() + (std::size_t(y - r.top) * std::size_t(r.width) + std::size_t(x0 - r.left)) * 4;
            uint8_t* d = canvas->ScanLine(y) + std::size_t(x0) * 4;
            for (int x = x0; x < x1; ++x, s += 4, d += 4) {
                // Mask times opacity, rounded: 128 with opacity 128 gives (16384 + 127) / 255 =
                // 64.
                const int sa = (s[3] * r.opacity + 127) / 255;
                // Besides saving work, this keeps outA at 255 or more, so the division below is
                // never by zero.
                if (sa == 0)
                    continue;
                const int da = d[3];
                // Straight alpha "over", in units of 255 * 255.
                const int outA = sa * 255 + da * (255 - sa);
                // A value of 200 at alpha 128 over an opaque 100: outA is 128 * 255 + 255 * 127 =
                // 65025, and the result is 9799012 / 65025 = 150. The sums stay below 17 million,
                // within an int.
                for (int c = 0; c < 3; ++c)
                    d[c] = uint8_t((s[c] * sa * 255 + d[c] * da * (255 - sa) + outA / 2) / outA);
                // Back from units of 255 * 255 to a byte; the 65025 of the example gives 255.
                d[3] = uint8_t((outA + 127) / 255);
            }
        }
    }
    // One pixel that is not fully opaque keeps the 32-bit format; otherwise the alpha bytes say
    // nothing and are dropped.
    bool opaque = true;
    for (int y = 0; y < a.height && opaque; ++y) {
        const uint8_t* p = canvas->ConstScanLine(y);
        for (int x = 0; x < a.width; ++x)
            if (p[4 * x + 3] != 255) {
                opaque = false;
                break;
            }
    }
    if (opaque)
        canvas->SetPixelFormat(TPixelFormat::pf24bit);
    return canvas;
}

// Any mask rules the raster out, even one that is 255 throughout, since its values are not looked
// at here. mergeLayers then finds the result opaque by itself.
bool coversCanvasOpaquely(const Raster& r, const ImageAttributes& a)
{
    return r.visible && r.opacity == 255 && r.left == 0 && r.top == 0 && r.width == a.width &&
           r.height == a.height && !r.find(true, 0);
}

} // namespace

std::unique_ptr<TGraphic> LoadPaintShopPro(ByteView data, const QString&)
{
    // The four extra bytes are the two halves of the version number read below.
    if (data.size() < kSignatureSize + 4 || std::memcmp(data.data(), kSignature, sizeof kSignature - 1) != 0)
        throw Exception(QCoreApplication::translate("PaintShopProReader", "Not a Paint Shop Pro image"));
    ByteCursor in(data, kErrors);
    in.Seek(kSignatureSize);
    const int major = in.U16LE();
    in.Skip(2);
    if (major < 3)
        Unsupported(kFamily, QCoreApplication::translate("PaintShopProReader", "file version %1 (before Paint Shop Pro 5)").arg(major));

    ImageAttributes attributes;
    bool haveAttributes = false;
    std::vector<QRgb> palette;
    // In file order, which mergeLayers takes as bottom to top.
    std::vector<Raster> layers;
    Raster composite;
    ImageAttributes compositeAttributes;
    bool haveComposite = false;

    BlockWalker main(data.subspan(in.Position()), major);
    Block b;
    while (main.next(b)) {
        switch (b.id) {
        case blockImage:
            // A repeated block replaces the earlier one; the same holds for the palette.
            attributes = readAttributes(b, major);
            haveAttributes = true;
            break;
        case blockColour: palette = readPalette(b, major); break;
        case blockLayerBank: {
            // Unlike the composite bank below, this body has no information chunk in front: its
            // layer blocks start at once.
            BlockWalker bank(b.body, major);
            Block l;
            while (bank.next(l))
                if (l.id == blockLayer)
                    layers.push_back(readLayer(l, major));
            break;
        }
        case blockCompositeBank: {
            // Version 3 files are always built from their layers, and after the first full
            // composite further banks are passed over.
            if (major == 3 || haveComposite)
                break;
            BlockWalker bank(splitInfo(b, major).second, major);
            Block s;
            // An image block is judged by the attributes block read last before it; until one
            // marks a full composite, images are ignored.
            ImageAttributes pending;
            bool full = false;
            while (bank.next(s) && !haveComposite) {
                if (s.id == blockCompositeAttributes) {
                    ByteCursor c(splitInfo(s, major).first, kErrors);
                    pending.width = c.I32LE();
                    pending.height = c.I32LE();
                    // Depth comes before compression here, the reverse of the order in
                    // readAttributes.
                    pending.bitDepth = c.U16LE();
                    pending.compression = c.U16LE();
                    c.Skip(2 + 4); // plane count, colour count
                    full = c.U16LE() == compositeFull;
                } else if (s.id == blockCompositeImage && full) {
                    BlockWalker parts(splitInfo(s, major).second, major);
                    Block p;
                    // The defaults matter: visible, opacity 255 and at the canvas origin, as the
                    // composite's blocks set none of these.
                    composite = Raster();
                    while (parts.next(p)) {
                        if (p.id == blockColour)
                            composite.palette = readPalette(p, major);
                        else if (p.id == blockChannel)
                            composite.channels.push_back(readChannel(p, major));
                    }
                    compositeAttributes = pending;
                    haveComposite = true;
                }
            }
            break;
        }
        default: break;
        }
    }
    // Tested after the walk, because the attributes may follow other blocks.
    if (!haveAttributes)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the image attributes are missing"));
    if (attributes.width <= 0 || attributes.height <= 0)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the picture has no pixels"));
    CheckPictureSize(attributes.width, attributes.height, 32);

    // Applied to whichever attributes describe the pixels in use, so a composite can load even
    // when the depth of the layers is one not handled here.
    const auto checkDepth = [](int bits) {
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
            Unsupported(kFamily, QCoreApplication::translate("PaintShopProReader", "%1 bits per pixel").arg(bits));
    };
    // The raster's own palette comes first, then the file's unless the picture is greyscale, then
    // a grey ramp.
    const auto paletteFor = [&](const std::vector<QRgb>& own) {
        if (!own.empty())
            return own;
        if (!palette.empty() && !attributes.greyscale)
            return palette;
        std::vector<QRgb> grey = GreyRamp(attributes.bitDepth == 1 ? 2 : attributes.bitDepth == 4 ? 16 : 256);
        grey.resize(256); // the entries past the ramp stay 0
        return grey;
    };

    // Preferred to the layers, whose channel data is then not unpacked at all.
    if (haveComposite) {
        checkDepth(compositeAttributes.bitDepth);
        if (compositeAttributes.width != attributes.width || compositeAttributes.height != attributes.height)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the composite picture does not match the canvas"));
        // The composite's blocks give no rectangle, so it takes the canvas size, which the test
        // above found equal to its own.
        composite.width = attributes.width;
        composite.height = attributes.height;
        compositeAttributes.greyscale = attributes.greyscale;
        const std::vector<QRgb> pal = paletteFor(composite.palette);
        if (!composite.find(true, 0))
            return directBitmap(composite, compositeAttributes, pal);
        // On an empty canvas a single raster of opacity 255 comes through unchanged, so this just
        // applies the mask. The braces fill ImageAttributes by position and must follow its field
        // order.
        return mergeLayers({composite}, {attributes.width, attributes.height, compositeAttributes.compression,
                                         compositeAttributes.bitDepth, attributes.greyscale}, pal);
    }

    checkDepth(attributes.bitDepth);
    std::vector<Raster> raster;
    // Keeps layers that have an index or a red channel; others bring no pixels to merge. A 24-bit
    // layer lacking green or blue is kept and refused when its pixels are read.
    for (const Raster& l : layers)
        if (l.find(false, 0) || l.find(false, 1))
            raster.push_back(l);
    if (raster.empty())
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the picture has no raster layers"));
    const std::vector<QRgb> pal = paletteFor({});
    // This keeps the palette and depth of a simple picture; a merge would turn it into 24 or 32
    // bits.
    if (raster.size() == 1 && coversCanvasOpaquely(raster.front(), attributes))
        return directBitmap(raster.front(), attributes, pal);
    return mergeLayers(raster, attributes, pal);
}
