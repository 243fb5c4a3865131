// SPDX-License-Identifier: MIT
#include "platform/codecs/read/PhotoshopReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <zlib.h>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/ColourProfile.h"
#include "platform/Orientation.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"
#include "platform/codecs/read/PhotoReading.h"

namespace {

constexpr const char* kFamily = "Photoshop";
// Passed to both cursors in LoadPhotoshop, so running out of bytes in the file or in its layer
// section is reported the same way.
constexpr CursorErrors kErrors = CursorErrors::DamagedFile(kFamily);

// The values are those of the header's mode field, which is kept as a plain int and compared with
// them directly. A number not listed here ends in the default case of LoadPhotoshop's switch and
// is refused.
enum ColourMode {
    modeBitmap = 0,
    modeGrey = 1,
    modeIndexed = 2,
    modeRgb = 3,
    modeCmyk = 4,
    modeMultichannel = 7,
    modeDuotone = 8,
    modeLab = 9,
};

// The values match the 16-bit word in front of the merged pixel data, so ChannelRows can switch on
// the stored number itself.
enum Compression { compRaw = 0, compRle = 1, compZip = 2, compZipPredicted = 3 };

// How the stored channels become pixels.
enum class Layout { bits1, index8, grey, greyAlpha, twoInks, rgb, rgbAlpha, cmyk, lab, labAlpha };

struct Header {
    bool large = false; // version 2: wider lengths in a few places
    int channels = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int mode = 0;
};

// Consumes the 26 header bytes and leaves the cursor on the length of the colour mode data, where
// LoadPhotoshop reads on. What it returns has at least one channel, a non-zero size and a depth of
// 1, 8, 16 or 32; whether mode, depth and channel count fit together is settled later.
Header readHeader(ByteCursor& in)
{
    if (!in.StartsWith("8BPS", 4))
        throw Exception(QCoreApplication::translate("PhotoshopReader", "Not a Photoshop image"));
    in.Skip(4);
    const int version = in.U16BE();
    if (version != 1 && version != 2)
        Unsupported(kFamily, QCoreApplication::translate("PhotoshopReader", "version %1").arg(version));
    in.Skip(6);
    Header h;
    h.large = version == 2;
    h.channels = in.U16BE();
    // The height is stored before the width.
    const uint32_t rows = in.U32BE();
    const uint32_t columns = in.U32BE();
    h.depth = in.U16BE();
    h.mode = in.U16BE();
    if (h.channels < 1)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the picture has no channels"));
    if (rows == 0 || columns == 0)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the picture has no pixels"));
    // The size is checked while both values are still unsigned 32-bit, before they are narrowed to
    // int.
    CheckPictureSize(columns, rows, 32);
    h.width = int(columns);
    h.height = int(rows);
    if (h.depth != 1 && h.depth != 8 && h.depth != 16 && h.depth != 32)
        Unsupported(kFamily, QCoreApplication::translate("PhotoshopReader", "%1 bits per sample").arg(h.depth));
    return h;
}

// PackBits: a count byte n in 0..127 copies n + 1 literal bytes, -127..-1
// repeats the next byte 1 - n times, -128 does nothing. A row that claims
// more than its width is cut at the width; one that ends early is damage.
void unpackBits(const uint8_t* src, std::size_t srcLen, uint8_t* dst, std::size_t dstLen)
{
    std::size_t i = 0;
    std::size_t o = 0;
    // The output length alone ends the loop, so source bytes left over after the row is full are
    // ignored.
    while (o < dstLen) {
        if (i >= srcLen)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a compressed row is cut short"));
        // The cast gives the count its sign: 0xFE becomes -2 and repeats the next byte 1 + 2 = 3
        // times, while 0x02 copies the next 3 bytes.
        const int n = int8_t(src[i++]);
        if (n >= 0) {
            const std::size_t count = std::size_t(n) + 1;
            // The whole claimed run must be present, even where only part of it fits the row; the
            // cut at the width happens afterwards, in put.
            if (count > srcLen - i)
                Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a compressed row is cut short"));
            const std::size_t put = std::min(count, dstLen - o);
            std::memcpy(dst + o, src + i, put);
            i += count;
            o += put;
        } else if (n != -128) {
            if (i >= srcLen)
                Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a compressed row is cut short"));
            const std::size_t put = std::min(std::size_t(1 - n), dstLen - o);
            std::memset(dst + o, src[i++], put);
            o += put;
        }
    }
}

// zlib never expands data by more than about 1032 times; a header that asks
// for more than its compressed bytes can give is refused before allocating.
constexpr uint64_t kMaxInflateRatio = 1032;

// Inflates just the first outLen bytes of a zlib stream and returns exactly that many, or throws.
// Input after that point is never looked at, so the caller may pass everything up to the end of
// the file.
std::vector<uint8_t> inflateAll(ByteView src, std::size_t outLen)
{
    // For example, 10 compressed bytes may ask for at most 10 * 1032 + 64 = 10384 bytes.
    if (uint64_t(outLen) > uint64_t(src.size()) * kMaxInflateRatio + 64)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the compressed pixel data is cut short"));
    // The buffer grows with what the stream really gives.
    std::vector<uint8_t> out(std::min<std::size_t>(outLen, std::max<std::size_t>(1 << 16, src.size() * 4)));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw Exception(QCoreApplication::translate("PhotoshopReader", "Out of memory"));
    std::size_t inPos = 0;
    std::size_t produced = 0;
    int rc = Z_OK;
    while (produced < outLen && rc != Z_STREAM_END) {
        // Doubling stops at outLen, so the buffer is never larger than the result and is exactly
        // full when the loop succeeds.
        if (produced == out.size())
            out.resize(std::min(outLen, out.size() * 2));
        // zlib counts its input in a uInt, so a longer source is handed over in pieces, the next
        // one only when the last is used up.
        if (zs.avail_in == 0 && inPos < src.size()) {
            const std::size_t chunk = std::min<std::size_t>(src.size() - inPos, UINT_MAX);
            zs.next_in = const_cast<Bytef*>(src.data() + inPos);
            zs.avail_in = uInt(chunk);
            inPos += chunk;
        }
        // Set again on each round because the resize above may have moved the buffer.
        zs.next_out = out.data() + produced;
        zs.avail_out = uInt(std::min<std::size_t>(out.size() - produced, UINT_MAX));
        const uInt before = zs.avail_out;
        rc = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the compressed pixel data cannot be unpacked"));
        }
        // No input is left and the last call wrote nothing, so another round could not make
        // progress. The length check below then reports the data as cut short.
        if (rc == Z_OK && zs.avail_in == 0 && inPos >= src.size() && before == zs.avail_out)
            break;
    }
    inflateEnd(&zs);
    if (produced < outLen)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the compressed pixel data is cut short"));
    return out;
}

