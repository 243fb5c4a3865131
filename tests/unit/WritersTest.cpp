// SPDX-License-Identifier: MIT
// The picture writers: round trips through our own readers, the settings
// each file must carry, other programs' view of our files, and what a
// failed or quick save leaves on disk.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "platform/Colors.h"
#include "platform/PictureFormats.h"
#include "platform/SaveNames.h"
#include "platform/codecs/write/OctreeQuantizer.h"
#include "platform/codecs/OutputFile.h"
#include "platform/codecs/write/WriterFormats.h"
#include "platform/Writers.h"

// Readable failure messages for names.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using PF = TPixelFormat;

const char* formatName(PF f)
{
    // The table is indexed by the enum's numeric value, so its order has to follow the declaration
    // of TPixelFormat, and a format added there needs a name here.
    static const char* names[] = {"pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit"};
    return names[int(f)];
}

bool isPalette(PF f) { return f == PF::pf1bit || f == PF::pf4bit || f == PF::pf8bit; }

// A picture in any pixel format with an odd width, so that row padding and
// partial bytes are exercised. Palette formats get a palette of distinct
// colours that is not the default one. alpha applies to pf32bit.
TBitmap patternBitmap(PF format, int width = 37, int height = 23, int alpha = 255)
{
    TBitmap b;
    const int bits = BitsPerPixel(format);
    if (isPalette(format)) {
        std::vector<QRgb> pal;
        // The factors 37, 91 and 53 are odd, so each channel runs through 256 different values
        // before it repeats. That is what keeps the palette entries distinct, even with 256 of
        // them.
        for (int i = 0; i < (1 << bits); ++i)
            pal.push_back(qRgb((i * 37 + 5) & 255, (i * 91 + 13) & 255, (i * 53 + 101) & 255));
        b.SetPalette(pal);
    }
    b.Allocate(width, height, format);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The mask keeps the index inside the palette: 1 for 1-bit, 15 for 4-bit and 255 for
            // the rest. The deeper formats compute their colours separately and do not use it.
            const int i = (x * 7 + y * 3 + (x * y) % 5) & ((1 << std::min(bits, 8)) - 1);
            switch (format) {
            case PF::pf1bit:
                // The leftmost pixel sits in the highest bit. The old bit is cleared before the
                // new one is set, so the neighbours in the same byte survive: x = 10 touches only
                // bit 5 of byte 1.
                row[x >> 3] = uint8_t((row[x >> 3] & ~(0x80 >> (x & 7))) | ((i & 1) << (7 - (x & 7))));
                break;
            case PF::pf4bit:
                // Even columns take the high half of the byte and odd ones the low half. With 37
                // columns the last byte is only half used.
                row[x >> 1] = uint8_t((x & 1) ? ((row[x >> 1] & 0xF0) | i) : ((row[x >> 1] & 0x0F) | (i << 4)));
                break;
            case PF::pf8bit: row[x] = uint8_t(i); break;
            case PF::pf15bit:
            case PF::pf16bit: {
                // A 15-bit pixel leaves its top bit clear. The value is stored low byte first: x =
                // 1, y = 0 gives 977, or 0x03D1, stored as D1 03.
                const int v = (x * 977 + y * 131) & (format == PF::pf15bit ? 0x7FFF : 0xFFFF);
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case PF::pf24bit:
            case PF::pf32bit: {
                const int n = bits / 8;
                // At the default size no channel wraps: blue ends at 216, green at 198, and red
                // falls to 200 - 72 - 66 = 62. Larger pictures would wrap around at 256.
                row[n * x] = uint8_t(x * 6);
                row[n * x + 1] = uint8_t(y * 9);
                row[n * x + 2] = uint8_t(200 - x * 2 - y * 3);
                if (n == 4)
                    row[4 * x + 3] = uint8_t(alpha);
                break;
            }
            }
        }
    }
    return b;
}

// Smooth gradients with a little noise, as in a photograph.
TBitmap photoBitmap(int width, int height, unsigned seed = 1)
{
    TBitmap b;
    b.Allocate(width, height, PF::pf24bit);
    // A fixed seed makes the noise the same on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The three values are in byte order, blue first. They stay between 30 and 220, so
            // noise of up to 6 either way does not reach the clamp, which matters only if the
            // ranges are changed.
            const int v[3] = {40 + 150 * x / width, 30 + 180 * y / height, 220 - 100 * (x + y) / (width + height)};
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = uint8_t(std::clamp(v[c] + noise(rng), 0, 255));
        }
    }
    return b;
}

// A smooth picture, as JPEG is meant for; pf8bit with a grey ramp.
TBitmap smoothBitmap(PF format)
{
    if (format == PF::pf24bit)
        return GradientBitmap(37, 23);
    TBitmap b;
    std::vector<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys.push_back(qRgb(i, i, i));
    b.SetPalette(greys);
    b.Allocate(37, 23, PF::pf8bit);
    // The brightest pixel is 40 + 3 * 36 + 2 * 22 = 192, so the ramp does not wrap. A wrap would
    // put a hard edge into the picture and push the JPEG error past its limits.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            b.ScanLine(y)[x] = uint8_t(40 + 3 * x + 2 * y);
    return b;
}

