// SPDX-License-Identifier: MIT
#include "platform/PreviewScale.h"

#include <vector>

#include "platform/Bitmap.h"
#include "platform/Parallel.h"

namespace {
// Shown column dx of `width` averages source columns [start[dx],
// start[dx + 1]) of `sw`: those with x * width / sw == dx.
std::vector<int> columnStarts(int width, int sw)
{
    // The extra last entry equals `sw`, so start[dx + 1] is a valid end for the last shown column
    // too.
    std::vector<int> start(std::size_t(width) + 1);
    // This is dx * sw / width rounded up, the first x whose x * width / sw reaches dx. With sw =
    // 10 and width = 4 the starts are 0, 3, 5, 8, 10, so the columns cover 3, 2, 3 and 2 source
    // columns.
    for (int dx = 0; dx <= width; ++dx)
        start[std::size_t(dx)] = int((int64_t(dx) * sw + width - 1) / width);
    return start;
}
} // namespace

QImage ScaleForPreview(const TBitmap& source, int width, int height)
{
    if (source.Empty() || width <= 0 || height <= 0)
        return QImage();
    TBitmap converted;
    // `converted` is declared outside the call because src may refer to it, so it has to live as
    // long as src is read.
    const TBitmap* src = &As24Bit(source, converted);
    const int sw = src->Width(), sh = src->Height();
    // Capping both sides rules out enlarging and gives each shown pixel at least one source column
    // and row, so the divisor n below is never 0. The sides are capped separately, so the image
    // may be smaller than asked for.
    width = std::min(width, sw);
    height = std::min(height, sh);

    // Shown row dy averages source rows [dy * sh / height, (dy + 1) * sh / height).
    const std::vector<int> start = columnStarts(width, sw);
    QImage out(width, height, QImage::Format_RGB32);
    // bits() can detach the image, so it is called once here, before the bands run; they then
    // write to separate rows through the plain pointer.
    uchar* const out0 = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    // An upper bound on the source rows behind one shown row: 1000 rows shown in 300 take 3 or 4
    // each, and this gives 4. It goes only into the work figure handed to ParallelRows.
    const std::size_t rowsPerLine = std::size_t(sh / height + 1);
    const std::size_t rowBytes = std::size_t(sw) * 3;
    ParallelRows(height, rowsPerLine * rowBytes, [&](int begin, int end) {
        // The rows of a band are summed byte by byte into column sums (one
        // straight pass the compiler widens), then each shown pixel sums
        // its columns: the same totals as adding pixel by pixel.
        std::vector<uint32_t> columns(rowBytes);
        uint32_t* const col = columns.data();
        for (int dy = begin; dy < end; ++dy) {
            // The end of one shown row is computed exactly as the start of the next, so no source
            // row is skipped or counted twice, even across bands. The 64-bit product keeps dy * sh
            // from overflowing.
            const int syBegin = int(int64_t(dy) * sh / height);
            const int syEnd = int(int64_t(dy + 1) * sh / height);
            // The buffer is reused for every shown row of the band, so the previous row's sums
            // must be cleared first.
            std::fill(columns.begin(), columns.end(), 0u);
            for (int sy = syBegin; sy < syEnd; ++sy) {
                const uint8_t* const row = src->ConstScanLine(sy);
                for (std::size_t i = 0; i < rowBytes; ++i)
                    col[i] += row[i];
            }
            const uint32_t rows = uint32_t(syEnd - syBegin);
            auto* line = reinterpret_cast<QRgb*>(out0 + outStride * dy);
            // c is not reset between shown pixels: start[0] is 0, and each pixel stops where the
            // next one begins.
            const uint32_t* c = col;
            for (int dx = 0; dx < width; ++dx) {
                uint32_t b = 0, g = 0, r = 0;
                for (const uint32_t* q = col + 3 * std::size_t(start[std::size_t(dx + 1)]); c < q; c += 3) {
                    b += c[0];
                    g += c[1];
                    r += c[2];
                }
                const uint32_t n = uint32_t(start[std::size_t(dx + 1)] - start[std::size_t(dx)]) * rows;
                // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3. The
                // sums were gathered in B, G, R order, while qRgb takes red first.
                line[dx] = qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
            }
        }
    });
    return out;
}

QImage ScaleForPreviewWithAlpha(const TBitmap& source, int width, int height)
{
    // Unlike ScaleForPreview, this converts nothing: a bitmap of another pixel format gives a null
    // image.
    if (source.Empty() || width <= 0 || height <= 0 || source.PixelFormat() != TPixelFormat::pf32bit)
        return QImage();
    const int sw = source.Width(), sh = source.Height();
    width = std::min(width, sw);
    height = std::min(height, sh);
    const std::vector<int> start = columnStarts(width, sw);
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    uchar* const out0 = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const std::size_t rowBytes = std::size_t(sw) * 4;
    ParallelRows(height, std::size_t(sh / height + 1) * rowBytes, [&](int begin, int end) {
        // Column sums of B*A, G*A, R*A and A (bytes B, G, R, A).
        std::vector<uint64_t> columns(rowBytes);
        // Each product can reach 255 * 255 = 65025, so 32-bit sums could overflow once a shown
        // pixel covers about 66,000 source pixels.
        uint64_t* const col = columns.data();
        for (int dy = begin; dy < end; ++dy) {
            const int syBegin = int(int64_t(dy) * sh / height);
            const int syEnd = int(int64_t(dy + 1) * sh / height);
            std::fill(columns.begin(), columns.end(), 0u);
            for (int sy = syBegin; sy < syEnd; ++sy) {
                const uint8_t* const row = source.ConstScanLine(sy);
                for (std::size_t i = 0; i < rowBytes; i += 4) {
                    const uint32_t a = row[i + 3];
                    col[i] += row[i] * a;
                    col[i + 1] += row[i + 1] * a;
                    col[i + 2] += row[i + 2] * a;
                    col[i + 3] += a;
                }
            }
            const uint64_t rows = uint64_t(syEnd - syBegin);
            auto* line = reinterpret_cast<QRgb*>(out0 + outStride * dy);
            const uint64_t* c = col;
            for (int dx = 0; dx < width; ++dx) {
                uint64_t b = 0, g = 0, r = 0, a = 0;
                for (const uint64_t* q = col + 4 * std::size_t(start[std::size_t(dx + 1)]); c < q; c += 4) {
                    b += c[0];
                    g += c[1];
                    r += c[2];
                    a += c[3];
                }
                const uint64_t n = uint64_t(start[std::size_t(dx + 1)] - start[std::size_t(dx)]) * rows;
                // The alpha is averaged over all covered pixels, clear ones included, so edges
                // fade.
                const int alpha = int((a + n / 2) / n);
                // Premultiplied: a channel never above the alpha.
                auto channel = [&](uint64_t sum) { return std::min(alpha, int((sum + n * 255 / 2) / (n * 255))); };
                // The sums carry a factor of 255 from the alpha, hence the division by n * 255. An
                // opaque pixel of 200 beside a clear one sums to 51000, giving a channel of 51255
                // / 510 = 100 at alpha 128.
                line[dx] = qRgba(channel(r), channel(g), channel(b), alpha);
            }
        }
    });
    return out;
}