// The rows of the first `count` stored channels, in whatever compression
// the file uses, one row at a time.
class ChannelRows {
public:
    // Expects the cursor on the compression word, and count must not exceed the channels in the
    // file. The bounds of the stored data are checked here once, so that row() can index without
    // checking again.
    ChannelRows(ByteCursor& in, const Header& h, int count, std::size_t rowBytes)
        : data_(in.Data()), height_(h.height), rowBytes_(rowBytes)
    {
        compression_ = in.U16BE();
        const uint64_t perChannel = uint64_t(rowBytes) * uint64_t(h.height);
        switch (compression_) {
        case compRaw:
            // The size is checked before the start is noted, so any row of the wanted channels
            // lies inside the file.
            in.Need(perChannel * uint64_t(count));
            base_ = in.Position();
            break;
        case compRle: {
            // One byte count per row of every channel, then the rows.
            const int countSize = h.large ? 4 : 2;
            // The table covers the file's full channel count, though only the first count channels
            // are read. With 5 channels of 100 rows and 2-byte counts it takes 1000 bytes; for 3
            // wanted channels 300 entries are read, yet the rows start after all 1000.
            const uint64_t entries = uint64_t(h.channels) * uint64_t(h.height);
            in.Need(entries * uint64_t(countSize));
            const std::size_t used = std::size_t(count) * std::size_t(h.height);
            offsets_.resize(used);
            lengths_.resize(used);
            uint64_t at = in.Position() + entries * uint64_t(countSize);
            for (std::size_t i = 0; i < used; ++i) {
                const uint32_t n = countSize == 4 ? in.U32BE() : in.U16BE();
                offsets_[i] = at;
                lengths_[i] = n;
                at += n;
            }
            // Offsets only grow, so if the end of the last wanted row is inside the file, the
            // earlier ones are too. The sum is 64-bit, so large row lengths do not wrap it.
            if (at > data_.size())
                Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the compressed pixel data is cut short"));
            break;
        }
        case compZip:
        case compZipPredicted: {
            // The channels form one stream in channel order, so asking for this many bytes stops
            // the inflating before any extra channels.
            const uint64_t total = perChannel * uint64_t(count);
            if (total > MaxPictureBytes())
                throw Exception(QCoreApplication::translate("PhotoshopReader", "Picture too large (%1 x %2)").arg(h.width).arg(h.height));
            // The limit above has to come first, because this call allocates memory in proportion
            // to total.
            unpacked_ = inflateAll(data_.subspan(in.Position()), std::size_t(total));
            if (compression_ == compZipPredicted)
                undoPrediction(h.depth);
            break;
        }
        default:
            Unsupported(kFamily, QCoreApplication::translate("PhotoshopReader", "compression %1").arg(compression_));
        }
    }