// A 24-bit picture of the given number of distinct colours.
TBitmap fewColours(int count, int width = 40, int height = 30)
{
    // Seeding with the count gives the same colours for the same count on each call.
    std::mt19937 rng(count);
    std::vector<uint32_t> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(uint32_t(rng()) & 0xFFFFFF);
    TBitmap b;
    b.Allocate(width, height, PF::pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // At the default size the sum runs up to 39 * 7 + 29 * 3 = 360, beyond the counts of
            // 200 and 236 used below, so the pattern reaches the end of the list and starts over.
            const uint32_t c = colours[std::size_t((x * 7 + y * 3) % count)];
            uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
        }
    return b;
}

TBitmap to24(const TBitmap& b)
{
    // The conversion works on a copy, so the caller's picture keeps its format and can still be
    // compared or saved as it was.
    TBitmap c(b);
    c.SetPixelFormat(PF::pf24bit);
    return c;
}

TBitmap readBack(const QString& name)
{
    // The loaded graphic belongs to this function and is freed on return, so its picture is
    // assigned to a bitmap that the caller can keep. Going through TGraphic lets one helper read
    // back the different formats.
    const std::unique_ptr<TGraphic> g = LoadGraphicFromFile(name);
    TBitmap b;
    b.Assign(*g);
    return b;
}

// Holds the largest and the average error over the colour channels. Lossless formats are judged by
// max being 0, JPEG by both.
struct Difference {
    int max = 0;
    double mean = 0;
};

// Channel differences of two pictures after both are laid out as 24-bit,
// with the low bits of each channel dropped (for pictures of 5-bit channels).
Difference compare(const TBitmap& expected, const TBitmap& actual, int drop = 0)
{
    Difference d;
    EXPECT_EQ(actual.Width(), expected.Width());
    EXPECT_EQ(actual.Height(), expected.Height());
    // EXPECT_EQ records a failure but does not leave the function, so the return is needed to keep
    // the loops below from reading outside the smaller picture. 256 is more than two bytes can
    // differ by, so a caller's limit on max fails as well.
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
        d.max = 256;
        return d;
    }
    const TBitmap e = to24(expected), a = to24(actual);
    long long sum = 0;
    for (int y = 0; y < e.Height(); ++y) {
        const uint8_t* pe = e.ConstScanLine(y);
        const uint8_t* pa = a.ConstScanLine(y);
        for (int i = 0; i < 3 * e.Width(); ++i) {
            // The shift comes before the subtraction, so both sides are cut to the same precision.
            // With drop 3, the values 248 and 255 both become 31 and count as equal, and the
            // differences are then in steps of 8.
            const int diff = std::abs(int(pe[i] >> drop) - int(pa[i] >> drop));
            d.max = std::max(d.max, diff);
            sum += diff;
        }
    }
    d.mean = double(sum) / (3.0 * e.Width() * e.Height());
    return d;
}

