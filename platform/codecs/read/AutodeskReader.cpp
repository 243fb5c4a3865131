// SPDX-License-Identifier: MIT
#include "platform/codecs/read/AutodeskReader.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/ByteCursor.h"

namespace {

// Reads 8-bit palette pictures in two layouts, told apart by a magic number near the start: a
// plain cel with uncompressed pixels, or a chunked file of which the first frame is used. Both get
// their bitmap from newPicture, fill its rows with palette indices and set the real palette on it.
// In the chunked layout the frame's sub-chunks are applied in file order to the bitmap and to a
// separate palette, which is handed over after the last one. Chunk sizes are checked before they
// are used to cut out data or move on.
constexpr const char* kFamily = "Autodesk Animator";
constexpr CursorErrors kErrors = CursorErrors::DamagedFile(kFamily);
constexpr uint16_t kCelMagic = 0x9119;
constexpr uint16_t kFliMagic = 0xAF11;
constexpr uint16_t kFlcMagic = 0xAF12;
constexpr uint16_t kPrefixChunk = 0xF100;
constexpr uint16_t kFrameChunk = 0xF1FA;

enum FrameChunk : uint16_t {
    chunkColour256 = 4,
    chunkColour64 = 11,
    chunkBlack = 13,
    chunkByteRun = 15,
    chunkCopy = 16,
};

// Scales 0..63 to 0..255 with rounding: 63 gives 255 and 32 gives (8160 + 31) / 63 = 130. The mask
// drops the two upper bits, so the result cannot exceed 255.
int sixBitToEight(int v) { return ((v & 63) * 255 + 31) / 63; }

// The size is checked before the allocation. The palette starts with all 256 entries black, so
// every possible pixel value has a colour. Callers fill the pixels themselves.
std::unique_ptr<TBitmap> newPicture(int width, int height)
{
    if (width <= 0 || height <= 0)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the picture has no pixels"));
    CheckPictureSize(width, height, 8);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPalette(std::vector<QRgb>(256, qRgb(0, 0, 0)));
    bitmap->Allocate(width, height, TPixelFormat::pf8bit);
    return bitmap;
}

// The original Animator cel and picture: a 32-byte header, a palette of
// 6-bit VGA levels, then one byte per pixel, top row first.
std::unique_ptr<TGraphic> loadCel(ByteCursor& in)
{
    in.Skip(2);
    const int width = in.U16LE();
    const int height = in.U16LE();
    in.Skip(4); // position on the screen
    const int depth = in.U8();
    const int compression = in.U8();
    const uint32_t dataSize = in.U32LE();
    in.Skip(16);
    if (depth != 8)
        Unsupported(kFamily, QCoreApplication::translate("AutodeskReader", "%1 bits per pixel").arg(depth));
    if (compression != 0)
        Unsupported(kFamily, QCoreApplication::translate("AutodeskReader", "compression %1").arg(compression));
    auto bitmap = newPicture(width, height);
    // 256 entries of three bytes each, directly before the pixels.
    const ByteView palette = in.Take(768);
    std::vector<QRgb> pal(256);
    for (std::size_t i = 0; i < 256; ++i)
        pal[i] = qRgb(sixBitToEight(palette[3 * i]), sixBitToEight(palette[3 * i + 1]),
                      sixBitToEight(palette[3 * i + 2]));
    bitmap->SetPalette(std::move(pal));
    // Calculated in 64 bits, as two 16-bit sides can give a product beyond the range of int.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    // A larger stated size is accepted, and the bytes beyond the picture are ignored.
    if (dataSize < pixels)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the pixel data is smaller than the picture"));
    const ByteView bytes = in.Take(pixels);
    uint8_t* line = bitmap->ScanLine(0);
    const std::ptrdiff_t stride = bitmap->RowStride();
    for (int y = 0; y < height; ++y, line += stride)
        std::memcpy(line, bytes.data() + std::size_t(y) * std::size_t(width), std::size_t(width));
    return bitmap;
}

// Changes only the entries its packets name, and the index runs on from packet to packet. If the
// first skips 10 and sets 2 colours, it fills entries 10 and 11; a second one skipping 5 then
// starts at 17.
void readColours(ByteCursor& in, std::vector<QRgb>& pal, bool sixBit)
{
    const int packets = in.U16LE();
    std::size_t index = 0;
    for (int p = 0; p < packets; ++p) {
        index += in.U8();
        int count = in.U8();
        // A byte cannot hold 256, so 0 stands for it: one packet with skip 0 and count 0 sets the
        // whole palette.
        if (count == 0)
            count = 256;
        for (int i = 0; i < count; ++i, ++index) {
            const int r = in.U8(), g = in.U8(), b = in.U8();
            // Colours past the last entry are still read, which keeps the cursor in step with the
            // next packet, but are not stored.
            if (index < 256)
                pal[index] = sixBit ? qRgb(sixBitToEight(r), sixBitToEight(g), sixBitToEight(b)) : qRgb(r, g, b);
        }
    }
}

// Byte-run compression: per line a packet count that is not needed, then
// packets whose signed count gives a run (positive) or literal bytes
// (negative), until the line is full.
void readByteRun(ByteCursor& in, TBitmap& bitmap)
{
    const int width = bitmap.Width();
    uint8_t* line = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.RowStride();
    for (int y = 0; y < bitmap.Height(); ++y, line += stride) {
        in.Skip(1);
        int x = 0;
        while (x < width) {
            // The signs work the other way round from a literal count: 05 07 (hex) gives five
            // pixels of value 7, while FE is -2 and copies the next two bytes.
            const int n = int8_t(in.U8());
            if (n == 0)
                Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "an empty run in the picture data"));
            if (n > 0) {
                const uint8_t v = in.U8();
                // Runs are cut at the end of the line. Literal bytes below are taken in full even
                // if only some fit, so the next read starts in the right place.
                const int put = std::min(n, width - x);
                std::memset(line + x, v, std::size_t(put));
                x += put;
            } else {
                const ByteView bytes = in.Take(uint64_t(-n));
                const int put = std::min(-n, width - x);
                std::memcpy(line + x, bytes.data(), std::size_t(put));
                x += put;
            }
        }
    }
}

