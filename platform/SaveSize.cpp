// SPDX-License-Identifier: MIT
#include "platform/SaveSize.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>
#include <QRegularExpression>

#include "platform/Bitmap.h"
#include "platform/FileNames.h"
#include "platform/Types.h"
#include "platform/Writers.h"

namespace {

// The sample's bands start on the picture's own grid of this many rows: a
// picture read from a JPEG re-encodes much smaller on its old block grid
// than off it.
constexpr int kGridRows = 16;

// Fewer bands than this sample a picture too coarsely.
constexpr int kLeastBands = 3;

bool isAvif(const QString& fileName)
{
    return ExtractFileExt(fileName).compare(QLatin1String(".avif"), Qt::CaseInsensitive) == 0;
}

// The height of the sample's shorter bands. JPEG and WebP code blocks of
// 16 rows. AV1 codes blocks of up to 128, and a stack of shorter bands
// costs it several times what the same rows cost in the picture.
int bandRowsFor(const QString& fileName) { return isAvif(fileName) ? 128 : kGridRows; }

// The pixels an estimate encodes in all: about a fifth of a second's
// encoding for each type (AVIF takes about a quarter of WebP's time per
// pixel, JPEG far less).
std::int64_t samplePixelsFor(const QString& fileName)
{
    return isAvif(fileName) ? 9'000'000 : 3'000'000;
}

// `bands` bands of the bitmap's rows, `rows` each, stacked; band b starts
// at the row `top(b)` gives.
template <typename Top>
TBitmap stackedBands(const TBitmap& bitmap, int bands, int rows, Top top)
{
    TBitmap sample;
    sample.Allocate(bitmap.Width(), bands * rows, bitmap.PixelFormat());
    sample.SetTransparent(bitmap.Transparent());
    for (int b = 0; b < bands; ++b)
        for (int r = 0; r < rows; ++r)
            std::memcpy(sample.ScanLine(b * rows + r), bitmap.ConstScanLine(top(b) + r), bitmap.ByteStride());
    return sample;
}

} // namespace

std::uint64_t EstimatedFileSize(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options)
{
    const int64_t height = bitmap.Height();
    const bool directRows =
        bitmap.PixelFormat() == TPixelFormat::pf24bit || bitmap.PixelFormat() == TPixelFormat::pf32bit;
    const int rows = bandRowsFor(fileName);
    // The two samples take three times `rows` per band; together they stay
    // within three quarters of the picture, or the whole is encoded.
    const int64_t wanted = samplePixelsFor(fileName) / bitmap.Width() / (3 * rows);
    const int64_t bands = std::min(std::max<int64_t>(kLeastBands, wanted), height / (4 * rows));
    if (int64_t(bitmap.Width()) * height <= kEstimateSamplePixels || !directRows || bands < kLeastBands)
        return EncodedPictureSize(bitmap, fileName, options);
    // Band b is centred in the b-th of the equal slices of the picture, so
    // every part of it is represented in proportion: encoders choose their
    // tools by what the picture holds as a whole.
    auto top = [&](int b) {
        const int64_t centred = (2 * b + 1) * height / (2 * bands) - rows;
        return int(std::clamp<int64_t>(centred, 0, height - 2 * rows)) / kGridRows * kGridRows;
    };
    // The same bands, `rows` tall and twice that: both samples have as many
    // seams and edges, so the difference of their sizes is what `rows` more
    // rows of each band cost, free of the bands' fixed costs. On a picture
    // that compresses very well those are most of a sample's size.
    const int n = int(bands);
    const std::uint64_t shortBands = EncodedPictureSize(stackedBands(bitmap, n, rows, top), fileName, options);
    const std::uint64_t tallBands = EncodedPictureSize(stackedBands(bitmap, n, 2 * rows, top), fileName, options);
    // The file's own fixed part, its headers and metadata, from a picture of
    // one block, whose pixels are a trifle.
    TBitmap block;
    block.Allocate(kGridRows, kGridRows, bitmap.PixelFormat());
    for (int r = 0; r < kGridRows; ++r)
        std::memcpy(block.ScanLine(r), bitmap.ConstScanLine(r), std::min(block.ByteStride(), bitmap.ByteStride()));
    const std::uint64_t fixed = EncodedPictureSize(block, fileName, options);
    // Taller bands that came out no larger (a picture of nearly nothing)
    // leave only their own size to go by.
    const double perRow = tallBands > shortBands
                              ? double(tallBands - shortBands) / (double(n) * rows)
                              : double(tallBands > fixed ? tallBands - fixed : 0) / (2.0 * n * rows);
    return fixed + std::uint64_t(perRow * double(height) + 0.5);
}

QualityFit HighestQualityWithin(const TBitmap& bitmap, const QString& fileName, SaveOptions options,
                                std::uint64_t maxBytes)
{
    // fits: the highest quality known to fit (0: none yet); over: the
    // lowest known not to (101: none yet).
    QualityFit fit;
    int over = 101;
    std::uint64_t overSize = 0;
    while (over - fit.quality > 1) {
        const int mid = (fit.quality + over) / 2;
        options.quality = mid;
        const std::uint64_t size = EncodedPictureSize(bitmap, fileName, options);
        ++fit.encodes;
        if (size <= maxBytes) {
            fit.quality = mid;
            fit.size = size;
        } else {
            over = mid;
            overSize = size;
        }
    }
    if (fit.quality == 0)
        fit.size = overSize; // quality 1's, the smallest there is
    return fit;
}

SaveOptions FitToSize(const TBitmap& bitmap, const QString& fileName, SaveOptions options, std::uint64_t maxBytes)
{
    if (!WriterTakesQuality(fileName))
        return options;
    const QualityFit fit = HighestQualityWithin(bitmap, fileName, options, maxBytes);
    if (fit.quality == 0)
        throw Exception(QCoreApplication::translate("SaveSize", "The picture cannot be saved in %1: at the lowest quality it takes %2.")
                            .arg(KilobytesText(maxBytes), KilobytesText(fit.size)));
    options.quality = fit.quality;
    return options;
}

QString KilobytesText(std::uint64_t bytes) { return QStringLiteral("%1 KB").arg((bytes + 500) / 1000); }

std::uint64_t ParseFileSize(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*(k|kb|m|mb|b)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return 0;
    const std::uint64_t n = m.captured(1).toULongLong();
    const QString unit = m.captured(2).toLower();
    if (unit.startsWith(QLatin1Char('k')))
        return n * 1000;
    if (unit.startsWith(QLatin1Char('m')))
        return n * 1000 * 1000;
    return n;
}
