// JPEG files through libjpeg: a 24-bit picture (CMYK converted to RGB).
#pragma once

#include "platform/Bitmap.h"
#include "platform/codecs/Codec.h"

std::unique_ptr<TGraphic> LoadJpeg(ByteView data, const QString& fileName);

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