// An Animator Pro cel or FLIC animation: the first frame, drawn on black.
std::unique_ptr<TGraphic> loadFlic(ByteCursor& in, uint16_t magic)
{
    in.Skip(6);
    const int frames = in.U16LE();
    const int width = in.U16LE();
    const int height = in.U16LE();
    const int depth = in.U16LE();
    if (frames == 0)
        Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the animation has no frames"));
    // A depth of 0 is accepted and read as 8 bits.
    if (depth != 8 && depth != 0)
        Unsupported(kFamily, QCoreApplication::translate("AutodeskReader", "%1 bits per pixel").arg(depth));
    auto bitmap = newPicture(width, height);
    uint8_t* line = bitmap->ScanLine(0);
    // Clears to index 0, because the frame may hold no pixel chunk that is read here. The colour
    // shown is then whatever the frame's palette gives entry 0.
    for (int y = 0; y < height; ++y, line += bitmap->RowStride())
        std::memset(line, 0, std::size_t(width));
    std::vector<QRgb> pal(256, qRgb(0, 0, 0));

    in.Seek(80);
    const uint32_t firstFrame = in.U32LE();
    // Only the kFlcMagic kind uses the stored offset of the first frame; otherwise, or when it is
    // 0, the chunks start right after the 128-byte header.
    in.Seek(magic == kFlcMagic && firstFrame != 0 ? firstFrame : 128);
    // Skip the prefix chunk (cel placement, settings) up to the first frame.
    for (;;) {
        const std::size_t start = in.Position();
        const uint32_t size = in.U32LE();
        const uint16_t type = in.U16LE();
        // The size counts the six bytes of size and type just read. Refusing less also guarantees
        // that the loop moves forward.
        if (size < 6)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a chunk with an impossible size"));
        if (type == kFrameChunk) {
            const std::size_t end = start + size;
            // Once the whole frame is known to be present, each slice that stays below end lies
            // inside the data.
            in.Need(size - 6);
            const int chunks = in.U16LE();
            in.Skip(8);
            for (int c = 0; c < chunks; ++c) {
                const std::size_t subStart = in.Position();
                const uint32_t subSize = in.U32LE();
                const uint16_t subType = in.U16LE();
                // Below 6, the subtraction for the payload length would wrap to a huge number;
                // past end, the chunk would leave its frame.
                if (subSize < 6 || subStart + subSize > end)
                    Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "a chunk with an impossible size"));
                // Limited to this chunk's payload, so damaged colours or runs cannot read on into
                // the next chunk.
                ByteCursor sub(in.Data().subspan(subStart + 6, subSize - 6), kErrors);
                switch (subType) {
                case chunkColour256: readColours(sub, pal, false); break;
                case chunkColour64: readColours(sub, pal, true); break;
                case chunkByteRun: readByteRun(sub, *bitmap); break;
                case chunkCopy: {
                    // Some writers give this chunk a size two bytes short of
                    // its pixels; the frame's own size still holds them.
                    ByteCursor pixels(in.Data().subspan(subStart + 6, end - subStart - 6), kErrors);
                    // For 320 x 200 pixels this needs 64000 bytes between the chunk's header and
                    // the end of the frame, and fails if they are not there.
                    const ByteView bytes = pixels.Take(uint64_t(width) * uint64_t(height));
                    uint8_t* row = bitmap->ScanLine(0);
                    for (int y = 0; y < height; ++y, row += bitmap->RowStride())
                        std::memcpy(row, bytes.data() + std::size_t(y) * std::size_t(width), std::size_t(width));
                    break;
                }
                case chunkBlack:
                default: break; // black is the starting state; stamps and deltas are not needed
                }
                // Moves on by the stated size, however much of the chunk was read, which also
                // passes over the types not handled.
                in.Seek(subStart + subSize);
            }
            break;
        }
        // Only prefix chunks may come before the first frame; anything else ends the search.
        if (type != kPrefixChunk)
            Damaged(kFamily, QT_TRANSLATE_NOOP("Codec", "the first frame is missing"));
        // Added in 64 bits so that a huge size cannot wrap around to an earlier position.
        in.Seek(uint64_t(start) + size);
    }
    bitmap->SetPalette(std::move(pal));
    return bitmap;
}

} // namespace

std::unique_ptr<TGraphic> LoadAutodesk(ByteView data, const QString&)
{
    ByteCursor in(data, kErrors);
    // The cel has its magic in the first two bytes, low byte first, so 19 91 (hex) matches. The
    // animation has it in bytes 4 and 5, after a 32-bit field. The length tests keep short files
    // from being read past their end.
    if (data.size() >= 2 && (data[0] | (data[1] << 8)) == kCelMagic)
        return loadCel(in);
    if (data.size() >= 6) {
        const uint16_t magic = uint16_t(data[4] | (data[5] << 8));
        if (magic == kFlcMagic || magic == kFliMagic)
            return loadFlic(in, magic);
    }
    throw Exception(QCoreApplication::translate("AutodeskReader", "Not an Autodesk Animator picture"));
}
