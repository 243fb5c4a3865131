// SPDX-License-Identifier: MIT
// Enhanced metafile writer: a header referenced to the screen, one
// StretchDIBits record that draws the picture at the origin as a 24-bit
// DIB, and the end-of-file record. The pixel rows are copied once, straight
// into the record.
#include <cmath>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/Bitmap.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/write/WriterFormats.h"

namespace {

constexpr uint32_t EMR_HEADER = 1;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMR_STRETCHDIBITS = 81;
constexpr uint32_t kSignature = 0x464D4520; // " EMF"
constexpr uint32_t kVersion = 0x00010000;
constexpr uint32_t kHeaderSize = 108;       // with both header extensions
constexpr uint32_t kStretchFixedSize = 80;  // the record without its bitmap
constexpr uint32_t kBitmapInfoSize = 40;
constexpr uint32_t kEofSize = 20;
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t DIB_RGB_COLORS = 0;

void putRect(OutputFile& out, int32_t l, int32_t t, int32_t r, int32_t b)
{
    out.Put32(uint32_t(l));
    out.Put32(uint32_t(t));
    out.Put32(uint32_t(r));
    out.Put32(uint32_t(b));
}

} // namespace

ScreenReference MetafileReferenceScreen()
{
    // Without a screen: 96 dots per inch on a 1920 x 1080 desktop.
    ScreenReference ref{1920, 1080, 508, 286};
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return ref;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return ref;
    const qreal ratio = screen->devicePixelRatio();
    const int w = int(std::lround(screen->size().width() * ratio));
    const int h = int(std::lround(screen->size().height() * ratio));
    if (w <= 0 || h <= 0)
        return ref;
    ref.widthPixels = w;
    ref.heightPixels = h;
    const QSizeF mm = screen->physicalSize();
    ref.widthMillimetres = mm.width() > 0 ? int(std::lround(mm.width())) : int(std::lround(w * 25.4 / 96));
    ref.heightMillimetres = mm.height() > 0 ? int(std::lround(mm.height())) : int(std::lround(h * 25.4 / 96));
    return ref;
}

void WriteEmf(const TBitmap& bitmap, OutputFile& out)
{
    if (bitmap.Empty())
        throw Exception(QCoreApplication::translate("EmfWriter", "Cannot write an empty picture"));
    TBitmap converted;
    const TBitmap* rgb = &As24Bit(bitmap, converted);
    const int32_t width = rgb->Width(), height = rgb->Height();
    const std::size_t stride = BitmapStride(width, 24);
    const uint64_t bitsSize = uint64_t(stride) * uint64_t(height);
    const uint64_t recordSize = kStretchFixedSize + kBitmapInfoSize + bitsSize;
    const uint64_t fileSize = kHeaderSize + recordSize + kEofSize;
    if (fileSize > 0xFFFFFFFFu)
        throw Exception(QCoreApplication::translate("EmfWriter", "Picture too large for a metafile"));

    const ScreenReference screen = MetafileReferenceScreen();
    const int32_t frameWidth = MulDiv(width, screen.widthMillimetres * 100, screen.widthPixels);
    const int32_t frameHeight = MulDiv(height, screen.heightMillimetres * 100, screen.heightPixels);

    out.Put32(EMR_HEADER);
    out.Put32(kHeaderSize);
    putRect(out, 0, 0, width - 1, height - 1); // bounds: inclusive, in device pixels
    putRect(out, 0, 0, frameWidth, frameHeight); // frame, in 0.01 mm, as the recording was given it
    out.Put32(kSignature);
    out.Put32(kVersion);
    out.Put32(uint32_t(fileSize));
    out.Put32(3);  // records
    out.Put16(1);  // handles: the reserved entry 0 only
    out.Put16(0);
    out.Put32(0);  // no description
    out.Put32(0);
    out.Put32(0);  // no palette
    out.Put32(uint32_t(screen.widthPixels));
    out.Put32(uint32_t(screen.heightPixels));
    out.Put32(uint32_t(screen.widthMillimetres));
    out.Put32(uint32_t(screen.heightMillimetres));
    out.Put32(0);  // no pixel format descriptor
    out.Put32(0);
    out.Put32(0);  // no OpenGL records
    out.Put32(uint32_t(screen.widthMillimetres * 1000));
    out.Put32(uint32_t(screen.heightMillimetres * 1000));

    out.Put32(EMR_STRETCHDIBITS);
    out.Put32(uint32_t(recordSize));
    putRect(out, 0, 0, width - 1, height - 1);
    out.Put32(0); // destination x, y
    out.Put32(0);
    out.Put32(0); // source x, y, width, height
    out.Put32(0);
    out.Put32(uint32_t(width));
    out.Put32(uint32_t(height));
    out.Put32(kStretchFixedSize);
    out.Put32(kBitmapInfoSize);
    out.Put32(kStretchFixedSize + kBitmapInfoSize);
    out.Put32(uint32_t(bitsSize));
    out.Put32(DIB_RGB_COLORS);
    out.Put32(SRCCOPY);
    out.Put32(uint32_t(width)); // destination width, height
    out.Put32(uint32_t(height));
    // BITMAPINFOHEADER of a bottom-up 24-bit DIB.
    out.Put32(kBitmapInfoSize);
    out.Put32(uint32_t(width));
    out.Put32(uint32_t(height));
    out.Put16(1);
    out.Put16(24);
    out.Put32(0);
    out.Put32(uint32_t(bitsSize));
    out.Put32(0);
    out.Put32(0);
    out.Put32(0);
    out.Put32(0);
    const std::size_t used = std::size_t(width) * 3;
    std::vector<uint8_t> row(stride, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::memcpy(row.data(), rgb->ConstScanLine(y), used);
        out.Write(row.data(), stride);
    }

    out.Put32(EMR_EOF);
    out.Put32(kEofSize);
    out.Put32(0);  // palette entries
    out.Put32(16); // where they would start
    out.Put32(kEofSize);
}
