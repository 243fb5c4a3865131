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
#include "platform/PictureFormats.h"
#include "platform/codecs/DrHaloReader.h"
#include "platform/codecs/PhotoshopReader.h"

namespace {

const QStringList kFolders = {"psd", "pdd", "psp", "cel", "pic", "pcd", "cut", "rla", "rpf"};

// How a known-good file is checked when the plain reference will not do.
enum class Check {
    reference,          // the reference, pixel for pixel (within the tolerance)
    suite,              // the expected image the source suite ships
    invertedReference,  // the reference with black and white swapped
    opaqueReference,    // the reference's colours, its alpha dropped
    sizeOnly,           // no trustworthy reference
};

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
    {"psdtools__gray0.psd", Check::opaqueReference, 1, "the reference keeps Photoshop's white-matted colours as straight ones"},
    {"testcard_graya8.psd", Check::suite, 0, "the reference keeps Photoshop's white matte; the suite's image takes it out"},
    {"testcard_graya16.psd", Check::suite, 1, "the reference keeps Photoshop's white matte; the suite's image takes it out"},
    {"read_psd_53alphas.psd", Check::suite, 0, "the reference drops the merged transparency of this 57-channel file"},
    {"PSD_rgb8alpha.psd", Check::sizeOnly, 0, "the reference reads the row counts of one channel of two: its rows are shifted"},
    {"read_psd_mch2-8bits.psd", Check::suite, 0, "the reference reads the row counts of one channel of two: its rows are shifted"},
    {"read_psd_mch-16bits.psd", Check::suite, 1, "the reference shows four ink channels as RGB; the suite shows the inks"},
    {"read_psd_cmyka-8bits.psd", Check::suite, 0, "the reference misreads the five-channel CMYK; the suite's image agrees with ours"},
    {"read_psd_laba_8bit.psd", Check::suite, 16, "the reference has no Lab conversion; Lab to sRGB differs a little between readers"},
    {"read_psd_laba_16bit.psd", Check::suite, 16, "the reference has no Lab conversion; Lab to sRGB differs a little between readers"},
    {"colormodes_4x4_16bit_lab.psd", Check::reference, 3, "Lab to sRGB differs a little between readers"},
    {"gimp-32x32-packbits-overflow.psd", Check::sizeOnly, 0, "runs pass the row end: we cut each row, the reference lets them spill over"},
    {"pillow__hopper.pcd", Check::reference, 3, "PhotoYCC tables differ by a level or so between readers"},
};

const Expectation* expectationFor(const QString& path)
{
    for (const Expectation& e : kDiffering)
        if (path.endsWith(QLatin1String(e.file)))
            return &e;
    return nullptr;
}

std::unique_ptr<TBitmap> load(const QString& path)
{
    std::unique_ptr<TGraphic> g = LoadGraphicFromFile(path);
    auto* bitmap = dynamic_cast<TBitmap*>(g.get());
    if (!bitmap)
        return nullptr;
    g.release();
    return std::unique_ptr<TBitmap>(bitmap);
}

QString suiteReference(const CorpusEntry& e)
{
    return CorpusDir() + QStringLiteral("/ref/%1/%2.suite.png").arg(e.format, QFileInfo(e.path).fileName());
}

QString sizeText(const TBitmap& b) { return QStringLiteral("%1x%2").arg(b.Width()).arg(b.Height()); }

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ByteView view(const QByteArray& bytes)
{
    return ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

} // namespace

TEST(ExtraReaders, KnownGoodFilesMatchTheirReferences)
{
    if (!CorpusAvailable())
        GTEST_SKIP() << "corpus not available";
    int compared = 0;
    for (const CorpusEntry& e : CorpusFiles(kFolders)) {
        if (e.status != QLatin1String("known-good") && e.status != QLatin1String("edge-case"))
            continue;
        SCOPED_TRACE(e.path.toStdString());
        const Expectation* x = expectationFor(e.path);
        const Check check = x ? x->check : Check::reference;
        const bool wide = e.description.contains(QLatin1String("16-bit")) || e.description.contains(QLatin1String("32-bit"));
        const int tolerance = x ? x->tolerance : (wide ? 1 : 0);
        std::unique_ptr<TBitmap> ours;
        try {
            ours = load(e.path);
        } catch (const Exception& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        ASSERT_TRUE(ours);
        QImage reference(check == Check::suite ? suiteReference(e) : e.refPng);
        ASSERT_FALSE(reference.isNull());
        if (check == Check::invertedReference)
            reference.invertPixels();
        if (check == Check::opaqueReference) {
            reference = reference.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < reference.height(); ++y) {
                auto* p = reinterpret_cast<QRgb*>(reference.scanLine(y));
                for (int i = 0; i < reference.width(); ++i)
                    p[i] |= 0xFF000000u;
            }
        }
        const PixelDifference d = CompareWithReference(*ours, reference, tolerance);
        EXPECT_TRUE(d.sizeMatches) << sizeText(*ours).toStdString();
        if (check != Check::sizeOnly) {
            EXPECT_EQ(d.differing, 0) << "largest difference " << d.maxDifference;
        }
        ++compared;
    }
    EXPECT_GT(compared, 60);
}