    // Row y of channel c, rowBytes long: either stored bytes or unpacked
    // into buffer.
    const uint8_t* row(int c, int y, uint8_t* buffer)
    {
        // Channels are stored one after another, not interleaved: in a picture 100 rows high, row
        // 2 of channel 1 has index 102.
        const std::size_t index = std::size_t(c) * std::size_t(height_) + std::size_t(y);
        switch (compression_) {
        case compRaw: return data_.data() + base_ + index * rowBytes_;
        case compRle:
            unpackBits(data_.data() + offsets_[index], lengths_[index], buffer, rowBytes_);
            return buffer;
        default: return unpacked_.data() + index * rowBytes_;
        }
    }

private:
    // Each row holds differences from the sample to its left.
    void undoPrediction(int depth)
    {
        if (depth != 8 && depth != 16)
            Unsupported(kFamily, QCoreApplication::translate("PhotoshopReader", "predicted %1-bit samples").arg(depth));
        // The first sample of a row is stored whole, so the sums start afresh on each row and
        // never carry over from the one above.
        for (std::size_t r = 0; r < unpacked_.size() / rowBytes_; ++r) {
            uint8_t* p = unpacked_.data() + r * rowBytes_;
            if (depth == 8) {
                // Goes left to right, because the left neighbour must already be restored. The sum
                // wraps at 256: 250 followed by a difference of 10 gives 4.
                for (std::size_t x = 1; x < rowBytes_; ++x)
                    p[x] = uint8_t(p[x] + p[x - 1]);
            } else {
                for (std::size_t x = 2; x + 1 < rowBytes_; x += 2) {
                    // Samples are big-endian and are added as whole 16-bit numbers so that the
                    // carry reaches the high byte: 00 FF followed by the difference 00 02 becomes
                    // 01 01.
                    const unsigned v = ((p[x] << 8) | p[x + 1]) + ((p[x - 2] << 8) | p[x - 1]);
                    p[x] = uint8_t(v >> 8);
                    p[x + 1] = uint8_t(v);
                }
            }
        }
    }

