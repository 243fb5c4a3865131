// SPDX-License-Identifier: MIT
// The save sizes: the estimate from a sample against the real encode, the
// highest quality within a size, and the size texts.
#include <cstring>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Picture.h"
#include "platform/SaveSize.h"
#include "platform/Writers.h"

namespace {

// A real photo tiled 4 x 3: photographic detail that varies over the
// picture, more pixels than the estimate encodes whole.
TBitmap tiledPhoto()
{
    TPicture photo;
    photo.LoadFromFile(CorpusDir() + QStringLiteral("/real/jpg/pillow__junk_jpeg_header.jpg"));
    TBitmap tile;
    tile.Assign(*photo.Graphic());
    // The copying below counts three bytes per pixel, which holds only in this format.
    tile.SetPixelFormat(TPixelFormat::pf24bit);
    TBitmap tiled;
    tiled.Allocate(tile.Width() * 4, tile.Height() * 3, TPixelFormat::pf24bit);
    // Each target row is four copies of one photo row side by side, and the modulo starts the
    // photo again from its top for each of the three tiles down. Only the pixel bytes are copied,
    // not any padding at a row's end.
    for (int y = 0; y < tiled.Height(); ++y)
        for (int t = 0; t < 4; ++t)
            std::memcpy(tiled.ScanLine(y) + std::size_t(t) * tile.Width() * 3, tile.ConstScanLine(y % tile.Height()),
                        std::size_t(tile.Width()) * 3);
    return tiled;
}

// A smooth photo: gentle gradients under a little noise, which every
// lossy type compresses very well, so that whatever a sample costs beyond
// its rows would show. Tall enough for AVIF's bands to be sampled.
TBitmap smoothPhoto()
{
    const int width = 2000, height = 2600;
    TBitmap b;
    b.Allocate(width, height, TPixelFormat::pf24bit);
    // A fixed seed makes the same picture on every run, so the encoded sizes can be compared from
    // run to run.
    uint32_t seed = 99;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The gradients run within 40 to 209, 30 to 219 and 81 to 220. With noise of at most 6
            // either way the values stay between 24 and 226, so they fit a byte without clamping.
            const int v[3] = {40 + 170 * x / width, 30 + 190 * y / height, 220 - 140 * (x + y) / (width + height)};
            for (int c = 0; c < 3; ++c) {
                // The unsigned product wraps modulo 2^32, which is well defined. The noise is
                // taken from the top byte, since the low bits of such a generator repeat after a
                // short period; % 13 and - 6 turn it into -6 to 6.
                seed = seed * 1664525u + 1013904223u;
                row[3 * x + c] = uint8_t(v[c] + int((seed >> 24) % 13) - 6);
            }
        }
    }
    return b;
}

// Compares both sizes for one picture over several types and qualities. The type is chosen by the
// extension of the name alone.
void expectEstimatesWithinATenth(const TBitmap& photo, const char* what)
{
    // A picture small enough to be encoded whole would match its estimate trivially, so the photo
    // must have more than twice the sample's pixels. The product is taken in 64 bits.
    ASSERT_GT(int64_t(photo.Width()) * photo.Height(), 2 * kEstimateSamplePixels);
    struct Case {
        const char* name;
        int quality;
    };
    const Case cases[] = {{"a.jpg", 30}, {"a.jpg", 80}, {"a.jpg", 97}, {"a.webp", 50}, {"a.webp", 90}, {"a.avif", 80}};
    for (const Case& c : cases) {
        SaveOptions options;
        options.quality = c.quality;
        const QString name = QString::fromLatin1(c.name);
        const double real = double(EncodedPictureSize(photo, name, options));
        const double estimate = double(EstimatedFileSize(photo, name, options));
        // The ratio is tested, not the difference, so that one tolerance of a tenth serves small
        // and large files alike: an estimate of 95000 for 100000 gives 0.95 and passes.
        EXPECT_NEAR(estimate / real, 1.0, 0.1)
            << what << ", " << c.name << " at " << c.quality << ": " << estimate << " for " << real;
    }
}

} // namespace

TEST(SaveSize, TheEstimateIsWithinATenthOfTheFile)
{
    REQUIRE_CORPUS();
    expectEstimatesWithinATenth(tiledPhoto(), "real photo");
}

// The picture is computed, so this runs without the corpus that the real photo needs.
TEST(SaveSize, TheEstimateOfASmoothPhotoIsWithinATenthOfTheFile)
{
    expectEstimatesWithinATenth(smoothPhoto(), "smooth");
}