uint32_t le32(const QByteArray& b, int at)
{
    // Each byte passes through uint8_t first: where char is signed, 0xFF would otherwise widen to
    // 0xFFFFFFFF and spoil the higher bytes. The offset is not checked here, so callers first make
    // sure the file is long enough.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint32_t be32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

QStringList entries(const QString& dir)
{
    // Hidden and System are asked for so that a leftover temporary file with a leading dot, or a
    // link that points nowhere, shows up in the listing too.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QRgb rgbAt(const TBitmap& b, int x, int y) { return ColorToQRgb(b.PixelColor(x, y)); }

} // namespace

// Each writer read back by our own readers: lossless formats pixel-exact
// (5- and 6-bit channels compared at their own precision, as readers may
// widen them differently), JPEG of a smooth picture within the loss of
// quality 80 (mean channel error under 2, none over 16), and each PNG with
// the depth and colour type it must have.
TEST(Writers, RoundTripThroughOurReaders)
{
    struct Case {
        const char* ext;
        PF format;
        int alpha;
        int pngDepth, pngColourType; // 0: not checked
    };
    // The PNG columns expect palette pictures at their own bit depth with colour type 3, and the
    // others as 8-bit type 2. The last 32-bit case has alpha 100 and must still come out as type
    // 2, so alpha is not written to the file.
    const Case cases[] = {
        {".bmp", PF::pf1bit, 255, 0, 0},  {".bmp", PF::pf4bit, 255, 0, 0},  {".bmp", PF::pf8bit, 255, 0, 0},
        {".bmp", PF::pf15bit, 255, 0, 0}, {".bmp", PF::pf16bit, 255, 0, 0}, {".bmp", PF::pf24bit, 255, 0, 0},
        {".bmp", PF::pf32bit, 255, 0, 0}, {".png", PF::pf1bit, 255, 1, 3},  {".png", PF::pf4bit, 255, 4, 3},
        {".png", PF::pf8bit, 255, 8, 3},  {".png", PF::pf15bit, 255, 8, 2}, {".png", PF::pf16bit, 255, 8, 2},
        {".png", PF::pf24bit, 255, 8, 2}, {".png", PF::pf32bit, 255, 8, 2}, {".png", PF::pf32bit, 100, 8, 2},
        {".gif", PF::pf1bit, 255, 0, 0},  {".gif", PF::pf4bit, 255, 0, 0},  {".gif", PF::pf8bit, 255, 0, 0},
        {".jpg", PF::pf24bit, 255, 0, 0}, {".jpg", PF::pf8bit, 255, 0, 0},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.ext) + " " + formatName(k.format) + " alpha " + std::to_string(k.alpha));
        const bool jpeg = QLatin1String(k.ext) == QLatin1String(".jpg");
        const TBitmap source = jpeg ? smoothBitmap(k.format) : patternBitmap(k.format, 37, 23, k.alpha);
        const QString name = dir.filePath(QStringLiteral("out") + QLatin1String(k.ext));
        WritePictureFile(source, name);
        const TBitmap back = readBack(name);
        // Dropping three bits leaves five per channel. For the 16-bit format this also ignores the
        // sixth bit of green.
        const int drop = k.format == PF::pf15bit || k.format == PF::pf16bit ? 3 : 0;
        const Difference d = compare(source, back, drop);
        if (jpeg) {
            EXPECT_LE(d.max, 16);
            EXPECT_LT(d.mean, 2.0);
        } else {
            EXPECT_EQ(d.max, 0);
        }
        if (k.pngDepth) {
            const QByteArray png = FileBytes(name);
            // The offsets below follow PNG's fixed start: 8 signature bytes, 4 of length and 4 of
            // type put the width at 16, with depth at 24, colour type at 25 and interlacing at 28.
            // The size check comes first because these reads are not bounded.
            ASSERT_GT(png.size(), 29);
            EXPECT_EQ(be32(png, 16), 37u);
            EXPECT_EQ(int(png[24]), k.pngDepth);
            EXPECT_EQ(int(png[25]), k.pngColourType);
            EXPECT_EQ(int(png[28]), 0) << "interlaced";
            // The source was not marked transparent, so no tRNS chunk may appear, not even for the
            // picture with alpha 100.
            EXPECT_EQ(png.indexOf("tRNS"), -1);
        }
    }
}

// A GIF of a palette picture carries that palette as its colour table.
TEST(Writers, GifKeepsThePicturesOwnPalette)
{
    QTemporaryDir dir;
    const TBitmap source = patternBitmap(PF::pf8bit);
    const QString name = dir.filePath(QStringLiteral("p.gif"));
    WritePictureFile(source, name);
    const QByteArray gif = FileBytes(name);
    // The colour table starts after 6 signature bytes and a 7-byte screen descriptor, and 256
    // entries of 3 bytes take 768 more.
    ASSERT_GT(gif.size(), 13 + 768);
    // The top bit says that a global table is present, and the low three bits hold its size as a
    // power: 7 means 2 to the 8th, or 256 entries.
    EXPECT_EQ(uint8_t(gif[10]) & 0x87, 0x87) << "global table of 256 entries";
    for (int i = 0; i < 256; ++i) {
        const QRgb c = source.Palette()[std::size_t(i)];
        ASSERT_EQ(qRgb(uint8_t(gif[13 + 3 * i]), uint8_t(gif[14 + 3 * i]), uint8_t(gif[15 + 3 * i])), c) << i;
    }
}

