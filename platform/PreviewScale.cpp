#include "platform/PreviewScale.h"

#include <vector>

#include "platform/Bitmap.h"
#include "platform/Parallel.h"

QImage ScaleForPreview(const TBitmap& source, int width, int height)
{
    if (source.Empty() || width <= 0 || height <= 0)
        return QImage();
    TBitmap converted;
    const TBitmap* src = &As24Bit(source, converted);
    const int sw = src->Width(), sh = src->Height();
    width = std::min(width, sw);
    height = std::min(height, sh);

    // Shown column dx averages source columns [start[dx], start[dx + 1]):
    // those with x * width / sw == dx. Shown row dy likewise averages source
    // rows [dy * sh / height, (dy + 1) * sh / height).
    std::vector<int> start(std::size_t(width) + 1);
    for (int dx = 0; dx <= width; ++dx)
        start[std::size_t(dx)] = int((int64_t(dx) * sw + width - 1) / width);
    QImage out(width, height, QImage::Format_RGB32);
    uchar* const out0 = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const std::size_t rowsPerLine = std::size_t(sh / height + 1);
    ParallelRows(height, rowsPerLine * std::size_t(sw) * 3, [&](int begin, int end) {
        std::vector<uint32_t> acc(std::size_t(width) * 3);
        for (int dy = begin; dy < end; ++dy) {
            const int syBegin = int(int64_t(dy) * sh / height);
            const int syEnd = int(int64_t(dy + 1) * sh / height);
            std::fill(acc.begin(), acc.end(), 0u);
            for (int sy = syBegin; sy < syEnd; ++sy) {
                const uint8_t* const row = src->ConstScanLine(sy);
                const uint8_t* p = row;
                uint32_t* a = acc.data();
                for (int dx = 0; dx < width; ++dx, a += 3) {
                    uint32_t b = 0, g = 0, r = 0;
                    for (const uint8_t* q = row + 3 * start[std::size_t(dx + 1)]; p < q; p += 3) {
                        b += p[0];
                        g += p[1];
                        r += p[2];
                    }
                    a[0] += b;
                    a[1] += g;
                    a[2] += r;
                }
            }
            const uint32_t rows = uint32_t(syEnd - syBegin);
            auto* line = reinterpret_cast<QRgb*>(out0 + outStride * dy);
            for (int dx = 0; dx < width; ++dx) {
                const uint32_t n = uint32_t(start[std::size_t(dx + 1)] - start[std::size_t(dx)]) * rows;
                const uint32_t* a = &acc[std::size_t(dx) * 3];
                line[dx] = qRgb(int((a[2] + n / 2) / n), int((a[1] + n / 2) / n), int((a[0] + n / 2) / n));
            }
        }
    });
    return out;
}