TEST(SaveSize, TheEstimateOfAPictureTooShortForBandsIsTheWholeFile)
{
    // Wide and short: too few rows for the bands of either sample.
    const TBitmap strip = NoisyBitmap(12000, 176);
    // Equality is exact here, without the tolerance of the sampled cases, because a picture
    // encoded whole leaves nothing to estimate.
    for (const char* name : {"a.jpg", "a.avif"})
        EXPECT_EQ(EstimatedFileSize(strip, QString::fromLatin1(name), {}),
                  EncodedPictureSize(strip, QString::fromLatin1(name), {}))
            << name;
}

TEST(SaveSize, TheEncodedSizeIsTheWrittenFiles)
{
    const TBitmap picture = GradientBitmap(300, 200);
    QTemporaryDir dir;
    for (const char* name : {"a.jpg", "a.png", "a.bmp", "a.webp"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        WritePictureFile(picture, path);
        EXPECT_EQ(EncodedPictureSize(picture, path), std::uint64_t(QFileInfo(path).size())) << name;
    }
    // The bytes are only counted: no temporary folder is needed.
    const QByteArray temp = qgetenv("TMPDIR");
    // Points the variable at a folder that does not exist, so an encode that went through a
    // temporary file there would fail. The file a.jpg written in the loop serves as the measure.
    qputenv("TMPDIR", dir.filePath(QStringLiteral("none")).toLocal8Bit());
    EXPECT_EQ(EncodedPictureSize(picture, QStringLiteral("a.jpg")),
              std::uint64_t(QFileInfo(dir.filePath(QStringLiteral("a.jpg"))).size()));
    // The environment belongs to the whole process and must be put back for later tests. A null
    // value means the variable was not set, so it is removed rather than set to nothing.
    temp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temp);
}

// The answer is checked by encoding again: the quality found must fit and the next one up must
// not. That proves it the highest as long as size grows with quality.
TEST(SaveSize, TheHighestQualityWithinASize)
{
    const TBitmap picture = NoisyBitmap(400, 300);
    const QString name = QStringLiteral("a.jpg");
    auto sizeAt = [&](int quality) {
        SaveOptions options;
        options.quality = quality;
        return EncodedPictureSize(picture, name, options);
    };
    const std::uint64_t at1 = sizeAt(1), at60 = sizeAt(60), at100 = sizeAt(100);
    struct Case {
        std::uint64_t maxBytes;
        const char* what;
    };
    // The limits sit on the edges where a search slips by one: exactly a quality's size, one byte
    // below it, and both ends of the range.
    const Case cases[] = {
        {at100, "the best fits exactly"}, {at100 * 4, "far above the best"}, {at60, "a middle quality's size"},
        {at60 - 1, "just below it"},      {at1, "only the lowest fits"},     {at1 - 1, "none fits"},
        {(at1 + at100) / 2, "between"},
    };
    for (const Case& c : cases) {
        const QualityFit fit = HighestQualityWithin(picture, name, {}, c.maxBytes);
        // Seven encodes are enough for halving the range: there are 101 answers, the qualities 1
        // to 100 and none, and 2^7 = 128.
        EXPECT_LE(fit.encodes, 7) << c.what;
        // Quality 0 means that nothing fits. The size then still reports what quality 1 would
        // take, and the checks below are skipped because there is no fitting quality to encode
        // with.
        if (fit.quality == 0) {
            EXPECT_GT(sizeAt(1), c.maxBytes) << c.what;
            EXPECT_EQ(fit.size, at1) << c.what;
            continue;
        }
        EXPECT_EQ(fit.size, sizeAt(fit.quality)) << c.what;
        EXPECT_LE(fit.size, c.maxBytes) << c.what;
        // At 100 there is no higher quality left to try.
        if (fit.quality < 100)
            EXPECT_GT(sizeAt(fit.quality + 1), c.maxBytes) << c.what << " (quality " << fit.quality << ")";
    }
    EXPECT_EQ(HighestQualityWithin(picture, name, {}, at100).quality, 100);
    EXPECT_EQ(HighestQualityWithin(picture, name, {}, at1 - 1).quality, 0);
}

// The units are decimal, so 500k is 500000 and not 512000, and letter case and blanks do not
// matter. A result of 0 stands for a text that is no size: a sign, a fraction, GB or an unknown
// word is refused whole.
TEST(SaveSize, SizeTexts)
{
    struct Case {
        const char* text;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"500k", 500000}, {"500 KB", 500000}, {"500kb", 500000}, {"2M", 2000000}, {" 2 mb ", 2000000},
        {"80000", 80000}, {"80000b", 80000},  {"", 0},           {"k", 0},        {"-5k", 0},
        {"1.5M", 0},      {"5 GB", 0},        {"12 kilo", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFileSize(QString::fromLatin1(c.text)), c.bytes) << c.text;
}