// A GIF of a 24-bit picture: a 256-colour table with the 20 static system
// colours at 0-9 and 246-255, every pixel the nearest table colour of its
// source pixel. A picture of few colours comes back exactly.
TEST(Writers, GifOfTrueColourPictureUsesTheReducedPalette)
{
    static const int kStatic[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128}, {0, 128, 128},
        {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164}, {128, 128, 128},
        {255, 0, 0},     {0, 255, 0},     {255, 255, 0}, {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    QTemporaryDir dir;
    struct Case {
        TBitmap source;
        bool exact;
    };
    // The 20 fixed colours leave 236 free entries. The photo and the pattern need more than that
    // and lose colours, while 200 colours fit and have to survive unchanged.
    const Case cases[] = {{photoBitmap(96, 64), false}, {patternBitmap(PF::pf24bit), false},
                          {fewColours(200), true}};
    for (const Case& k : cases) {
        const QString name = dir.filePath(QStringLiteral("t.gif"));
        WritePictureFile(k.source, name);
        const QByteArray gif = FileBytes(name);
        ASSERT_GT(gif.size(), 13 + 768);
        std::vector<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.push_back(qRgb(uint8_t(gif[13 + 3 * i]), uint8_t(gif[14 + 3 * i]), uint8_t(gif[15 + 3 * i])));
        // The first ten fixed colours sit at 0 to 9. From i = 10 on the place is 236 + i, which
        // runs from 246 to 255.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(table[std::size_t(i < 10 ? i : 236 + i)], qRgb(kStatic[i][0], kStatic[i][1], kStatic[i][2])) << i;
        const TBitmap back = readBack(name);
        ASSERT_EQ(back.Width(), k.source.Width());
        for (int y = 0; y < back.Height(); ++y)
            for (int x = 0; x < back.Width(); ++x) {
                const QRgb s = rgbAt(k.source, x, y);
                // Distances are compared instead of colours, because two table entries can be
                // equally near and either is a correct choice. The second check makes sure that
                // the colour read back is in the table at all.
                int best = INT32_MAX;
                for (QRgb t : table) {
                    const int dr = qRed(t) - qRed(s), dg = qGreen(t) - qGreen(s), db = qBlue(t) - qBlue(s);
                    best = std::min(best, dr * dr + dg * dg + db * db);
                }
                const QRgb got = rgbAt(back, x, y);
                const int dr = qRed(got) - qRed(s), dg = qGreen(got) - qGreen(s), db = qBlue(got) - qBlue(s);
                ASSERT_EQ(dr * dr + dg * dg + db * db, best) << "not the nearest colour at " << x << "," << y;
                ASSERT_NE(std::find(table.begin(), table.end(), got), table.end());
            }
        if (k.exact) {
            EXPECT_EQ(compare(k.source, back).max, 0);
        }
    }
}

// The nearest-colour map against a plain search over the whole palette,
// ties included (the lowest index wins).
TEST(Writers, NearestColourMapIsExact)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 4; ++round) {
        std::vector<QRgb> palette;
        // The sizes are 256, 83, 163 and 243, so a full palette and partly filled ones are tried.
        // The last round keeps only three bits per channel, which makes equal distances and
        // repeated entries likely and so puts the tie rule to work.
        const int size = round == 0 ? 256 : 3 + 80 * round;
        for (int i = 0; i < size; ++i)
            palette.push_back(round == 3 ? qRgb(byte(rng) & 0xE0, byte(rng) & 0xE0, byte(rng) & 0xE0)
                                         : qRgb(byte(rng), byte(rng), byte(rng)));
        NearestColourMap map(palette);
        // A row of random colours, each twice, so that remembered colours
        // are mapped as well as new ones.
        std::vector<uint8_t> row;
        for (int n = 0; n < 20000; ++n) {
            const uint8_t c[3] = {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng))};
            // The row is laid out blue, green, red like a bitmap row. The loop below reads it back
            // in that order, while the palette entries are taken apart with qRed, qGreen and
            // qBlue.
            row.insert(row.end(), c, c + 3);
            row.insert(row.end(), c, c + 3);
        }
        std::vector<uint8_t> mapped(row.size() / 3);
        map.MapRow(row.data(), int(mapped.size()), mapped.data());
        for (std::size_t n = 0; n < mapped.size(); ++n) {
            const int b = row[3 * n], g = row[3 * n + 1], r = row[3 * n + 2];
            int best = 0, bestDistance = INT32_MAX;
            for (int i = 0; i < size; ++i) {
                const int dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g, db = qBlue(palette[i]) - b;
                // The strict comparison keeps the first of several equally near entries. This is
                // the tie rule that MapRow has to match, since the indices themselves are
                // compared.
                if (dr * dr + dg * dg + db * db < bestDistance) {
                    bestDistance = dr * dr + dg * dg + db * db;
                    best = i;
                }
            }
            ASSERT_EQ(mapped[n], best) << r << "," << g << "," << b;
        }
    }
}

TEST(Writers, OctreeKeepsFewColoursExactlyAndReducesMany)
{
    // 236 is what a 256-entry GIF table has left after its 20 fixed colours. The quantizer
    // collects colours row by row, so the palette is asked for only after the last row has been
    // added.
    OctreeQuantizer few(236);
    const TBitmap pattern = fewColours(236);
    for (int y = 0; y < pattern.Height(); ++y)
        few.AddRow(pattern.ConstScanLine(y), pattern.Width());
    std::vector<QRgb> palette = few.Palette();
    for (int y = 0; y < pattern.Height(); ++y)
        for (int x = 0; x < pattern.Width(); ++x)
            ASSERT_NE(std::find(palette.begin(), palette.end(), rgbAt(pattern, x, y)), palette.end());

    // The photo has far more colours than entries. The upper limit must hold strictly, since a
    // larger palette would not fit the table, while the lower one only catches a reduction that
    // merges far too much.
    OctreeQuantizer many(236);
    const TBitmap photo = photoBitmap(300, 200);
    for (int y = 0; y < photo.Height(); ++y)
        many.AddRow(photo.ConstScanLine(y), photo.Width());
    palette = many.Palette();
    EXPECT_LE(palette.size(), 236u);
    EXPECT_GT(palette.size(), 100u);
}