    ByteView data_;
    int height_;
    std::size_t rowBytes_;
    int compression_ = compRaw;
    // Start of the pixel bytes in data_, used for raw storage only.
    std::size_t base_ = 0;
    // Position of each packed row in data_, under the same index as lengths_ and as computed in
    // row(); both stay empty for other compressions.
    std::vector<uint64_t> offsets_;
    std::vector<uint32_t> lengths_;
    // The inflated rows of the wanted channels, with any prediction already undone; empty unless
    // the file uses zip.
    std::vector<uint8_t> unpacked_;
};

// One row of 16- or 32-bit samples brought to 8 bits.
void to8Bit(const uint8_t* src, int width, int depth, uint8_t* out)
{
    if (depth == 16) {
        // Divides by 257 because 65535 = 255 * 257, rounding to the nearest: 128 gives 0, 129
        // gives 1 and 65535 gives 255.
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t((((unsigned(src[2 * x]) << 8) | src[2 * x + 1]) + 128) / 257);
    } else {
        for (int x = 0; x < width; ++x) {
            // Assembles the big-endian bytes into an integer first, so the float comes out right
            // whatever the byte order of the machine.
            const uint32_t bits = (uint32_t(src[4 * x]) << 24) | (uint32_t(src[4 * x + 1]) << 16) |
                                  (uint32_t(src[4 * x + 2]) << 8) | src[4 * x + 3];
            float f;
            std::memcpy(&f, &bits, 4);
            // NaN is replaced first, since clamp would let it through and converting it to an
            // integer is undefined. Values beyond 0..1 are cut to that range.
            f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
            out[x] = uint8_t(f * 255.0f + 0.5f);
        }
    }
}

// CIE L*a*b* to sRGB, relative to the D65 white, as other readers show it.
class LabConverter {
public:
    // Fills a table of the sRGB transfer curve, so that pow runs 4096 times per converter instead
    // of three times per pixel.
    LabConverter()
    {
        for (int i = 0; i < kSteps; ++i) {
            const double v = double(i) / (kSteps - 1);
            const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            gamma_[std::size_t(i)] = uint8_t(std::lround(std::clamp(s, 0.0, 1.0) * 255));
        }
    }

    // L 0..255 for 0..100; a and b 0..255 with 128 neutral. Writes B, G, R.
    void convert(int l8, int a8, int b8, uint8_t* bgr) const
    {
        // Full lightness gives (100 + 16) / 116 = 1. With a and b at 128 the three terms are
        // equal, and x, y and z become the white point, which the matrix below turns into white.
        const float fy = (float(l8) * (100.0f / 255.0f) + 16.0f) / 116.0f;
        const float fx = fy + float(a8 - 128) / 500.0f;
        const float fz = fy - float(b8 - 128) / 200.0f;
        const float x = 0.95047f * inverse(fx);
        const float y = inverse(fy);
        const float z = 1.08883f * inverse(fz);
        // XYZ to linear sRGB.
        const float r = 3.2404542f * x - 1.5371385f * y - 0.4985314f * z;
        const float g = -0.9692660f * x + 1.8760108f * y + 0.0415560f * z;
        const float b = 0.0556434f * x - 0.2040259f * y + 1.0572252f * z;
        bgr[0] = encode(b);
        bgr[1] = encode(g);
        bgr[2] = encode(r);
    }

private:
    static constexpr int kSteps = 4096;
    static float inverse(float t)
    {
        // Below 6/29 the Lab curve is a straight line. Black has t = 16/116 = 4/29, which gives
        // exactly 0 here.
        constexpr float d = 6.0f / 29.0f;
        return t > d ? t * t * t : 3.0f * d * d * (t - 4.0f / 29.0f);
    }
    uint8_t encode(float v) const
    {
        // Lab can describe colours outside sRGB; clamping them also keeps the table index within
        // 0..4095.
        const float c = std::clamp(v, 0.0f, 1.0f);
        return gamma_[std::size_t(c * (kSteps - 1) + 0.5f)];
    }
    uint8_t gamma_[kSteps];
};

