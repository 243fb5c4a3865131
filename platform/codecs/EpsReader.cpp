/*
 * Finds the TIFF preview that the header of a binary EPS file points to and passes just those
 * bytes to the TIFF decoder.
 */
#include "EpsReader.h"

#include "ByteCursor.h"
#include "TiffReader.h"

namespace {

constexpr std::size_t kHeaderSize = 30;

} // namespace

std::unique_ptr<TGraphic> LoadEps(ByteView data, const QString&)
{
    const bool binary = data.size() >= 4 && data[0] == 0xC5 && data[1] == 0xD0 && data[2] == 0xD3 && data[3] == 0xC6;
    if (!binary) {
        if (data.size() >= 2 && data[0] == '%' && data[1] == '!')
            throw Exception("This EPS file has no TIFF preview");
        throw Exception("Not an EPS file");
    }
    // The two fields read below end at byte 28, so the length must be known first.
    if (data.size() < kHeaderSize)
        Damaged("EPS", "the header is incomplete");
    // Offsets and lengths of the PostScript, a metafile preview and a TIFF preview.
    const uint32_t tiffOffset = ReadU32LE(data.data() + 20);
    const uint32_t tiffLength = ReadU32LE(data.data() + 24);
    if (tiffOffset == 0 || tiffLength == 0)
        throw Exception("This EPS file has no TIFF preview");
    // The offset is tested first, so the subtraction cannot wrap, as a sum of the two 32-bit
    // numbers could.
    if (tiffOffset > data.size() || tiffLength > data.size() - tiffOffset)
        Damaged("EPS", "the preview lies outside the file");
    return std::make_unique<TBitmap>(DecodeTiff(data.subspan(tiffOffset, tiffLength)));
}