// The transparent colour of a transparent bitmap: a tRNS chunk in PNG (the
// colour's palette index, or the colour itself), a graphic control
// extension in GIF.
TEST(Writers, TransparentColourIsMarked)
{
    struct Case {
        const char* ext;
        PF format;
    };
    QTemporaryDir dir;
    for (const Case& k : {Case{".png", PF::pf8bit}, Case{".png", PF::pf24bit}, Case{".gif", PF::pf8bit},
                          Case{".gif", PF::pf24bit}}) {
        SCOPED_TRACE(std::string(k.ext) + " " + formatName(k.format));
        // The 24-bit picture is the palette picture converted, so the key colour, a palette entry,
        // has the same meaning in both.
        TBitmap b = k.format == PF::pf24bit ? to24(patternBitmap(PF::pf8bit)) : patternBitmap(PF::pf8bit);
        const int index = 5;
        // Entry 5 works out as red 190, green 212 and blue 110. The three differ, so a mix-up of
        // channels in the file would be noticed.
        const QRgb key = patternBitmap(PF::pf8bit).Palette()[index];
        b.SetTransparent(true);
        b.SetTransparentColor(QRgbToColor(key));
        const QString name = dir.filePath(QStringLiteral("t") + QLatin1String(k.ext));
        WritePictureFile(b, name);
        const QByteArray data = FileBytes(name);
        if (QLatin1String(k.ext) == QLatin1String(".png")) {
            const int at = data.indexOf("tRNS");
            ASSERT_GT(at, 0);
            // A PNG chunk stores its length in the four bytes before its type, and its data starts
            // four bytes after the start of the type.
            const uint32_t length = be32(data, at - 4);
            if (k.format == PF::pf8bit) {
                // For a palette picture the chunk holds one alpha byte per entry and may stop
                // early, with later entries counting as opaque. Index 5 therefore needs six bytes:
                // five of 255, then a 0.
                ASSERT_EQ(length, uint32_t(index + 1));
                for (int i = 0; i <= index; ++i)
                    EXPECT_EQ(uint8_t(data[at + 4 + i]), i == index ? 0 : 255);
            } else {
                // For true colour the chunk holds three 16-bit samples, high byte first, so the
                // 8-bit values are in the second byte of each pair, at 5, 7 and 9 from the type.
                ASSERT_EQ(length, 6u);
                EXPECT_EQ(uint8_t(data[at + 5]), qRed(key));
                EXPECT_EQ(uint8_t(data[at + 7]), qGreen(key));
                EXPECT_EQ(uint8_t(data[at + 9]), qBlue(key));
            }
        } else {
            EXPECT_TRUE(data.startsWith("GIF89a"));
            // These bytes start a graphic control extension with a block of four bytes. The flags
            // follow at offset 3, where bit 0 switches transparency on, then two bytes of delay,
            // then the transparent index at 6.
            const int at = data.indexOf(QByteArray("\x21\xF9\x04", 3));
            ASSERT_GT(at, 0);
            EXPECT_EQ(uint8_t(data[at + 3]) & 1, 1);
            const int i = uint8_t(data[at + 6]);
            // The colour behind the index is checked and not the index itself, because the reduced
            // palette of a 24-bit picture may place the key elsewhere than at 5.
            const int t = 13 + 3 * i;
            EXPECT_EQ(qRgb(uint8_t(data[t]), uint8_t(data[t + 1]), uint8_t(data[t + 2])), key);
        }
    }
}

// The extension decides; none means JPEG under the name as given; any other
// is an error that names the types that can be written, and writes nothing.
TEST(Writers, ExtensionChoosesTheFormat)
{
    struct Case {
        const char* name;
        const char* magic; // nullptr: nothing written
    };
    // A name without a dot is saved as JPEG, but "a." has an empty extension and is refused. In
    // "dir.d/noext" the dot belongs to the folder and must not be taken for an extension.
    const Case cases[] = {
        {"a.BMP", "BM"}, {"a.Jpg", "\xFF\xD8\xFF"}, {"a.png", "\x89PNG"}, {"a.GIF", "GIF8"},
        {"a.emf", "\x01\x00\x00\x00"}, {"noext", "\xFF\xD8\xFF"}, {"dir.d/noext", "\xFF\xD8\xFF"},
        {"a.jpeg", "\xFF\xD8\xFF"}, {"a.JPE", "\xFF\xD8\xFF"}, {"a.jfif", "\xFF\xD8\xFF"},
        {"a.tif", nullptr}, {"a.", nullptr}, {"a.pn", nullptr}, {"a.jpg.txt", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets its own folder, so the listing at the end shows only what this case left
        // behind.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("dir.d"));
        const QString name = dir.filePath(QLatin1String(k.name));
        // CanWritePicture has to agree with what WritePictureFile then does, so both are held to
        // the same table.
        EXPECT_EQ(CanWritePicture(name), k.magic != nullptr);
        if (k.magic) {
            WritePictureFile(patternBitmap(PF::pf24bit), name);
            EXPECT_TRUE(FileBytes(name).startsWith(k.magic));
            continue;
        }
        try {
            WritePictureFile(patternBitmap(PF::pf24bit), name);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), UnwritableTypeMessage(name));
        }
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("dir.d")});
    }
}