// The colour channels each mode stores before any extra (alpha) channels.
int colourChannels(int mode)
{
    switch (mode) {
    case modeRgb:
    case modeLab: return 3;
    case modeCmyk: return 4;
    default: return 1;
    }
}

// Pillow's integer rounding of a * b / 255, so that CMYK comes out as the
// usual conversion gives it.
inline int mulDiv255(int a, int b)
{
    const int t = a * b + 128;
    return ((t >> 8) + t) >> 8;
}

// Photoshop lays the merged colours of a transparent picture on white
// (for Lab: full lightness, neutral a and b); the bitmap keeps straight
// colours, so the white is taken out again.
inline int unmatte(int sample, int alpha, int white)
{
    const int v = sample - white;
    // Alpha must not be 0. Negative differences are rounded by their magnitude, since integer
    // division cuts towards zero. For sample 191, alpha 128 and white 255, the difference -64
    // becomes -(16320 + 64) / 128 = -128, so the result is 127.
    const int straight = white + (v >= 0 ? (v * 255 + alpha / 2) / alpha : -((-v * 255 + alpha / 2) / alpha));
    return std::clamp(straight, 0, 255);
}

void removeWhiteMatte(uint8_t* samples, const uint8_t* alpha, int width, int white)
{
    // Full alpha has no white mixed in, and zero alpha has no colour to recover and would divide
    // by zero, so both are left as they are.
    for (int x = 0; x < width; ++x)
        if (alpha[x] != 255 && alpha[x] != 0)
            samples[x] = uint8_t(unmatte(samples[x], alpha[x], white));
}

void removeWhiteMatte(TBitmap& bitmap)
{
    uint8_t* line = bitmap.ScanLine(0);
    for (int y = 0; y < bitmap.Height(); ++y, line += bitmap.RowStride()) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            uint8_t* p = line + 4 * x;
            if (p[3] != 255 && p[3] != 0)
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(unmatte(p[c], p[3], 255));
        }
    }
}

// Other writers store straight colours. A colour darker than white laid
// under its alpha allows cannot have been matted (a few levels are left for
// rounding).
inline bool cannotBeMatted(const uint8_t* bgra)
{
    // Black at alpha 100 on white gives 155, the darkest matted value possible there. A channel at
    // 151 is therefore proof of straight colours, while 152 still counts as rounding.
    return std::min({bgra[0], bgra[1], bgra[2]}) + 3 < 255 - bgra[3];
}

} // namespace