// Suites sometimes ship an expected image for files no reference decoder
// reads; where one exists it must agree too.
TEST(ExtraReaders, SuspectFilesMatchTheSuiteImage)
{
    if (!CorpusAvailable())
        GTEST_SKIP() << "corpus not available";
    for (const CorpusEntry& e : CorpusFiles(kFolders)) {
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
    if (!CorpusAvailable())
        GTEST_SKIP() << "corpus not available";
    int opened = 0;
    for (const CorpusEntry& e : CorpusFiles(kFolders)) {
        if (e.status != QLatin1String("good-undecoded") && e.status != QLatin1String("variant"))
            continue;
        SCOPED_TRACE(e.path.toStdString());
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

TEST(ExtraReaders, GeneratedFilesOpen)
{
    if (!CorpusAvailable())
        GTEST_SKIP() << "corpus not available";
    struct Case {
        const char* format;
        const char* size;
    };
    for (const Case& c : {Case{"rpf", "512x512"}, Case{"pic", "6x5"}}) {
        const QStringList files = GeneratedFiles(QLatin1String(c.format));
        ASSERT_FALSE(files.isEmpty()) << c.format;
        for (const QString& path : files) {
            SCOPED_TRACE(path.toStdString());
            std::unique_ptr<TBitmap> ours;
            ASSERT_NO_THROW(ours = load(path));
            EXPECT_EQ(sizeText(*ours), QLatin1String(c.size));
        }
    }
}

TEST(ExtraReaders, BrokenAndForeignFilesNeverCrash)
{
    if (!CorpusAvailable())
        GTEST_SKIP() << "corpus not available";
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

// Every prefix of a few files is read without reading past its end: either
// a picture or an Exception.
TEST(ExtraReaders, EveryTruncationIsRefusedOrRead)
{
    if (!CorpusAvailable())
        GTEST_SKIP() << "corpus not available";
    struct Case {
        const char* path;
        int step;
    };
    const Case cases[] = {
        {"real/psd/devil__PSD_rgb24.psd", 7},
        {"real/psd/devil__PSD_cmyk.psd", 5},
        {"real/psd/psdtools__colormodes_4x4_16bit_lab.psd", 3},
        {"real/psp/devil__PSP_PSP_RLE.psp", 61},
        {"real/psp/devil__PSP_PSP_LZ77.psp", 41},
        {"real/cel/animatorpro__Pristine-Pro_RED2.CEL", 1},
        {"generated/pic/copy_of_Animator1_ZOUT_cel.pic", 1},
        {"real/cut/devil__CUT_VENUS.CUT", 3},
        {"real/rla/oiio__rla_ginsu_rgba_nc8.rla", 37},
        {"real/pcd/pillow__hopper.pcd", 4099},
    };
    for (const Case& c : cases) {
        const QString path = CorpusDir() + QLatin1Char('/') + QLatin1String(c.path);
        const QByteArray bytes = readFile(path);
        ASSERT_FALSE(bytes.isEmpty()) << c.path;
        const PictureFormat* format = FindPictureFormat(QFileInfo(path).suffix());
        ASSERT_TRUE(format);
        for (qsizetype n = 0; n < bytes.size(); n += c.step) {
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
    psd += QByteArray(14, '\0');
    QByteArray psp = QByteArray("Paint Shop Pro Image File\n\x1a") + QByteArray(5, '\0');
    psp += QByteArray::fromHex("03000000" "7e424b00" "0000" "26000000" "26000000" "a0860100" "a0860100");
    psp += QByteArray(30, '\0');
    QByteArray rla(740, '\0');
    rla.replace(8, 8, QByteArray::fromHex("8000" "7fff" "8000" "7fff"));
    rla[21] = 3;
    rla[659] = 8;
    const QByteArray cel = QByteArray::fromHex("1991" "ffff" "ffff" "00000000" "08" "00" "00000000") + QByteArray(16, '\0');
    const QByteArray cut = QByteArray::fromHex("ffff" "ffff" "0000");
    const std::pair<const char*, QByteArray> cases[] = {
        {"psd", psd}, {"psp", psp}, {"rla", rla}, {"cel", cel}, {"cut", cut},
    };
    for (const auto& [extension, header] : cases) {
        SCOPED_TRACE(extension);
        try {
            FindPictureFormat(QLatin1String(extension))->load(view(header), QString());
            ADD_FAILURE() << "a picture was made";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("Picture too large"))) << e.what();
        }
    }
}

// A Dr. Halo picture takes its colours from the .pal file beside it, whatever
// the case of its extension, and shows grey levels without one.
TEST(ExtraReaders, DrHaloPaletteFileBesideThePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 2 x 1 pixels: a run of two index-1 pixels.
    const QByteArray cut = QByteArray::fromHex("02000100000003008201" "00");
    QByteArray pal = QByteArray::fromHex("4148" "0a00" "0000" "0a00" "0000" "0000" "0100" "ff00" "ff00" "ff00");
    pal += QByteArray("Dr. Halo") + QByteArray(12, '\0');
    pal += QByteArray::fromHex("000000000000" "ff007f000000"); // black, then (255, 127, 0)
    const QString picture = dir.filePath(QStringLiteral("Pic.CUT"));
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cut);
    f.close();

    std::unique_ptr<TBitmap> grey = load(picture);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(grey->PixelColor(1, 0), 0x010101);

    QFile p(dir.filePath(QStringLiteral("Pic.Pal")));
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(pal);
    p.close();
    std::unique_ptr<TBitmap> coloured = load(picture);
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->PixelColor(0, 0), 0x007FFF); // 0x00BBGGRR
    EXPECT_EQ(ReadDrHaloPalette(view(pal)).at(0), qRgb(0, 0, 0));
}
