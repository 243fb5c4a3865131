// SPDX-License-Identifier: MIT
// JPEG files through libjpeg: a 24-bit picture (CMYK converted to RGB).
#pragma once

#include "platform/Bitmap.h"
#include "platform/codecs/Codec.h"

std::unique_ptr<TGraphic> LoadJpeg(ByteView data, const QString& fileName);

// Progressive files with more scans are refused: thousands of scans take
// ages to decode for no picture anyone made on purpose.
constexpr int kMaxJpegScans = 1000;
// Whether a file's scans (counted in the data, before any is decoded) are
// within kMaxJpegScans and, times the picture's pixels, within the work of
// a large progressive photo.
bool JpegScansWithinLimits(ByteView data, unsigned width, unsigned height);

// A quick look at a large JPEG shown shrunk into a view of viewWidth x
// viewHeight: the picture decoded by libjpeg's DCT scaling at 1/2, 1/4 or
// 1/8, whichever is the smallest that still covers the picture's shown size,
// turned upright as LoadJpeg turns the full picture. width and height are
// the full picture's upright size, from the header. The bitmap is empty
// when the picture fits the view, when no scale down to 1/2 covers, or when
// the picture has fewer than minPixels pixels (not worth a look before the
// whole).
struct JpegPreview {
    TBitmap bitmap;
    int width = 0;
    int height = 0;
};

// Throws what LoadJpeg throws for a file whose header or data it refuses.
JpegPreview DecodeJpegPreview(ByteView data, int viewWidth, int viewHeight, long long minPixels = 0);

// A JPEG decoded at its full size from the top down, a few rows at a time,
// for work that takes the rows as they come and never needs the whole
// picture at once. The rows are 24-bit as LoadJpeg gives them, in the order
// stored (the EXIF orientation is not applied). The data must outlive the
// reader. Construction throws what LoadJpeg throws for the header, Read for
// data the library cannot get past. The rows are brought to sRGB through a
// grey or CMYK profile as LoadJpeg does, and icc (the file's) is then
// cleared: only an RGB profile is left to describe them.
class JpegRowReader {
public:
    JpegRowReader(ByteView data, QByteArray& icc);
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    int Width() const;
    int Height() const;
    // Decodes the next `count` rows (fewer at the bottom) into rows at top,
    // step bytes apart, and returns how many.
    int Read(uint8_t* top, std::ptrdiff_t step, int count);
    // Whether the data ran out or was cut by a marker before the rows read
    // so far: the missing part is what the library filled in.
    bool Damaged() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
