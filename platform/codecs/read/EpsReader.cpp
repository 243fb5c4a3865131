// SPDX-License-Identifier: MIT
#include "platform/codecs/read/EpsReader.h"

#include <QCoreApplication>

#include "platform/codecs/metafile/Metafile.h"
#include "platform/codecs/ByteCursor.h"
#include "platform/codecs/read/TiffReader.h"

namespace {

// Picks the preview picture out of a binary EPS file and passes its bytes to the TIFF or metafile
// decoder. LoadEps checks the signature and header length first, then reads both preview positions
// and takes the TIFF if it is present, otherwise the metafile. The PostScript itself is not used.
constexpr std::size_t kHeaderSize = 30;

// A preview's place as the header gives it: absent when offset or length is 0.
struct Preview {
    uint32_t offset;
    uint32_t length;
    bool present() const { return offset != 0 && length != 0; }
    // Compares without adding, since offset + length could wrap in 32 bits. The first test keeps
    // the subtraction from wrapping: with 1000 bytes and offset 900, length 100 fits and 101 does
    // not.
    bool inside(ByteView data) const { return offset <= data.size() && length <= data.size() - offset; }
};

} // namespace

std::unique_ptr<TGraphic> LoadEps(ByteView data, const QString&)
{
    const bool binary = data.size() >= 4 && data[0] == 0xC5 && data[1] == 0xD0 && data[2] == 0xD3 && data[3] == 0xC6;
    if (!binary) {
        if (data.size() >= 2 && data[0] == '%' && data[1] == '!')
            throw Exception(QCoreApplication::translate("EpsReader", "This EPS file has no preview picture"));
        throw Exception(QCoreApplication::translate("EpsReader", "Not an EPS file"));
    }
    if (data.size() < kHeaderSize)
        Damaged("EPS", QT_TRANSLATE_NOOP("Codec", "the header is incomplete"));
    // Offsets and lengths of the PostScript, a metafile preview and a TIFF preview.
    const Preview metafile{ReadU32LE(data.data() + 12), ReadU32LE(data.data() + 16)};
    const Preview tiff{ReadU32LE(data.data() + 20), ReadU32LE(data.data() + 24)};
    if (tiff.present()) {
        // A TIFF preview that is named but out of range ends the load; the metafile is not tried
        // instead.
        if (!tiff.inside(data))
            Damaged("EPS", QT_TRANSLATE_NOOP("Codec", "the TIFF preview lies outside the file"));
        // The decoder gets only the preview's slice, so its byte 0 is the start of the TIFF.
        return std::make_unique<TBitmap>(DecodeTiff(data.subspan(tiff.offset, tiff.length)));
    }
    if (metafile.present()) {
        if (!metafile.inside(data))
            Damaged("EPS", QT_TRANSLATE_NOOP("Codec", "the metafile preview lies outside the file"));
        return TMetafile::FromData(data.subspan(metafile.offset, metafile.length));
    }
    throw Exception(QCoreApplication::translate("EpsReader", "This EPS file has no preview picture"));
}
