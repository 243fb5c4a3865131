// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "TestSupport.h"
#include "imaging/PixelRoutines.h"
#include "imaging/Vectorise.h"
#include "platform/Parallel.h"
#include "platform/codecs/read/JpegReader.h"
#include "platform/Writers.h"

namespace {

// A plain double-precision Lanczos3 resampler with the same position
// mapping, written for clarity rather than speed.
double lanczos3(double x)
{
    // At v = 0 the quotient would be 0/0, a NaN that spreads into the whole weight row, so the
    // limit 1 is returned instead. At other whole v the sine is zero up to rounding.
    const auto sinc = [](double v) { return v == 0.0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v); };
    // The window sinc(x / 3) reaches zero at |x| = 3 and the kernel is cut there, so a caller may
    // step past the support: those samples weigh 0.
    return std::fabs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

// Mirrors an index at the edge pixel without repeating it: -1 becomes 1 and n becomes n - 2. One
// fold may land beyond the other edge, hence the loop: with n = 3, j = -4 gives 4, then 2 * 2 - 4
// = 0.
int reflect(int j, int n)
{
    while (j < 0 || j >= n) {
        // A single pixel has no neighbour to mirror onto; without this exit j = -1 would swing
        // between 1 and -1 for ever.
        if (n == 1)
            return 0;
        j = j < 0 ? -j : 2 * (n - 1) - j;
    }
    return j;
}

// weights[i][j]: weight of source j in target i, normalised to sum to 1.
std::vector<std::vector<double>> axisWeights(int src, int dst)
{
    // The usual mapping puts the first and last targets exactly on the first and last sources: 40
    // to 17 gives scale 16/39, so target 16 lands on 39. With src = 1 that divides by zero, and
    // with dst = 1 the scale is 0 and i / scale is 0/0, so an axis with one pixel on either side
    // uses the plain length ratio.
    const bool single = src == 1 || dst == 1;
    const double scale = single ? double(dst) / src : double(dst - 1) / (src - 1);
    // When shrinking, f < 1 stretches the kernel over more sources so that none is skipped: 40 to
    // 17 reaches 3 / 0.41, about 7.3 sources, to each side. When enlarging, f stays 1 and the
    // kernel keeps its own width.
    const double f = std::min(scale, 1.0);
    std::vector<std::vector<double>> w(dst, std::vector<double>(src, 0.0));
    for (int i = 0; i < dst; ++i) {
        // The single form aligns pixel centres: 30 to 1 has scale 1/30, so the centre is 0.5 * 30
        // - 0.5 = 14.5, the middle of the source.
        const double centre = single ? (i + 0.5) / scale - 0.5 : i / scale;
        double total = 0;
        // Near the edges j runs below 0 or past src - 1, and reflect brings it back. The outward
        // rounding of both ends only adds samples of weight 0.
        for (int j = int(std::floor(centre - 3 / f)); j <= int(std::ceil(centre + 3 / f)); ++j) {
            const double v = lanczos3((centre - j) * f) * f;
            // Adds rather than assigns, because near an edge several j fold onto the same source
            // and their weights must pile up.
            w[i][reflect(j, src)] += v;
            total += v;
        }
        // The sampled kernel does not sum to exactly 1, so without this a flat area would change
        // its level. The factor f is in both v and total and cancels here.
        for (double& v : w[i])
            v /= total;
    }
    return w;
}

// Halves round up, so 254.5 gives 255. The negative lobes of the kernel can push a sum below 0 or
// above 255, and the clamp must come before the cast, since converting an out-of-range double to
// uint8_t is undefined.
uint8_t roundClamp(double v) { return uint8_t(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

// Resizes across first and then down, through a bitmap with the target's width and the source's
// height. Swapping the passes could change bytes, because each pass rounds its result.
TBitmap referenceResize(const TBitmap& src, int dstW, int dstH)
{
    const auto wx = axisWeights(src.Width(), dstW);
    const auto wy = axisWeights(src.Height(), dstH);
    TBitmap between, out;
    between.Allocate(dstW, src.Height(), TPixelFormat::pf24bit);
    out.Allocate(dstW, dstH, TPixelFormat::pf24bit);
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < dstW; ++x)
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (int j = 0; j < src.Width(); ++j)
                    s += wx[x][j] * Channel(src, j, y, c);
                // Rounding to bytes here is part of the reference: the second pass starts from
                // whole values and not from the exact sums.
                between.ScanLine(y)[3 * x + c] = roundClamp(s);
            }
    for (int y = 0; y < dstH; ++y)
        for (int x = 0; x < dstW; ++x)
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (int j = 0; j < src.Height(); ++j)
                    s += wy[y][j] * Channel(between, x, j, c);
                out.ScanLine(y)[3 * x + c] = roundClamp(s);
            }
    return out;
}

