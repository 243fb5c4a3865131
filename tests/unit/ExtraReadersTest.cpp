// SPDX-License-Identifier: MIT
// The readers of Photoshop, Paint Shop Pro, Autodesk Animator, Kodak Photo CD,
// Dr. Halo and Alias/Wavefront pictures, checked against the sample-picture
// corpus and against damaged input.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CorpusSupport.h"
#include "platform/Bitmap.h"
#include "platform/Orientation.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/read/DrHaloReader.h"
#include "platform/codecs/read/PhotoReading.h"
#include "platform/codecs/read/PhotoshopReader.h"

namespace {

// Handed to CorpusFiles by each test that walks the corpus, so this one list decides which
// pictures the reference, suspect, header-size and broken-file checks visit.
const QStringList kFolders = {"psd", "pdd", "psp", "cel", "pic", "pcd", "cut", "rla", "rpf"};

// How a known-good file is checked when the plain reference will not do.
enum class Check {
    reference,          // the reference, pixel for pixel (within the tolerance)
    suite,              // the expected image the source suite ships
    invertedReference,  // the reference with black and white swapped
    opaqueReference,    // the reference's colours, its alpha dropped
    orientedReference,  // the reference, stored as the file's rows: ours is turned back first
    sizeOnly,           // no trustworthy reference
};

// One row of the exception table. The file name is matched against the end of a corpus path, and
// the tolerance replaces the one the reference test would otherwise pick.
struct Expectation {
    const char* file;
    Check check;
    int tolerance;
    const char* reason;
};

// The files that legitimately differ from their reference.
const Expectation kDiffering[] = {
    {"psd_psd_bitmap.psd", Check::invertedReference, 0, "the reference shows bitmap-mode bits inverted; 1 is black ink"},
    {"psd_test_bitmap.psd", Check::invertedReference, 0, "the reference shows bitmap-mode bits inverted; 1 is black ink"},
    {"read_psd_birthday.pdd", Check::opaqueReference, 1, "the reference keeps Photoshop's white-matted colours as straight ones"},
    {"psd_psd_123.psd", Check::opaqueReference, 1, "the reference keeps Photoshop's white-matted colours as straight ones"},
    {"psd_psd_rgba_8.psd", Check::opaqueReference, 1, "the reference keeps Photoshop's white-matted colours as straight ones"},
    {"psd_circles.psd", Check::opaqueReference, 1, "the reference keeps Photoshop's white-matted colours as straight ones"},
    {"psd_transp.psd", Check::opaqueReference, 1, "the reference keeps Photoshop's white-matted colours as straight ones"},
    {"read_psd_53alphas.psd", Check::suite, 0, "the reference drops the merged transparency of this 57-channel file"},
    {"PSD_rgb8alpha.psd", Check::sizeOnly, 0, "the reference reads the row counts of one channel of two: its rows are shifted"},
    {"read_psd_mch2-8bits.psd", Check::suite, 0, "the reference reads the row counts of one channel of two: its rows are shifted"},
    {"read_psd_mch-16bits.psd", Check::sizeOnly, 0, "four ink channels without a profile: we show them through the press profile, the suite as plain complements"},
    {"read_psd_laba_8bit.psd", Check::suite, 16, "the reference has no Lab conversion; Lab to sRGB differs a little between readers"},
    {"read_psd_laba_16bit.psd", Check::suite, 16, "the reference has no Lab conversion; Lab to sRGB differs a little between readers"},
    {"colormodes_4x4_16bit_lab.psd", Check::reference, 3, "Lab to sRGB differs a little between readers"},
    {"gimp-32x32-packbits-overflow.psd", Check::sizeOnly, 0, "runs pass the row end: we cut each row, the reference lets them spill over"},
    {"pillow__hopper.pcd", Check::reference, 3, "PhotoYCC tables differ by a level or so between readers"},
    {"read_psd_orientation3.psd", Check::orientedReference, 0, "the reference shows the rows as stored; we apply the EXIF orientation"},
    {"read_psd_orientation4.psd", Check::orientedReference, 0, "the reference shows the rows as stored; we apply the EXIF orientation"},
    {"read_psd_orientation5.psd", Check::orientedReference, 0, "the reference shows the rows as stored; we apply the EXIF orientation"},
    {"read_psd_orientation7.psd", Check::orientedReference, 0, "the reference shows the rows as stored; we apply the EXIF orientation"},
    {"read_psd_orientation8.psd", Check::orientedReference, 0, "the reference shows the rows as stored; we apply the EXIF orientation"},
    // The profile conversions themselves are checked against LittleCMS in PhotoColourTest.
    {"read_psd_32bit_grayscale.psd", Check::sizeOnly, 0, "the reference shows the stored levels; we convert through the grey profile"},
    {"read_psd_8bit-grayscale.psd", Check::sizeOnly, 0, "the reference shows the stored levels; we convert through the grey profile"},
    {"testcard_graya8.psd", Check::sizeOnly, 0, "the references show the stored levels; we convert through the grey profile"},
    {"testcard_graya16.psd", Check::sizeOnly, 0, "the references show the stored levels; we convert through the grey profile"},
    {"colormodes_4x4_16bit_grayscale.psd", Check::sizeOnly, 0, "the reference shows the stored levels; we convert through the grey profile"},
    {"colormodes_4x4_8bit_grayscale.psd", Check::sizeOnly, 0, "the reference shows the stored levels; we convert through the grey profile"},
    {"psdtools__gray0.psd", Check::sizeOnly, 0, "the reference shows the stored levels; we convert through the grey profile"},
    {"read_psd_cmyk16_testcard.psd", Check::sizeOnly, 0, "the reference converts the inks without the file's profile; we use it"},
    {"read_psd_cmyka-8bits.psd", Check::sizeOnly, 0, "the reference converts the inks without the file's profile; we use it"},
    {"colormodes_4x4_16bit_cmyk.psd", Check::sizeOnly, 0, "the reference converts the inks without the file's profile; we use it"},
    {"colormodes_4x4_8bit_cmyk.psd", Check::sizeOnly, 0, "the reference converts the inks without the file's profile; we use it"},
    {"devil__PSD_cmyk.psd", Check::sizeOnly, 0, "CMYK without a profile: we convert through the press profile, the reference takes plain complements"},
};

// The table row for a corpus path, or null when the file gets the plain reference check. Matching
// on the end of the path lets "colormodes_4x4_16bit_lab.psd" cover
// "real/psd/psdtools__colormodes_4x4_16bit_lab.psd". The first match wins, so a name that is the
// tail of another must come after the longer one.
const Expectation* expectationFor(const QString& path)
{
    for (const Expectation& e : kDiffering)
        if (path.endsWith(QLatin1String(e.file)))
            return &e;
    return nullptr;
}

// Loads a picture through the general file loader and narrows it to a bitmap. A graphic of another
// class gives null and is freed here. A loader's exception passes through, and the tests for
// refused files depend on that.
std::unique_ptr<TBitmap> load(const QString& path)
{
    std::unique_ptr<TGraphic> g = LoadGraphicFromFile(path);
    auto* bitmap = dynamic_cast<TBitmap*>(g.get());
    if (!bitmap)
        return nullptr;
    // Ownership moves to the returned pointer only once the cast has succeeded; without the
    // release both pointers would delete the same object.
    g.release();
    return std::unique_ptr<TBitmap>(bitmap);
}

// Builds the path only and does not look for the file, so callers test for existence or for a null
// image themselves. The picture's own extension stays in the name: a.psd gives a.psd.suite.png.
QString suiteReference(const CorpusEntry& e)
{
    return CorpusDir() + QStringLiteral("/ref/%1/%2.suite.png").arg(e.format, QFileInfo(e.path).fileName());
}

// Written in the form of the corpus entries' headerSize, such as 512x512, so that the two compare
// as strings.
QString sizeText(const TBitmap& b) { return QStringLiteral("%1x%2").arg(b.Width()).arg(b.Height()); }

// A file that cannot be opened gives the same empty array as an empty file. The truncation and
// Photo CD tests assert that the result is not empty, since they would otherwise work on nothing.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Borrows the bytes without copying them, so the array must outlive the view. A temporary array
// will do only when the whole use ends within the same statement, as in the EXIF orientation check
// below.
ByteView view(const QByteArray& bytes)
{
    return ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

} // namespace

// Loads each known-good or edge-case file, adjusts the reference or our picture as the file's
// table row asks, then compares the two. The size must match under every kind of check; the pixels
// are skipped for sizeOnly.
TEST(ExtraReaders, KnownGoodFilesMatchTheirReferences)
{
    REQUIRE_CORPUS();
    int compared = 0;
    for (const CorpusEntry& e : CorpusFiles(kFolders)) {
        if (e.status != QLatin1String("known-good") && e.status != QLatin1String("edge-case"))
            continue;
        SCOPED_TRACE(e.path.toStdString());
        // A file without a row is held to its reference. A row's tolerance counts even when it is
        // 0; otherwise files described as 16-bit or 32-bit may differ by one level and the rest
        // must match exactly.
        const Expectation* x = expectationFor(e.path);
        const Check check = x ? x->check : Check::reference;
        const bool wide = e.description.contains(QLatin1String("16-bit")) || e.description.contains(QLatin1String("32-bit"));
        const int tolerance = x ? x->tolerance : (wide ? 1 : 0);
        std::unique_ptr<TBitmap> ours;
        // A refused file is recorded and the loop goes on, so one failure does not hide the
        // results of the files after it. The assertions further down end the whole test instead.
        try {
            ours = load(e.path);
        } catch (const Exception& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        ASSERT_TRUE(ours);
        // Loaded for sizeOnly too, because the size comparison needs it even where its pixels are
        // not trusted.
        QImage reference(check == Check::suite ? suiteReference(e) : e.refPng);
        ASSERT_FALSE(reference.isNull());
        // Inverts the colours only; invertPixels leaves the alpha channel alone by default.
        if (check == Check::invertedReference)
            reference.invertPixels();
        if (check == Check::opaqueReference) {
            // The conversion must come first: it makes each pixel one 32-bit value with straight
            // alpha in the top byte. The loop then sets that byte, turning 0x40AABBCC into
            // 0xFFAABBCC, and leaves the colours as they were.
            reference = reference.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < reference.height(); ++y) {
                auto* p = reinterpret_cast<QRgb*>(reference.scanLine(y));
                for (int i = 0; i < reference.width(); ++i)
                    p[i] |= 0xFF000000u;
            }
        }
        if (check == Check::orientedReference) {
            // Each orientation undoes itself but for the quarter turns.
            const int o = ExifOrientation(ReadPsdPhoto(view(readFile(e.path))).exif);
            // Orientation 1 would turn nothing, and the check would shrink to a plain comparison,
            // so a file listed as oriented has to report a real turn. Orientations 3, 4, 5 and 7
            // are then applied a second time to undo themselves, while 8 is undone with 6.
            ASSERT_GT(o, 1);
            *ours = Oriented(*ours, o == 6 ? 8 : o == 8 ? 6 : o);
        }
        const PixelDifference d = CompareWithReference(*ours, reference, tolerance);
        EXPECT_TRUE(d.sizeMatches) << sizeText(*ours).toStdString();
        if (check != Check::sizeOnly) {
            EXPECT_EQ(d.differing, 0) << "largest difference " << d.maxDifference;
        }
        ++compared;
    }
    // Guards against a test that passes by comparing nothing, as it would if the folders or status
    // names stopped matching the corpus. At least 61 files must get this far.
    EXPECT_GT(compared, 60);
}

// Suites sometimes ship an expected image for files no reference decoder
// reads; where one exists it must agree too.
TEST(ExtraReaders, SuspectFilesMatchTheSuiteImage)
{
    REQUIRE_CORPUS();
    for (const CorpusEntry& e : CorpusFiles(kFolders)) {
        // Suspect files without a suite image are left to BrokenAndForeignFilesNeverCrash, where
        // they may either load or be refused.
        if (e.status != QLatin1String("suspect") || !QFile::exists(suiteReference(e)))
            continue;
        SCOPED_TRACE(e.path.toStdString());
        std::unique_ptr<TBitmap> ours;
        ASSERT_NO_THROW(ours = load(e.path));
        const PixelDifference d = CompareWithReference(*ours, QImage(suiteReference(e)), 1);
        EXPECT_TRUE(d.sizeMatches);
        EXPECT_EQ(d.differing, 0) << "largest difference " << d.maxDifference;
    }
}

// Without a reference decoder the header's own size is the check; the
// decodes were looked at by eye.
TEST(ExtraReaders, UndecodedFilesOpenWithTheHeaderSize)
{
    REQUIRE_CORPUS();
    int opened = 0;
    for (const CorpusEntry& e : CorpusFiles(kFolders)) {
        if (e.status != QLatin1String("good-undecoded") && e.status != QLatin1String("variant"))
            continue;
        SCOPED_TRACE(e.path.toStdString());
        // A header that gives no area must be refused, not opened as an empty picture. Such files
        // do not count towards the total at the end.
        if (e.headerSize == QLatin1String("0x0")) {
            EXPECT_THROW(load(e.path), Exception) << "an empty animation has no picture";
            continue;
        }
        std::unique_ptr<TBitmap> ours;
        ASSERT_NO_THROW(ours = load(e.path));
        EXPECT_EQ(sizeText(*ours), e.headerSize);
        ++opened;
    }
    EXPECT_GT(opened, 15);
}

// Every generated file of a format is expected to have that format's one size. Only the size is
// checked, not the pixels.
TEST(ExtraReaders, GeneratedFilesOpen)
{
    REQUIRE_CORPUS();
    struct Case {
        const char* format;
        const char* size;
    };
    for (const Case& c : {Case{"rpf", "512x512"}, Case{"pic", "6x5"}}) {
        const QStringList files = GeneratedFiles(QLatin1String(c.format));
        // An empty list would skip the inner loop and pass unnoticed.
        ASSERT_FALSE(files.isEmpty()) << c.format;
        for (const QString& path : files) {
            SCOPED_TRACE(path.toStdString());
            std::unique_ptr<TBitmap> ours;
            ASSERT_NO_THROW(ours = load(path));
            EXPECT_EQ(sizeText(*ours), QLatin1String(c.size));
        }
    }
}

// Foreign variants must be refused. Broken and suspect files may give a picture or an Exception,
// and the result is thrown away; any other kind of exception escapes the catch and fails the test.
TEST(ExtraReaders, BrokenAndForeignFilesNeverCrash)
{
    REQUIRE_CORPUS();
    for (const CorpusEntry& e : CorpusFiles(kFolders)) {
        SCOPED_TRACE(e.path.toStdString());
        if (e.status == QLatin1String("foreign-variant")) {
            EXPECT_THROW(load(e.path), Exception);
        } else if (e.status == QLatin1String("known-broken") || e.status == QLatin1String("suspect")) {
            try {
                load(e.path);
            } catch (const Exception&) {
            }
        }
    }
}

// Every prefix of a few small files is read without reading past its end:
// either a picture or an Exception. Larger files: every prefix of their
// first 4 KiB, then a sample of longer ones.
TEST(ExtraReaders, EveryTruncationIsRefusedOrRead)
{
    REQUIRE_CORPUS();
    struct Case {
        const char* path;
        int step; // beyond the first 4 KiB
    };
    const Case cases[] = {
        {"real/psd/devil__PSD_cmyk.psd", 1},
        {"real/psd/psdtools__colormodes_4x4_16bit_lab.psd", 1},
        {"real/psd/kimageformats__read_psd_testcard_graya8.psd", 97},
        {"real/psp/devil__PSP_PSP_RLE.psp", 1009},
        {"real/psp/devil__PSP_PSP_LZ77.psp", 1009},
        {"real/cel/animatorpro__Pristine-Pro_RED2.CEL", 1},
        {"real/cel/animatorpro__Pristine_V_UTILS_CRSHAIR.CEL", 1},
        {"generated/pic/copy_of_Animator1_ZOUT_cel.pic", 1},
        {"real/cut/devil__CUT_VENUS.CUT", 13},
        {"real/rla/oiio__rla_ginsu_rgba_nc16.rla", 499},
        {"real/pcd/pillow__hopper.pcd", 4099},
    };
    for (const Case& c : cases) {
        const QString path = CorpusDir() + QLatin1Char('/') + QLatin1String(c.path);
        const QByteArray bytes = readFile(path);
        ASSERT_FALSE(bytes.isEmpty()) << c.path;
        // The suffix is taken from the file name as it stands, so the lookup has to find
        // upper-case extensions such as CEL and CUT as well.
        const PictureFormat* format = FindPictureFormat(QFileInfo(path).suffix());
        ASSERT_TRUE(format);
        // Starts with the empty input and stops one byte short of the whole file at most. With a
        // step of 4099 the lengths after 4096 are 8195, 12294 and so on. The steps above 1 are
        // odd, so the cuts fall on even and odd offsets alike.
        for (qsizetype n = 0; n < bytes.size(); n += n < 4096 ? 1 : c.step) {
            // A copy of exactly n bytes, so that a read past its end is one.
            const QByteArray prefix(bytes.constData(), n);
            try {
                format->load(view(prefix), path);
            } catch (const Exception&) {
            }
        }
    }
}

TEST(ExtraReaders, ImpossibleSizesAreRefusedBeforeAllocating)
{
    // Each header claims 100000 x 100000 pixels, or the most its fields can
    // say, and nothing more follows.
    QByteArray psd = QByteArray::fromHex("38425053" "0001" "000000000000" "0003" "000186a0" "000186a0" "0008" "0003");
    // Three empty 4-byte section lengths and a 2-byte compression, the same layout photoshopFile
    // writes below. The file is thus well formed up to its pixels, which leaves the size as the
    // reason to refuse it.
    psd += QByteArray(14, '\0');
    // The text is 27 bytes long; five zeros fill it up to 32.
    QByteArray psp = QByteArray("Paint Shop Pro Image File\n\x1a") + QByteArray(5, '\0');
    // Little-endian: version 3.0, the block mark, block 0, and the two lengths of 0x26, or 38
    // bytes. Those 38 are the width and height, each a0860100 for 100000, and the 30 zeros added
    // next.
    psp += QByteArray::fromHex("03000000" "7e424b00" "0000" "26000000" "26000000" "a0860100" "a0860100");
    psp += QByteArray(30, '\0');
    QByteArray rla(740, '\0');
    // Two pairs of signed big-endian bounds, each running from -32768 to 32767. Both ends count,
    // so a side is 32767 + 32768 + 1 = 65536 pixels, one more than an unsigned 16-bit field could
    // hold.
    rla.replace(8, 8, QByteArray::fromHex("8000" "7fff" "8000" "7fff"));
    rla[21] = 3;
    rla[659] = 8;
    const QByteArray cel = QByteArray::fromHex("1991" "ffff" "ffff" "00000000" "08" "00" "00000000") + QByteArray(16, '\0');
    // Width and height are 16-bit fields here, so ffff is the largest side that can be claimed:
    // 65535.
    const QByteArray cut = QByteArray::fromHex("ffff" "ffff" "0000");
    const struct {
        const char* extension;
        QByteArray header;
        const char* size;
    } cases[] = {
        {"psd", psd, "100000 x 100000"}, {"psp", psp, "100000 x 100000"}, {"rla", rla, "65536 x 65536"},
        {"cel", cel, "65535 x 65535"},   {"cut", cut, "65535 x 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        try {
            FindPictureFormat(QLatin1String(c.extension))->load(view(c.header), QString());
            ADD_FAILURE() << "a picture was made";
        } catch (const Exception& e) {
            // The exact message shows that the size itself was refused. A reader that went on to
            // the pixels first would fail for lack of data and say something else.
            EXPECT_EQ(e.message().toStdString(), "Picture too large (" + std::string(c.size) + ")");
        }
    }
}

// A Dr. Halo picture takes its colours from the .pal file beside it, whatever
// the case of its extension, and shows grey levels without one.
TEST(ExtraReaders, DrHaloPaletteFileBesideThePicture)
{
    // The directory and both files in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 2 x 1 pixels: a run of two index-1 pixels.
    const QByteArray cut = QByteArray::fromHex("02000100000003008201" "00");
    QByteArray pal = QByteArray::fromHex("4148" "0a00" "0000" "0a00" "0000" "0000" "0100" "ff00" "ff00" "ff00");
    // The eight letters and twelve zeros make a 20-byte field, which brings the header to 40 bytes
    // before the colours. Each colour is three 16-bit little-endian values: red, green, blue.
    pal += QByteArray("Dr. Halo") + QByteArray(12, '\0');
    pal += QByteArray::fromHex("000000000000" "ff007f000000"); // black, then (255, 127, 0)
    const QString picture = dir.filePath(QStringLiteral("Pic.CUT"));
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cut);
    // Closing writes out the buffered bytes. The loader opens the file by its path and could
    // otherwise find it empty; the same holds for the palette below.
    f.close();

