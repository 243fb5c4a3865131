#include "PreviewScale.h"

#include <vector>

#include "Bitmap.h"

QImage ScaleForPreview(const TBitmap& source, int width, int height)
{
    if (source.Empty() || width <= 0 || height <= 0)
        return QImage();
    TBitmap converted;
    const TBitmap* src = &As24Bit(source, converted);
    const int sw = src->Width(), sh = src->Height();
    width = std::min(width, sw);
    height = std::min(height, sh);

    // Which shown column each source column falls in, and how many source
    // columns each shown column covers.
    std::vector<int> column(static_cast<std::size_t>(sw));
    std::vector<uint32_t> colCount(std::size_t(width), 0);
    for (int x = 0; x < sw; ++x) {
        column[std::size_t(x)] = int(int64_t(x) * width / sw);
        ++colCount[std::size_t(column[std::size_t(x)])];
    }
    std::vector<uint32_t> acc(std::size_t(width) * 3);
    QImage out(width, height, QImage::Format_RGB32);
    int sy = 0;
    for (int dy = 0; dy < height; ++dy) {
        const int syEnd = int(int64_t(dy + 1) * sh / height);
        std::fill(acc.begin(), acc.end(), 0u);
        const int rows = syEnd - sy;
        for (; sy < syEnd; ++sy) {
            const uint8_t* p = src->ConstScanLine(sy);
            for (int x = 0; x < sw; ++x, p += 3) {
                uint32_t* a = &acc[std::size_t(column[std::size_t(x)]) * 3];
                a[0] += p[0];
                a[1] += p[1];
                a[2] += p[2];
            }
        }
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(dy));
        for (int dx = 0; dx < width; ++dx) {
            const uint32_t n = colCount[std::size_t(dx)] * uint32_t(rows);
            const uint32_t* a = &acc[std::size_t(dx) * 3];
            line[dx] = qRgb(int((a[2] + n / 2) / n), int((a[1] + n / 2) / n), int((a[0] + n / 2) / n));
        }
    }
    return out;
}