// A save that cannot be made raises the error, leaves an existing target as
// it was and leaves no temporary file behind.
TEST(Writers, FailedSaveLeavesTargetAndFolderAsTheyWere)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QFile(root + QStringLiteral("/file")).open(QIODevice::WriteOnly);
    QDir(root).mkpath(QStringLiteral("locked"));
    QDir(root).mkpath(QStringLiteral("folder.png"));
    {
        // The inner scope closes the file, and with that flushes its text, before the folder is
        // locked and its content compared.
        QFile keep(root + QStringLiteral("/locked/keep.png"));
        keep.open(QIODevice::WriteOnly);
        keep.write("original");
    }
    // Without write permission on the folder no name can be created or replaced in it, though its
    // files can still be listed and read.
    QFile::setPermissions(root + QStringLiteral("/locked"), QFile::ReadOwner | QFile::ExeOwner);
    const bool root_user = geteuid() == 0;

    struct Case {
        QString name;
        bool skip;
    };
    // These are a missing parent folder, a plain file in the place of a folder, a folder under the
    // target's own name, and a locked folder with and without an existing target.
    const Case cases[] = {{root + QStringLiteral("/missing/x.png"), false},
                          {root + QStringLiteral("/file/x.png"), false},
                          {root + QStringLiteral("/folder.png"), false},
                          {root + QStringLiteral("/locked/keep.png"), root_user},
                          {root + QStringLiteral("/locked/new.png"), root_user}};
    const QStringList before = entries(root);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name.toStdString());
        if (k.skip)
            continue; // permissions do not bind this user
        try {
            WritePictureFile(patternBitmap(PF::pf24bit), k.name);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // The message must carry the name the caller asked for, not that of a temporary file.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(k.name)))
                << e.what();
        }
    }
    EXPECT_EQ(entries(root), before);
    EXPECT_EQ(entries(root + QStringLiteral("/locked")), QStringList{QStringLiteral("keep.png")});
    EXPECT_EQ(FileBytes(root + QStringLiteral("/locked/keep.png")), QByteArray("original"));
    // Write permission comes back here because the saves below must get as far as writing data,
    // and because the temporary folder has to be removable at the end.
    QFile::setPermissions(root + QStringLiteral("/locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The disk fills up half-way: the old file stays whole.
    const QString target = root + QStringLiteral("/locked/keep.png");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, as it would on a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so an ordinary user can raise the soft
    // limit again afterwards.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The picture holds 200 * 100 * 3 = 60000 bytes of noisy pixels, well beyond 4096 even when
    // compressed, so the failure comes after part of the file has been written.
    EXPECT_THROW(WritePictureFile(photoBitmap(200, 100), target), Exception);
    EXPECT_THROW(TBitmap(photoBitmap(200, 100)).SaveToFile(root + QStringLiteral("/locked/keep.bmp")), Exception);
    // Limit and signal handler apply to the whole process, so both are put back before the test
    // goes on. EXPECT_THROW does not leave the function when it fails, so these lines are reached
    // either way.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(FileBytes(target), QByteArray("original"));
    EXPECT_EQ(entries(root + QStringLiteral("/locked")), QStringList{QStringLiteral("keep.png")});

    // A writer that refuses its picture leaves nothing either.
    EXPECT_THROW(WritePictureFile(TBitmap(), target), Exception);
    EXPECT_EQ(FileBytes(target), QByteArray("original"));
    EXPECT_EQ(entries(root + QStringLiteral("/locked")), QStringList{QStringLiteral("keep.png")});
}

// Saving over a file replaces it whole and keeps its permissions; saving
// over a link rewrites the file it points to.
TEST(Writers, ReplacingKeepsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("t.bmp"));
    QFile(target).open(QIODevice::WriteOnly);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const TBitmap b = patternBitmap(PF::pf8bit);
    WritePictureFile(b, target);
    // Qt also reports what the current user may do, and those bits depend on who runs the test.
    // They are masked out, so only owner, group and others are compared.
    const QFile::Permissions user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFile::permissions(target) & ~user, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(compare(b, readBack(target)).max, 0);

    const QString link = dir.filePath(QStringLiteral("link.bmp"));
    ASSERT_TRUE(QFile::link(target, link));
    WritePictureFile(patternBitmap(PF::pf24bit), link);
    // Replacing the name itself would have turned the link into a plain file. It has to remain a
    // link, with the new picture found under the target's name.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(compare(patternBitmap(PF::pf24bit), readBack(target)).max, 0);
}