    // This load must come before the palette file is written, since it checks the picture on its
    // own. Index 1 then shows as grey level 1.
    std::unique_ptr<TBitmap> grey = load(picture);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(grey->PixelColor(1, 0), 0x010101);

    // The same base name as Pic.CUT with an extension in neither plain upper nor plain lower case,
    // so on a case-sensitive file system a lookup of just "pal" or "PAL" would miss it.
    QFile p(dir.filePath(QStringLiteral("Pic.Pal")));
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(pal);
    p.close();
    std::unique_ptr<TBitmap> coloured = load(picture);
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->PixelColor(0, 0), 0x007FFF); // 0x00BBGGRR
    // Both pixels use index 1, so entry 0 of the palette can be checked only by reading the
    // palette directly.
    EXPECT_EQ(ReadDrHaloPalette(view(pal)).at(0), qRgb(0, 0, 0));
}

namespace {

// Appends the low bytes of v, highest first: 258 in two bytes gives 01 02. Bits above the
// requested width are dropped without notice.
void putBe(QByteArray& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// As putBe, but lowest byte first: 1 << 24 in four bytes gives 00 00 00 01.
void putLe(QByteArray& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// qCompress puts a 4-byte length of its own before the zlib data. The picture formats hold the
// bare stream, so those bytes are cut off.
QByteArray zlibStream(const QByteArray& raw) { return qCompress(raw).mid(4); }

// A Photoshop file of 2 x 1 RGB pixels with empty mode data, resources and
// layers, then the given image data section.
QByteArray photoshopFile(int version, int depth, int compression, const QByteArray& pixels)
{
    QByteArray f("8BPS");
    putBe(f, uint64_t(version), 2);
    f.append(6, '\0');
    putBe(f, 3, 2);
    // The height (1) is stored before the width (2).
    putBe(f, 1, 4);
    putBe(f, 2, 4);
    putBe(f, uint64_t(depth), 2);
    putBe(f, 3, 2);
    putBe(f, 0, 4);
    putBe(f, 0, 4);
    // The length of the layer section is the one field here that grows with the version: 8 bytes
    // in a large document (version 2), 4 otherwise. A wrong width would shift the compression and
    // everything after it.
    putBe(f, 0, version == 2 ? 8 : 4);
    putBe(f, uint64_t(compression), 2);
    return f + pixels;
}

} // namespace

// The compressions and the large-document variant the corpus does not
// hold, on two pixels: (10, 20, 30) and (200, 100, 50).
TEST(ExtraReaders, PhotoshopCompressionsAndLargeDocuments)
{
    // The image data is planar: both reds (0a c8), then both greens (14 64), then both blues (1e
    // 32).
    const QByteArray planes = QByteArray::fromHex("0ac8" "1464" "1e32");
    QByteArray counts;
    // One packed length for each row of each channel, three in all since the picture has one row.
    // They take 4 bytes each because this data goes into a version 2 file.
    for (int c = 0; c < 3; ++c)
        putBe(counts, 3, 4);
    // In PackBits a leading 01 means that the next two bytes are copied as they are. Each row is
    // thus 3 bytes long, as the counts say.
    const QByteArray rle = counts + QByteArray::fromHex("010ac8" "011464" "011e32");
    // Each row holds its first sample and then the difference to the next: 0a be is 10 and 190,
    // and 10 + 190 = 200.
    const QByteArray deltas8 = QByteArray::fromHex("0abe" "1450" "1e14");
    // 16-bit samples 257 times the 8-bit ones, as differences from the left.
    QByteArray deltas16;
    // Multiplying by 257 repeats the byte, so 10 becomes 0x0A0A and reduces to exactly 10 again.
    // The red row is stored as 0x0A0A and (200 - 10) * 257 = 0xBEBE. The mask keeps a difference
    // within 16 bits, where the sums wrap round.
    for (const auto& [a, b] : {std::pair{10, 200}, std::pair{20, 100}, std::pair{30, 50}}) {
        putBe(deltas16, uint64_t(a * 257), 2);
        putBe(deltas16, uint64_t(((b - a) * 257) & 0xFFFF), 2);
    }
    const std::pair<const char*, QByteArray> cases[] = {
        {"raw", photoshopFile(1, 8, 0, planes)},
        {"large document, run-length", photoshopFile(2, 8, 1, rle)},
        {"zip", photoshopFile(1, 8, 2, zlibStream(planes))},
        {"zip with prediction", photoshopFile(1, 8, 3, zlibStream(deltas8))},
        {"16-bit zip with prediction", photoshopFile(1, 16, 3, zlibStream(deltas16))},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        std::unique_ptr<TGraphic> g;
        try {
            g = LoadPhotoshop(view(file), QStringLiteral("x.psd"));
        } catch (const Exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        auto* b = dynamic_cast<TBitmap*>(g.get());
        ASSERT_TRUE(b);
        // Holds for the 16-bit file as well: its samples come out as 8 bits each. The colours are
        // 0x00BBGGRR, so (10, 20, 30) reads 0x1E140A.
        EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(b->PixelColor(0, 0), 0x1E140A);
        EXPECT_EQ(b->PixelColor(1, 0), 0x3264C8);
    }
}

namespace {

// Wraps data in a block: mark, id, length, then the info and whatever follows it, which may be
// further blocks. Version 3 also states the length of the info by itself, before the total; later
// versions leave that to the chunk at the start of the info.
QByteArray pspBlock(int major, int id, const QByteArray& info, const QByteArray& rest = QByteArray())
{
    // The explicit length keeps the mark's closing zero byte; without it the array would end at
    // the K.
    QByteArray b("~BK\0", 4);
    putLe(b, uint64_t(id), 2);
    if (major == 3)
        putLe(b, uint64_t(info.size()), 4);
    putLe(b, uint64_t(info.size() + rest.size()), 4);
    return b + info + rest;
}

// Later versions lead each block with a chunk that counts its own length.
QByteArray chunk(const QByteArray& fields)
{
    // The count includes its own four bytes, so 4 bytes of fields are led by 08 00 00 00.
    QByteArray c;
    putLe(c, uint64_t(fields.size() + 4), 4);
    return c + fields;
}

// Builds the signature, the version, block 0 with the attributes of a 2 x 1 picture, and then the
// given blocks. For version 3 the attributes come to 38 bytes, the 0x26 spelled out in the size
// test above; later versions have four more and the chunk length in front.
QByteArray pspFile(int major, int compression, const QByteArray& blocks)
{
    QByteArray f = QByteArray("Paint Shop Pro Image File\n\x1a") + QByteArray(5, '\0');
    putLe(f, uint64_t(major), 2);
    putLe(f, 0, 2);
    QByteArray attributes;
    putLe(attributes, 2, 4); // width
    putLe(attributes, 1, 4); // height
    attributes.append(9, '\0');
    putLe(attributes, uint64_t(compression), 2);
    putLe(attributes, 24, 2);
    putLe(attributes, 1, 2);
    putLe(attributes, 1 << 24, 4);
    attributes.append('\0');
    putLe(attributes, 6, 4);
    putLe(attributes, 0, 4);
    putLe(attributes, 1, 2);
    if (major > 3)
        putLe(attributes, 0, 4);
    return f + pspBlock(major, 0, major == 3 ? attributes : chunk(attributes)) + blocks;
}

// A channel block: its info gives the length of the stored data, the bitmap type and the channel
// type, and the data follows outside the info. The data must already be compressed in the way the
// file's attributes say.
QByteArray pspChannel(int major, int bitmapType, int channelType, const QByteArray& data)
{
    QByteArray info;
    putLe(info, uint64_t(data.size()), 4);
    putLe(info, 0, 4);
    putLe(info, uint64_t(bitmapType), 2);
    putLe(info, uint64_t(channelType), 2);
    return pspBlock(major, 5, major == 3 ? info : chunk(info), data);
}

// A version-3 layer: the whole 2 x 1 canvas, of which only the saved
// rectangle from x0 to x1 is stored.
QByteArray pspLayer(int x0, int x1, const QByteArray& channels, int channelCount)
{
    QByteArray info(256, '\0');
    info.append('\0');
    // The layer's rectangle (0, 0)-(2, 1) and then the saved one. Right and bottom are exclusive,
    // so x0 = 1 and x1 = 2 store the right pixel alone.
    for (int v : {0, 0, 2, 1, x0, 0, x1, 1})
        putLe(info, uint64_t(uint32_t(v)), 4);
    info.append(char(255)); // opacity
    info.append('\0');
    info.append('\1'); // visible
    info.append(2, '\0');
    info.append(32 + 3 + 2 + 40, '\0');
    putLe(info, 1, 2);
    // Has to match the number of channel blocks passed in, since nothing here counts them.
    putLe(info, uint64_t(channelCount), 2);
    return pspBlock(3, 4, info, channels);
}

} // namespace

// Layers merged with the normal blend, and the composite picture of later
// versions read in place of the layers.
TEST(ExtraReaders, PaintShopProLayersAndComposite)
{
    // A red background and, over its right pixel, blue at half transparency.
    const QByteArray background = pspLayer(0, 2,
                                           pspChannel(3, 0, 1, QByteArray::fromHex("ffff")) +
                                               pspChannel(3, 0, 2, QByteArray::fromHex("0000")) +
                                               pspChannel(3, 0, 3, QByteArray::fromHex("0000")),
                                           3);
    // One byte for each channel, as only one pixel is saved. The fourth channel, of bitmap type 1,
    // is the transparency: 0x80 is 128 of 255, so the red below falls to about 127 and the blue
    // rises to about 128, giving 0x80007F.
    const QByteArray overlay = pspLayer(1, 2,
                                        pspChannel(3, 0, 1, QByteArray::fromHex("00")) +
                                            pspChannel(3, 0, 2, QByteArray::fromHex("00")) +
                                            pspChannel(3, 0, 3, QByteArray::fromHex("ff")) +
                                            pspChannel(3, 1, 0, QByteArray::fromHex("80")),
                                        4);
    // The background goes first, since the overlay is expected to be blended over it.
    const QByteArray layered = pspFile(3, 0, pspBlock(3, 3, QByteArray(), background + overlay));

    // Version 5: a composite bank with the full composite, zlib-compressed.
    QByteArray attributes;
    for (int v : {2, 1})
        putLe(attributes, uint64_t(v), 4);
    putLe(attributes, 24, 2);
    putLe(attributes, 2, 2);
    putLe(attributes, 1, 2);
    putLe(attributes, 1 << 24, 4);
    putLe(attributes, 0, 2); // the full composite, not a thumbnail
    QByteArray counts;
    putLe(counts, 1, 2);
    putLe(counts, 3, 2);
    QByteArray image;
    // Channels 1 to 3 hold 01 04, 02 05 and 03 06, one value for each pixel. The left pixel is
    // therefore (1, 2, 3) and the right one (4, 5, 6), or 0x030201 and 0x060504.
    for (int c = 1; c <= 3; ++c)
        image += pspChannel(5, 8, c, zlibStream(QByteArray::fromHex(c == 1 ? "0104" : c == 2 ? "0205" : "0306")));
    QByteArray bankCount;
    putLe(bankCount, 1, 4);
    // The attributes block comes before the image it describes, both inside the bank and after the
    // bank's own chunk. The file holds no layers at all, so its colours can come only from this
    // composite.
    const QByteArray bank = pspBlock(5, 16, chunk(bankCount),
                                     pspBlock(5, 17, chunk(attributes)) + pspBlock(5, 9, chunk(counts), image));
    const QByteArray composite = pspFile(5, 2, bank);

    struct Case {
        const char* name;
        QByteArray file;
        TColor left;
        TColor right;
    };
    for (const Case& c : {Case{"merged layers", layered, 0x0000FF, 0x80007F}, Case{"composite", composite, 0x030201, 0x060504}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TGraphic> g;
        try {
            g = FindPictureFormat(QStringLiteral("psp"))->load(view(c.file), QString());
        } catch (const Exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        auto* b = dynamic_cast<TBitmap*>(g.get());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(b->PixelColor(0, 0), c.left);
        const TColor right = b->PixelColor(1, 0);
        // Red, green and blue are compared one by one, because the half-transparent blend may
        // round either way. The left pixel has nothing blended over it and must match exactly.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR((right >> shift) & 0xFF, (c.right >> shift) & 0xFF, 1) << shift;
    }
}

// The image pack records how the picture must be turned to stand upright.
TEST(ExtraReaders, PhotoCdIsTurnedUpright)
{
    REQUIRE_CORPUS();
    const QByteArray original = readFile(CorpusDir() + QStringLiteral("/real/pcd/pillow__hopper.pcd"));
    ASSERT_FALSE(original.isEmpty());
    const PictureFormat* pcd = FindPictureFormat(QStringLiteral("pcd"));
    // The unchanged file is the baseline of 768 x 512 pixels that each turned copy is compared
    // with.
    const std::unique_ptr<TGraphic> g = pcd->load(view(original), QString());
    const auto& upright = dynamic_cast<const TBitmap&>(*g);
    struct Case {
        int orientation;
        int width;
        // Where the upright picture's top-left pixel lands.
        int x;
        int y;
    };
    // Orientations 1 and 3 are quarter turns, which swap the sides to 512 x 768, and 2 is a half
    // turn. Under 1 the top-left pixel lands at the bottom left, (0, 767); under 3 at the top
    // right, (511, 0).
    for (const Case& c : {Case{1, 512, 0, 767}, Case{2, 768, 767, 511}, Case{3, 512, 511, 0}}) {
        SCOPED_TRACE(c.orientation);
        QByteArray turnedFile = original;
        // Writing to the copy leaves the original bytes alone, so every case starts from the
        // unpatched file.
        turnedFile[0x0E02] = char(c.orientation);
        const std::unique_ptr<TGraphic> t = pcd->load(view(turnedFile), QString());
        const auto& turned = dynamic_cast<const TBitmap&>(*t);
        EXPECT_EQ(turned.Width(), c.width);
        EXPECT_EQ(turned.Width() * turned.Height(), 768 * 512);
        EXPECT_EQ(turned.PixelColor(c.x, c.y), upright.PixelColor(0, 0));
        // The opposite corner must land opposite: under orientation 1 the pixel at (767, 511) is
        // looked for at (511 - 0, 767 - 767) = (511, 0).
        EXPECT_EQ(turned.PixelColor(turned.Width() - 1 - c.x, turned.Height() - 1 - c.y), upright.PixelColor(767, 511));
    }
}
