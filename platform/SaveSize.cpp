// SPDX-License-Identifier: MIT
#include "platform/SaveSize.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>
#include <QRegularExpression>

#include "platform/Bitmap.h"
#include "platform/Types.h"
#include "platform/Writers.h"

namespace {

// Bands of 16 rows keep whole blocks of the JPEG and WebP encoders, so the
// seams between bands cost little.
constexpr int kBandRows = 16;

// Evenly spaced bands of the bitmap's rows, stacked: `rows` rows in all.
TBitmap sampleBands(const TBitmap& bitmap, int rows)
{
    const int bands = rows / kBandRows;
    TBitmap sample;
    sample.Allocate(bitmap.Width(), bands * kBandRows, bitmap.PixelFormat());
    sample.SetTransparent(bitmap.Transparent());
    const int64_t step = bitmap.Height() - kBandRows;
    for (int b = 0; b < bands; ++b) {
        // On the source's own 16-row grid: a picture read from a JPEG
        // re-encodes much smaller on its old block grid than off it.
        const int top = bands > 1 ? int(step * b / (bands - 1)) / kBandRows * kBandRows : 0;
        for (int r = 0; r < kBandRows; ++r)
            std::memcpy(sample.ScanLine(b * kBandRows + r), bitmap.ConstScanLine(top + r), bitmap.ByteStride());
    }
    return sample;
}

} // namespace

std::uint64_t EstimatedFileSize(const TBitmap& bitmap, const QString& fileName, const SaveOptions& options)
{
    const int64_t pixels = int64_t(bitmap.Width()) * bitmap.Height();
    const bool sampled = pixels > kEstimateSamplePixels && bitmap.Height() >= 4 * kBandRows &&
                         (bitmap.PixelFormat() == TPixelFormat::pf24bit || bitmap.PixelFormat() == TPixelFormat::pf32bit);
    if (!sampled)
        return EncodedPictureSize(bitmap, fileName, options);
    const int rows = std::max<int>(2 * kBandRows, int(kEstimateSamplePixels / bitmap.Width()) / kBandRows * kBandRows);
    const TBitmap sample = sampleBands(bitmap, std::min(rows, bitmap.Height() / kBandRows * kBandRows));
    TBitmap tiny;
    tiny.Allocate(kBandRows, kBandRows, bitmap.PixelFormat());
    for (int r = 0; r < kBandRows; ++r)
        std::memcpy(tiny.ScanLine(r), sample.ConstScanLine(r), tiny.ByteStride());
    const std::uint64_t fixed = EncodedPictureSize(tiny, fileName, options);
    const std::uint64_t part = EncodedPictureSize(sample, fileName, options);
    // The tiny picture's pixels are a trifle beside the sample's.
    const double perRow = double(part > fixed ? part - fixed : 0) / sample.Height();
    return fixed + std::uint64_t(perRow * bitmap.Height() + 0.5);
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