struct Size { int width, height; };

} // namespace

TEST(Resample, Lanczos3MatchesReference)
{
    struct Case { Size from, to; };
    // The sizes cover shrinking, enlarging, an unchanged size and axes of one pixel. In 7x9 to 2x2
    // the scale across is 1/6, so the kernel reaches 18 sources to each side of a 7 pixel row and
    // reflect has to fold repeatedly.
    for (const Case& k : {Case{{40, 30}, {17, 11}}, Case{{40, 30}, {97, 61}}, Case{{64, 48}, {8, 6}},
                          Case{{23, 19}, {23, 19}}, Case{{30, 20}, {1, 7}}, Case{{1, 5}, {4, 9}},
                          Case{{9, 1}, {3, 1}}, Case{{7, 9}, {2, 2}}}) {
        SCOPED_TRACE(testing::Message() << k.from.width << "x" << k.from.height << " -> " << k.to.width << "x"
                                        << k.to.height);
        TBitmap source = NoiseBitmap(k.from.width, k.from.height, 7);
        const auto result = StretchToBitmap(&source, k.to.width, k.to.height, ResampleFilter::Lanczos3);
        ASSERT_TRUE(result);
        EXPECT_TRUE(SamePixels(*result, referenceResize(source, k.to.width, k.to.height), 1));
    }
}

TEST(Resample, VectorLoopsGiveThePlainLoopsBytes)
{
    struct Case { Size from, to; ResampleFilter filter; };
    TBitmap source = NoiseBitmap(203, 71, 11);
    constexpr ResampleFilter lanczos3 = ResampleFilter::Lanczos3;
    // An odd source width such as 203 is no multiple of a vector length of 2, 4, 8 or 16 pixels,
    // so a remainder is left at the row end. The target of 1x1 and the source of 5x3 are smaller
    // still.
    for (const Case& k : {Case{{203, 71}, {37, 20}, lanczos3}, Case{{203, 71}, {401, 150}, lanczos3},
                          Case{{203, 71}, {202, 70}, ResampleFilter::Mitchell}, Case{{203, 71}, {11, 3}, ResampleFilter::Bell},
                          Case{{203, 71}, {1, 1}, lanczos3}, Case{{5, 3}, {40, 9}, lanczos3}}) {
        TBitmap input = k.from.width == 203 ? source : NoiseBitmap(k.from.width, k.from.height, 2);
        const auto fast = StretchToBitmap(&input, k.to.width, k.to.height, k.filter);
        // The choice of loops is a global setting, so it has to be switched back before the next
        // case, or fast would be made by the plain loops too and the comparison would prove
        // nothing.
        UseVectorLoops(VectorLoops::Plain);
        const auto plain = StretchToBitmap(&input, k.to.width, k.to.height, k.filter);
        UseVectorLoops(VectorLoops::Fastest);
        EXPECT_TRUE(SamePixels(*fast, *plain)) << k.to.width << "x" << k.to.height;
    }
}