// The quick save never replaces anything: names taken by files, folders or
// links are passed over, and a file that appears after the encoding began
// is left alone.
TEST(Writers, QuickSaveNeverOverwrites)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("photo.JPG"));
    // ASSERT_TRUE returns from the lambda only, so a failed creation is recorded while the test
    // carries on.
    auto create = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    create(QStringLiteral("photo.JPG"), "source");
    // The two names differ only in case, so this setup relies on a file system that tells them
    // apart. The quick save writes a lower-case extension, which makes this the first name it
    // finds taken.
    create(QStringLiteral("photo.jpg"), "same name, other case");
    create(QStringLiteral("photo[1].jpg"), "one");
    QDir(dir.path()).mkpath(QStringLiteral("photo[2].jpg"));
    // The link points nowhere, so a plain check for existence would call the name free, and
    // writing through it would create the missing file. The test below that "nowhere" does not
    // exist covers this.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("photo[3].jpg"))));

    const TBitmap b = GradientBitmap(40, 30);
    EXPECT_EQ(WritePictureFileUnique(b, source), dir.filePath(QStringLiteral("photo[4].jpg")));
    EXPECT_EQ(WritePictureFileUnique(b, source), dir.filePath(QStringLiteral("photo[5].jpg")));
    EXPECT_EQ(FileBytes(source), QByteArray("source"));
    EXPECT_EQ(FileBytes(dir.filePath(QStringLiteral("photo.jpg"))), QByteArray("same name, other case"));
    EXPECT_EQ(FileBytes(dir.filePath(QStringLiteral("photo[1].jpg"))), QByteArray("one"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    EXPECT_LT(compare(b, readBack(dir.filePath(QStringLiteral("photo[4].jpg")))).mean, 2.0);
    // Seven entries are the five names prepared above, with the dead link among them, plus the two
    // saved pictures. One more would be a leftover temporary file.
    EXPECT_EQ(entries(dir.path()).size(), 7);

    // The name is claimed in the step that creates the file.
    const QString name = dir.filePath(QStringLiteral("late.png"));
    // The encoded picture is held apart from its final name until CommitNew, which leaves room for
    // another file to take that name in between.
    OutputFile out(name, OutputFile::Mode::CreateNew);
    WritePng(b, out);
    create(QStringLiteral("late.png"), "came first");
    // A taken name is reported by false, not by an exception, and the encoded data stays usable:
    // the same object is then committed under the next name without encoding again.
    EXPECT_FALSE(out.CommitNew(name));
    EXPECT_EQ(FileBytes(name), QByteArray("came first"));
    EXPECT_TRUE(out.CommitNew(dir.filePath(QStringLiteral("late[1].png"))));
    EXPECT_EQ(compare(b, readBack(dir.filePath(QStringLiteral("late[1].png")))).max, 0);

    // A source whose extension has no writer is an error, and nothing is saved.
    const QStringList before = entries(dir.path());
    EXPECT_THROW(WritePictureFileUnique(b, dir.filePath(QStringLiteral("odd.pn"))), Exception);
    EXPECT_EQ(entries(dir.path()), before);
}

// Other programs read our files: ImageMagick's identify sees the format and
// size of each, without a complaint.
TEST(Writers, OtherProgramsReadOurFiles)
{
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    REQUIRE_INPUT(!identify.isEmpty(), "ImageMagick's identify");
    struct Case {
        const char* ext;
        PF format;
        const char* magick;
    };
    const Case cases[] = {{".bmp", PF::pf1bit, "BMP3"},  {".bmp", PF::pf4bit, "BMP3"},  {".bmp", PF::pf8bit, "BMP3"},
                          {".bmp", PF::pf16bit, "BMP3"}, {".bmp", PF::pf24bit, "BMP3"}, {".bmp", PF::pf32bit, "BMP3"},
                          {".jpg", PF::pf24bit, "JPEG"}, {".png", PF::pf1bit, "PNG"}, {".png", PF::pf4bit, "PNG"},
                          {".png", PF::pf8bit, "PNG"},  {".png", PF::pf32bit, "PNG"}, {".gif", PF::pf4bit, "GIF"},
                          {".gif", PF::pf8bit, "GIF"},  {".gif", PF::pf24bit, "GIF"}};
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.ext) + " " + formatName(k.format));
        const QString name = dir.filePath(QStringLiteral("x") + QLatin1String(k.ext));
        WritePictureFile(patternBitmap(k.format, 37, 23), name);
        QProcess p;
        // The format prints type, width and height, so one line of output answers all three
        // questions. Standard error is checked separately below, because a warning need not change
        // the exit code.
        p.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h"), name});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("%1 37 23").arg(QLatin1String(k.magick)));
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString());
    }
}