// Reads the merged picture, not the layers. The cursor passes the sections in file order up to the
// compression word, where ChannelRows takes over; mode, channels and layer count choose a Layout,
// which fixes the channels read and the bitmap format. Rows are then converted one by one, and
// matte, colour profile and orientation are settled on the finished bitmap.
std::unique_ptr<TGraphic> LoadPhotoshop(ByteView data, const QString&)
{
    ByteCursor in(data, kErrors);
    const Header h = readHeader(in);

    // Colour mode data: the palette of indexed pictures.
    const uint32_t colourDataLength = in.U32BE();
    const ByteView colourData = in.Take(colourDataLength);
    // Image resources are not needed for the composite.
    in.Skip(in.U32BE());
    // Layer and mask information: only the sign of the layer count matters,
    // which says whether the first extra channel is the merged transparency.
    const uint64_t layerSectionLength = h.large ? in.U64BE() : in.U32BE();
    const std::size_t layerSectionStart = in.Position();
    in.Need(layerSectionLength);
    int layerCount = 0;
    // The smallest section holding a count: a 4-byte length (8 in large files) plus the 2-byte
    // count itself.
    if (layerSectionLength >= uint64_t(h.large ? 10 : 6)) {
        ByteCursor layers(data.subspan(layerSectionStart, std::size_t(layerSectionLength)), kErrors);
        const uint64_t layerInfoLength = h.large ? layers.U64BE() : layers.U32BE();
        if (layerInfoLength >= 2)
            layerCount = layers.I16BE();
    }
    // Jumps to the end by the stated length, since the layer cursor is separate and the main one
    // has not moved through the section.
    in.Seek(layerSectionStart + layerSectionLength);

    Layout layout;
    const int colour = colourChannels(h.mode);
    // A negative layer count marks the first extra channel as transparency; a single extra channel
    // is taken as such in any case. RGB with 5 channels and a positive layer count is read as
    // opaque and its extras are ignored.
    const bool extraIsAlpha = h.channels > colour && (layerCount < 0 || h.channels == colour + 1);
    switch (h.mode) {
    case modeBitmap:
        if (h.depth != 1)
            Unsupported(kFamily, QCoreApplication::translate("PhotoshopReader", "%1-bit bitmap mode").arg(h.depth));
        layout = Layout::bits1;
        break;
    case modeIndexed:
        if (h.depth != 8)
            Unsupported(kFamily, QCoreApplication::translate("PhotoshopReader", "%1-bit indexed colour").arg(h.depth));
        // 256 entries of 3 bytes.
        if (colourData.size() < 768)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the colour table is missing"));
        layout = Layout::index8;
        break;
    case modeGrey: layout = extraIsAlpha ? Layout::greyAlpha : Layout::grey; break;
    case modeDuotone: layout = Layout::grey; break;
    case modeMultichannel:
        // Shown as the cyan, magenta, yellow and black inks that such
        // channels usually stand for (stored like CMYK: 255 is no ink).
        layout = h.channels == 1   ? Layout::grey
                 : h.channels == 2 ? Layout::twoInks
                 : h.channels == 3 ? Layout::rgb
                                   : Layout::cmyk;
        break;
    case modeRgb:
        if (h.channels < 3)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "too few channels for RGB"));
        layout = extraIsAlpha ? Layout::rgbAlpha : Layout::rgb;
        break;
    case modeCmyk:
        if (h.channels < 4)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "too few channels for CMYK"));
        layout = Layout::cmyk;
        break;
    case modeLab:
        if (h.channels < 3)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "too few channels for Lab"));
        layout = extraIsAlpha ? Layout::labAlpha : Layout::lab;
        break;
    default: Unsupported(kFamily, QCoreApplication::translate("PhotoshopReader", "colour mode %1").arg(h.mode));
    }
    if (h.depth == 1 && layout != Layout::bits1)
        Unsupported(kFamily, QCoreApplication::translate("PhotoshopReader", "1-bit samples in colour mode %1").arg(h.mode));

    // The number of channels to read. The layouts were chosen so that it never exceeds the
    // channels in the file, which ChannelRows relies on.
    int used = 1;
    TPixelFormat format = TPixelFormat::pf8bit;
    switch (layout) {
    case Layout::bits1: format = TPixelFormat::pf1bit; break;
    case Layout::index8:
    case Layout::grey: break;
    case Layout::greyAlpha: used = 2; format = TPixelFormat::pf32bit; break;
    case Layout::twoInks: used = 2; format = TPixelFormat::pf24bit; break;
    case Layout::rgb:
    case Layout::lab: used = 3; format = TPixelFormat::pf24bit; break;
    case Layout::rgbAlpha:
    case Layout::labAlpha: used = 4; format = TPixelFormat::pf32bit; break;
    case Layout::cmyk: used = 4; format = TPixelFormat::pf24bit; break;
    }

    // Rounds up to whole bytes: 10 pixels take 2 bytes at 1 bit and 20 bytes at 16 bits.
    const std::size_t rowBytes = (std::size_t(h.width) * std::size_t(h.depth) + 7) / 8;
    ChannelRows rows(in, h, used, rowBytes);

    PhotoInfo photo = ReadPsdPhoto(data);
    // CMYK through the file's profile when LittleCMS can use it, else the
    // standard press profile; 16-bit grey and CMYK through their profile
    // from all their bits.
    const bool deep = h.depth == 16;
    const std::unique_ptr<CmykToSrgb> cmyk =
        layout == Layout::cmyk ? CmykToSrgb::Create(photo.icc, true, deep ? 16 : 8) : nullptr;
    const std::unique_ptr<GreyToSrgb> deepGrey = deep && layout == Layout::grey ? GreyToSrgb::Create(photo.icc, 3, 16) : nullptr;
    // Non-zero only when a converter takes the 16-bit samples directly. Without one, deep grey and
    // CMYK go through to8Bit like the other layouts.
    const int wideChannels = deepGrey ? 1 : cmyk && deep ? 4 : 0;
    std::vector<uint16_t> wideSamples(std::size_t(h.width) * std::size_t(wideChannels));
    std::vector<uint8_t> inks(cmyk && !deep ? std::size_t(h.width) * 4 : 0);
    // The converter writes colour pixels, so the 8-bit format and its grey palette no longer
    // apply.
    if (deepGrey)
        format = TPixelFormat::pf24bit;

    auto bitmap = std::make_unique<TBitmap>();
    if (layout == Layout::bits1) {
        bitmap->SetPalette({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // 0 is white here
    } else if (layout == Layout::index8) {
        std::vector<QRgb> pal(256);
        // The table is stored by component: 256 reds, then 256 greens, then 256 blues.
        for (std::size_t i = 0; i < 256; ++i)
            pal[i] = qRgb(colourData[i], colourData[256 + i], colourData[512 + i]);
        bitmap->SetPalette(std::move(pal));
    } else if (format == TPixelFormat::pf8bit) {
        bitmap->SetPalette(GreyPalette());
    }
    bitmap->Allocate(h.width, h.height, format);

    const std::unique_ptr<LabConverter> lab =
        (layout == Layout::lab || layout == Layout::labAlpha) ? std::make_unique<LabConverter>() : nullptr;
    const int w = h.width;
    std::vector<uint8_t> samples(std::size_t(w) * std::size_t(used));
    std::vector<uint8_t> wide(h.depth > 8 ? rowBytes : 0);
    // The current row of each channel. An entry may point into samples, the file or the unpacked
    // data, so it is read-only and valid for this row only.
    const uint8_t* s[4] = {};
    bool straight = false;
    uint8_t* line = bitmap->ScanLine(0);
    const std::ptrdiff_t stride = bitmap->RowStride();
    for (int y = 0; y < h.height; ++y, line += stride) {
        if (layout == Layout::bits1) {
            // Run-length rows unpack straight into the bitmap; the other forms return a pointer
            // elsewhere and need the copy.
            const uint8_t* bits = rows.row(0, y, line);
            if (bits != line)
                std::memcpy(line, bits, rowBytes);
            continue;
        }
        if (wideChannels > 0) {
            for (int c = 0; c < wideChannels; ++c) {
                // One buffer serves the channels in turn, because each row is interleaved into
                // wideSamples before the next is fetched.
                const uint8_t* be = rows.row(c, y, wide.data());
                for (int x = 0; x < w; ++x)
                    wideSamples[std::size_t(x) * std::size_t(wideChannels) + std::size_t(c)] =
                        uint16_t((unsigned(be[2 * x]) << 8) | be[2 * x + 1]);
            }
            if (deepGrey)
                deepGrey->Convert(wideSamples.data(), line, w);
            else
                cmyk->Convert(wideSamples.data(), line, w);
            continue;
        }
        for (int c = 0; c < used; ++c) {
            // Each channel has its own stretch of samples, since the layouts below need the rows
            // of all used channels at once.
            uint8_t* mine = samples.data() + std::size_t(c) * std::size_t(w);
            if (h.depth == 8) {
                s[c] = rows.row(c, y, mine);
            } else {
                to8Bit(rows.row(c, y, wide.data()), w, h.depth, mine);
                s[c] = mine;
            }
        }
        // The white was mixed in as Lab values, so it is taken out before the conversion to sRGB,
        // which is not linear.
        if (layout == Layout::labAlpha) {
            for (int c = 0; c < 3; ++c) {
                uint8_t* mine = samples.data() + std::size_t(c) * std::size_t(w);
                // At 8 bits the row may still be the file's own bytes, so it is copied before
                // being changed in place.
                if (s[c] != mine) {
                    std::memcpy(mine, s[c], std::size_t(w));
                    s[c] = mine;
                }
                removeWhiteMatte(mine, s[3], w, c > 0 ? 128 : 255);
            }
        }
        switch (layout) {
        case Layout::bits1: break;
        case Layout::index8:
        case Layout::grey: std::memcpy(line, s[0], std::size_t(w)); break;
        case Layout::greyAlpha:
            for (int x = 0; x < w; ++x) {
                uint8_t* p = line + 4 * x;
                p[0] = p[1] = p[2] = s[0][x];
                p[3] = s[1][x];
                straight = straight || cannotBeMatted(p);
            }
            break;
        case Layout::twoInks:
            for (int x = 0; x < w; ++x) {
                uint8_t* p = line + 3 * x;
                // No yellow ink is stored, so blue stays full; magenta takes from green and cyan
                // from red.
                p[0] = 255;
                p[1] = s[1][x];
                p[2] = s[0][x];
            }
            break;
        case Layout::rgb:
            for (int x = 0; x < w; ++x) {
                uint8_t* p = line + 3 * x;
                p[0] = s[2][x];
                p[1] = s[1][x];
                p[2] = s[0][x];
            }
            break;
        case Layout::rgbAlpha:
            for (int x = 0; x < w; ++x) {
                uint8_t* p = line + 4 * x;
                p[0] = s[2][x];
                p[1] = s[1][x];
                p[2] = s[0][x];
                p[3] = s[3][x];
                straight = straight || cannotBeMatted(p);
            }
            break;
        case Layout::cmyk:
            if (cmyk) {
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 4; ++c)
                        inks[std::size_t(x) * 4 + std::size_t(c)] = s[c][x];
                cmyk->Convert(inks.data(), line, w);
                break;
            }
            // Photoshop stores ink amounts inverted: 255 is no ink.
            for (int x = 0; x < w; ++x) {
                uint8_t* p = line + 3 * x;
                const int k = s[3][x];
                // Amounts to k * sample / 255: no ink (255) leaves k, full ink (0) gives 0. For
                // sample 128 and k = 200, mulDiv255(127, 200) is 100, so the result is 100.
                p[0] = uint8_t(k - mulDiv255(255 - s[2][x], k));
                p[1] = uint8_t(k - mulDiv255(255 - s[1][x], k));
                p[2] = uint8_t(k - mulDiv255(255 - s[0][x], k));
            }
            break;
        case Layout::lab:
            for (int x = 0; x < w; ++x)
                lab->convert(s[0][x], s[1][x], s[2][x], line + 3 * x);
            break;
        case Layout::labAlpha:
            for (int x = 0; x < w; ++x) {
                lab->convert(s[0][x], s[1][x], s[2][x], line + 4 * x);
                line[4 * x + 3] = s[3][x];
            }
            break;
        }
    }
    if (layout == Layout::greyAlpha || layout == Layout::rgbAlpha) {
        // One pixel anywhere can prove that the whole picture is straight, so the matte can be
        // removed only after the last row, in a second pass.
        if (!straight)
            removeWhiteMatte(*bitmap);
    }
    if (deepGrey)
        photo.icc.clear();
    else
        SettleDecodedColour(*bitmap, photo.icc, layout == Layout::grey || layout == Layout::greyAlpha);
    // Turning comes last, so the loops above work in stored row order. It replaces the bitmap
    // object, which is why the photo data is attached only afterwards.
    if (const int orientation = ExifOrientation(photo.exif); orientation > 1)
        bitmap = std::make_unique<TBitmap>(Oriented(*bitmap, orientation));
    bitmap->SetPhoto(std::move(photo));
    return bitmap;
}