// Rows and columns are resampled in one sweep, a few rows at a time; the
// bytes must be those of the two passes done whole, one after the other
// (an axis of unchanged length is an exact copy), for any split into bands.
TEST(Resample, OneSweepGivesTheBytesOfTwoWholePasses)
{
    // With no minimum amount of work, even the small targets may be split among workers, so the
    // thread counts below have an effect.
    SetParallelMinimumWork(0);
    for (const auto loops : {VectorLoops::Fastest, VectorLoops::Plain})
        for (const Size to : {Size{1, 1}, Size{2, 3}, Size{17, 9}, Size{64, 7}, Size{300, 401}, Size{1001, 233}}) {
            SCOPED_TRACE(testing::Message() << to.width << "x" << to.height);
            UseVectorLoops(loops);
            TBitmap source = NoiseBitmap(203, 171, 5);
            // The order across, then down, matters: the rounding after the first pass enters the
            // second, so the other order need not give the same bytes.
            const auto across = StretchToBitmap(&source, to.width, source.Height(), ResampleFilter::Lanczos3);
            const auto twoPasses = StretchToBitmap(across.get(), to.width, to.height, ResampleFilter::Lanczos3);
            for (const int threads : {1, 2, 3}) {
                SetWorkerThreads(threads);
                const auto sweep = StretchToBitmap(&source, to.width, to.height, ResampleFilter::Lanczos3);
                EXPECT_TRUE(SamePixels(*sweep, *twoPasses)) << threads << " threads";
            }
        }
    // These settings outlive the test, so all three are set again for the tests that follow; 1 <<
    // 18 is 262144.
    SetWorkerThreads(0);
    UseVectorLoops(VectorLoops::Fastest);
    SetParallelMinimumWork(std::size_t(1) << 18);
}

// These four kernels are 1 at offset 0 and 0 at other whole offsets, so at scale 1 each target
// takes just its own source. Not every filter has this property: Mitchell weighs a direct
// neighbour by 1/18 and would blur.
TEST(Resample, SameSizeIsExactCopy)
{
    TBitmap source = NoiseBitmap(33, 21);
    for (ResampleFilter filter :
         {ResampleFilter::Box, ResampleFilter::Triangle, ResampleFilter::Hermite, ResampleFilter::Lanczos3})
        EXPECT_TRUE(SamePixels(*StretchToBitmap(&source, 33, 21, filter), source)) << int(filter);
}

// Holds only if the weights of every target still add up to one after the routine's own rounding.
// The level 254 is chosen one short of the top: at 255 a sum that came out too high would be
// clamped and go unseen.
TEST(Resample, ConstantPictureStaysConstantForEveryFilter)
{
    struct Case { Size from, to; };
    for (int filter = 0; filter < kFilterCount; ++filter)
        for (const Case& k : {Case{{40, 30}, {13, 7}}, Case{{12, 9}, {50, 31}}, Case{{5, 5}, {1, 1}},
                              Case{{1, 1}, {6, 4}}, Case{{300, 2}, {3, 2}}}) {
            TBitmap source;
            source.Allocate(k.from.width, k.from.height, TPixelFormat::pf24bit);
            for (int y = 0; y < k.from.height; ++y)
                for (int x = 0; x < k.from.width; ++x) {
                    // The bytes of a pixel lie in the order blue, green, red, so 3, 128, 254 reads
                    // back as RGBColor(254, 128, 3). Three different values also show up swapped
                    // channels.
                    source.ScanLine(y)[3 * x] = 3;
                    source.ScanLine(y)[3 * x + 1] = 128;
                    source.ScanLine(y)[3 * x + 2] = 254;
                }
            const auto result = StretchToBitmap(&source, k.to.width, k.to.height, ResampleFilter(filter));
            for (int y = 0; y < k.to.height; ++y)
                for (int x = 0; x < k.to.width; ++x)
                    ASSERT_EQ(result->PixelColor(x, y), RGBColor(254, 128, 3))
                        << "filter " << int(filter) << " to " << k.to.width << "x" << k.to.height;
        }
}