// The metafile: header referenced to the screen, one StretchDIBits record
// with the picture as a bottom-up 24-bit DIB at the origin, the end record.
TEST(Writers, MetafileHeaderAndDrawingRecord)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("m.emf"));
    const TBitmap source = patternBitmap(PF::pf8bit, 37, 23);
    WritePictureFile(source, name);
    const QByteArray f = FileBytes(name);
    const ScreenReference s = MetafileReferenceScreen();
    // Both values must be above zero before they are used: the width in pixels is a divisor in the
    // frame check below.
    ASSERT_GT(s.widthPixels, 0);
    ASSERT_GT(s.widthMillimetres, 0);

    const uint32_t headerSize = le32(f, 4);
    // Rows are padded to a multiple of four bytes: 37 * 3 = 111 becomes 112. The record is then 80
    // + 40 + 112 * 23 = 2696 bytes: fixed fields, bitmap header and pixels.
    const uint32_t stride = (37 * 3 + 3) & ~3u;
    const uint32_t recordSize = 80 + 40 + stride * 23;
    ASSERT_EQ(uint32_t(f.size()), headerSize + recordSize + 20);
    EXPECT_EQ(le32(f, 0), 1u);                 // EMR_HEADER
    EXPECT_GE(headerSize, 88u);
    EXPECT_EQ(headerSize % 4, 0u);
    // The bounds are inclusive pixel positions, so a picture of 37 x 23 ends at 36 and 22.
    const uint32_t bounds[4] = {le32(f, 8), le32(f, 12), le32(f, 16), le32(f, 20)};
    EXPECT_EQ(bounds[0], 0u);
    EXPECT_EQ(bounds[1], 0u);
    EXPECT_EQ(bounds[2], 36u);
    EXPECT_EQ(bounds[3], 22u);
    EXPECT_EQ(le32(f, 24), 0u);
    EXPECT_EQ(le32(f, 28), 0u);
    // The frame is in hundredths of a millimetre, hence the factor 100. On a screen of 1000 pixels
    // and 300 mm, 37 pixels would give 37 * 30000 / 1000 = 1110, or 11.1 mm.
    EXPECT_EQ(int32_t(le32(f, 32)), MulDiv(37, s.widthMillimetres * 100, s.widthPixels));
    EXPECT_EQ(int32_t(le32(f, 36)), MulDiv(23, s.heightMillimetres * 100, s.heightPixels));
    EXPECT_EQ(f.mid(40, 4), QByteArray(" EMF"));
    EXPECT_EQ(le32(f, 44), 0x10000u);         // version
    EXPECT_EQ(le32(f, 48), uint32_t(f.size())); // bytes
    EXPECT_EQ(le32(f, 52), 3u);               // records
    EXPECT_GE(le32(f, 56) & 0xFFFF, 1u);      // handles
    EXPECT_EQ(le32(f, 60), 0u);               // no description
    EXPECT_EQ(le32(f, 64), 0u);
    EXPECT_EQ(int(le32(f, 72)), s.widthPixels);
    EXPECT_EQ(int(le32(f, 76)), s.heightPixels);
    EXPECT_EQ(int(le32(f, 80)), s.widthMillimetres);
    EXPECT_EQ(int(le32(f, 84)), s.heightMillimetres);

    const int r = int(headerSize);
    EXPECT_EQ(le32(f, r), 81u);               // EMR_STRETCHDIBITS
    EXPECT_EQ(le32(f, r + 4), recordSize);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(le32(f, r + 8 + 4 * i), bounds[i]);
    // These are the 14 fields after type, size and bounds: target origin, source origin and size,
    // then offset 80 and length 40 of the bitmap header, offset 120 and length of the pixels,
    // colour usage 0, the plain copy operation, and the target size. Equal source and target sizes
    // mean that nothing is stretched.
    const uint32_t expected[] = {0, 0, 0, 0, 37, 23, 80, 40, 120, stride * 23, 0, 0x00CC0020, 37, 23};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(le32(f, r + 24 + 4 * i), expected[i]) << "field " << i;
    const int bmi = r + 80;
    EXPECT_EQ(le32(f, bmi), 40u);
    EXPECT_EQ(le32(f, bmi + 4), 37u);
    // A positive height marks the rows as stored bottom-up, which is why the loop below looks for
    // picture row y at 22 - y.
    EXPECT_EQ(le32(f, bmi + 8), 23u);
    // Two 16-bit fields are read as one number: one plane in the low half, 24 bits per pixel in
    // the high half.
    EXPECT_EQ(le32(f, bmi + 12), 1u | (24u << 16));
    EXPECT_EQ(le32(f, bmi + 16), 0u);
    const TBitmap rgb = to24(source);
    // Only the 111 pixel bytes of each row are compared; the padding byte is left out.
    for (int y = 0; y < 23; ++y)
        ASSERT_EQ(f.mid(bmi + 40 + int(stride) * (22 - y), 37 * 3),
                  QByteArray(reinterpret_cast<const char*>(rgb.ConstScanLine(y)), 37 * 3))
            << "row " << y;

    const int eof = r + int(recordSize);
    EXPECT_EQ(le32(f, eof), 14u);
    EXPECT_EQ(le32(f, eof + 4), 20u);
    EXPECT_EQ(le32(f, eof + 8), 0u);
    // The end record repeats its own size in its last four bytes, so that a reader can find its
    // start from the end of the file.
    EXPECT_EQ(le32(f, eof + 16), 20u);
}

// The refusal names every type that can be written, so the user knows what
// to type instead.
TEST(Writers, UnwritableTypeMessageNamesTheTypes)
{
    // Only the file's own name appears, without its folder. The extension test above compares
    // against this same function and would follow a change of wording, so the text itself is
    // pinned here and has to be extended when a format is added.
    EXPECT_EQ(UnwritableTypeMessage(QStringLiteral("/a/holiday.tif")),
              QStringLiteral("Cannot save a picture as \"holiday.tif\". The types that can be written are BMP (.bmp), "
                             "JPEG (.jpg, .jpeg, .jpe, .jfif), PNG (.png), GIF (.gif), EMF (.emf), WebP (.webp) and "
                             "AVIF (.avif)."));
}