// Separates the two kinds of answer: a missing or empty source gives a null result, while an
// unknown filter, a negative size or a huge one throws.
TEST(Resample, ArgumentsAndSources)
{
    TBitmap source = NoiseBitmap(8, 8);
    EXPECT_FALSE(StretchToBitmap(nullptr, 4, 4, ResampleFilter::Lanczos3));
    // The filters are numbered from 0, so kFilterCount is the first value that names none.
    EXPECT_THROW(StretchToBitmap(&source, 4, 4, ResampleFilter(kFilterCount)), Exception);
    EXPECT_THROW(StretchToBitmap(&source, -1, 4, ResampleFilter::Lanczos3), Exception);
    // At three bytes a pixel this would take 30,000,000,000 bytes, more than 32 bits can count, so
    // the size must be refused before it can wrap to a small allocation.
    EXPECT_THROW(StretchToBitmap(&source, 100000, 100000, ResampleFilter::Lanczos3), Exception);

    TBitmap empty;
    EXPECT_FALSE(ResizeGraphic(&empty, Rect(0, 0, 5, 5), ResampleFilter::Lanczos3));
    // A target without width is not an error: the result exists but is empty, unlike the null
    // given for an empty source.
    const auto zero = ResizeGraphic(&source, Rect(0, 0, 0, 5), ResampleFilter::Lanczos3);
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->Empty());
    // Only Right and Bottom count.
    const auto sized = ResizeGraphic(&source, Rect(-3, -2, 5, 6), ResampleFilter::Lanczos3);
    // The width is Right itself, 5, and not Right - Left, which would be 8; the height is likewise
    // 6 and not 8.
    EXPECT_EQ(sized->Width(), 5);
    EXPECT_EQ(sized->Height(), 6);

    TBitmap palette = GreyBitmap(6, 6, [](int x, int) { return x * 40; });
    palette.SetPixelFormat(TPixelFormat::pf8bit);
    const auto fromPalette = StretchToBitmap(&palette, 3, 3, ResampleFilter::Lanczos3);
    // The call converts the caller's bitmap in place, which is why it takes a non-const pointer.
    // The palette stays with the source and is passed on to the result, though neither is a
    // palette picture any more.
    EXPECT_EQ(palette.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(fromPalette->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(fromPalette->Palette(), palette.Palette());
}

TEST(FitRect, Targets)
{
    struct Case { int width, height, max; TRect expected; };
    // Passing the limit with one side is not enough to be shrunk: 1000x500 stays whole at 800, yet
    // at 301 it becomes 301 wide and 500 * 301 / 1000 = 150.5, rounded to 151, high. A limit of 0
    // leaves the size alone. In the tiny cases the rectangle starts at -1, so 10x3 yields one 3
    // wide and 2 high.
    for (const Case& k : {Case{1600, 1200, 800, Rect(0, 0, 800, 600)}, Case{1200, 1600, 800, Rect(0, 0, 600, 800)},
                          Case{800, 800, 800, Rect(0, 0, 800, 800)}, Case{1000, 500, 800, Rect(0, 0, 1000, 500)},
                          Case{600, 900, 800, Rect(0, 0, 600, 900)}, Case{1000, 500, 301, Rect(0, 0, 301, 151)},
                          Case{1000, 500, 0, Rect(0, 0, 1000, 500)}, Case{10, 3, 1, Rect(-1, -1, 2, 1)},
                          Case{3, 10, 1, Rect(-1, -1, 1, 2)}}) {
        TBitmap b;
        b.Allocate(k.width, k.height, TPixelFormat::pf24bit);
        // Starts with values that no case expects, so a call that left r untouched would fail.
        TRect r = Rect(5, 6, 7, 8);
        FitRect(&b, k.max, r);
        EXPECT_EQ(r, k.expected) << k.width << "x" << k.height << " max " << k.max << ": " << r.Left << "," << r.Top
                                 << "," << r.Right << "," << r.Bottom;
    }
}

namespace {

// The bytes are read before dir goes out of scope and removes the folder with the file.
QByteArray jpegFileOf(const TBitmap& bitmap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    WritePictureFile(bitmap, path);
    return FileBytes(path);
}

// Copies nothing here: the view is built on the array's own memory, so b must stay alive and
// unchanged while the view is in use.
ByteView viewOf(const QByteArray& b)
{
    return ByteView(reinterpret_cast<const uint8_t*>(b.constData()), std::size_t(b.size()));
}

// Rows straight from the decoder give the bytes of resampling the whole
// decoded picture, for any number of workers.
void expectStreamedAsWhole(const QByteArray& jpeg, int width, int height)
{
    // JPEG is lossy, so the expected picture is made from the decoded file and not from the bitmap
    // that was saved.
    const auto whole = LoadJpeg(viewOf(jpeg), QString());
    TBitmap decoded;
    whole->AssignTo(decoded);
    const auto expected = StretchToBitmap(&decoded, width, height, ResampleFilter::Lanczos3);
    for (const int threads : {1, 2, 3}) {
        SetWorkerThreads(threads);
        QByteArray icc;
        // Each run needs a new reader: Read is told how many rows to deliver but not which, so
        // rows come in sequence and cannot be asked for again.
        JpegRowReader rows(viewOf(jpeg), icc);
        const auto streamed = StretchRowsToBitmap(
            rows.Width(), rows.Height(),
            [&rows](uint8_t* top, std::ptrdiff_t stride, int count) { return rows.Read(top, stride, count); },
            width, height, ResampleFilter::Lanczos3);
        EXPECT_TRUE(SamePixels(*streamed, *expected)) << width << "x" << height << ", " << threads << " threads";
    }
    SetWorkerThreads(0);
}

} // namespace

TEST(Resample, RowsFromTheDecoderGiveTheBytesOfTheWholePicture)
{
    SetParallelMinimumWork(0);
    const QByteArray noise = jpegFileOf(NoiseBitmap(301, 203, 7));
    for (const Size to : {Size{40, 27}, Size{150, 101}, Size{301, 203}, Size{1, 1}, Size{302, 5}})
        expectStreamedAsWhole(noise, to.width, to.height);
    // Fewer rows than one chunk of the reader; a file cut short (its
    // missing rows as the decoder fills them).
    expectStreamedAsWhole(jpegFileOf(NoiseBitmap(64, 9, 3)), 20, 3);
    expectStreamedAsWhole(noise.left(noise.size() / 2), 100, 67);
    SetParallelMinimumWork(std::size_t(1) << 18);
}

// A CMYK file stores four components per pixel while the bitmaps take three bytes, so both the row
// reader and the whole-picture path must convert, and must do it alike.
TEST(Resample, CmykRowsFromTheDecoder)
{
    REQUIRE_CORPUS();
    const QByteArray cmyk = FileBytes(CorpusDir() + QStringLiteral("/real/jpg/pillow__pil_sample_cmyk.jpg"));
    // Stops on an empty read, so that the decoder is not handed a file of no bytes.
    ASSERT_FALSE(cmyk.isEmpty());
    expectStreamedAsWhole(cmyk, 50, 37);
}

// A reader that fails part way: the error comes out, with one worker or
// two, and nothing waits for rows that will never come.
TEST(Resample, FailingRowReaderIsReported)
{
    for (const int threads : {1, 2}) {
        SetWorkerThreads(threads);
        // Counts rows over all calls, so that the failure comes after some rows have been
        // accepted. With calls of 16 rows, for example, it runs 16, 32, 48 and the fourth call
        // throws.
        int given = 0;
        const RowReader failing = [&given](uint8_t* top, std::ptrdiff_t stride, int count) {
            if (given >= 40)
                throw Exception("JPEG error: bad data");
            // Goes row by row because stride may differ from the 3 * 64 = 192 bytes that the
            // pixels of a row take.
            for (int y = 0; y < count; ++y)
                std::memset(top + y * stride, 100, 3 * 64);
            given += count;
            return count;
        };
        EXPECT_THROW(StretchRowsToBitmap(64, 100, failing, 10, 10, ResampleFilter::Lanczos3), Exception);
        // A reader that gives fewer rows than the picture has.
        const RowReader shortReader = [](uint8_t*, std::ptrdiff_t, int) { return 0; };
        // A return of 0 must end in an error too; asking again until all 100 rows had come would
        // never finish.
        EXPECT_THROW(StretchRowsToBitmap(64, 100, shortReader, 10, 10, ResampleFilter::Lanczos3), Exception);
    }
    SetWorkerThreads(0);
}
