// SPDX-License-Identifier: MIT
// The TGA, PCX, SGI, PNM, TIFF (and fax) and EPS readers: every corpus file
// of their extensions against its reference decode, files written by
// ImageMagick at test time, refused sizes, and damaged copies.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QtEndian>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <random>

#include "CorpusSupport.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/read/EpsReader.h"
#include "platform/codecs/read/PcxReader.h"
#include "platform/codecs/read/PnmReader.h"
#include "platform/codecs/read/SgiReader.h"
#include "platform/codecs/read/TgaReader.h"
#include "platform/codecs/read/TiffReader.h"

namespace {

// ---------------------------------------------------------------------------
// What each corpus file is expected to do beyond what its status says.

enum class Expect { Match, LoadOnly, Refuse, LoadOrRefuse };

// An entry replaces what the corpus status would have decided, so an omitted field matters:
// `expect` left out means Match, even for a file whose status alone would allow a refusal. Such an
// entry then needs a reference picture, either its own or the one the corpus names.
struct Special {
    const char* name; // file name in real/<ext>/
    // Replaces the expectation drawn from the status outright; it is not merged with it.
    Expect expect = Expect::Match;
    // Combined with sourceTolerance() by taking the larger of the two, so an entry can loosen the
    // comparison but not tighten it.
    int tolerance = 0;
    const char* reference = nullptr; // another reference, relative to the corpus
    // The flips are applied to the reference, not to the loaded picture, so they describe what is
    // wrong with the reference's orientation.
    bool flipX = false, flipY = false; // the reference is mirrored
    bool opaque = false;               // the reference's alpha is not alpha here
    const char* reason = "";
};

// Files that legitimately differ from their reference, and why. CMYK
// references are approximations (a plain ink product, no colour
// management); this reader shows CMYK without a profile through the press
// profile instead.
constexpr char kPress[] = "CMYK without a profile: shown through the press profile, the reference takes plain complements";
// Entries are found by bare file name, without the folder, so one entry applies to that name in
// whichever folder it turns up.
const Special kSpecials[] = {
    {.name = "devil__TGA_rgb15.tga", .flipY = true, .reason = "the reference decoder ignores the bottom-left origin"},
    {.name = "devil__TGA_rgb15rle.tga", .flipY = true, .reason = "the reference decoder ignores the bottom-left origin"},
    {.name = "imagers__images_tga_testsuite_bottom_left.tga", .flipY = true,
     .reason = "the reference keeps the stored row order"},
    {.name = "imagers__images_tga_testsuite_bottom_right.tga", .flipX = true, .flipY = true,
     .reason = "the reference keeps the stored row and column order"},
    {.name = "imagers__images_tga_testsuite_top_right.tga", .flipX = true,
     .reason = "the reference keeps the stored column order"},
    {.name = "devil__TGA_rgb32.tga", .opaque = true, .reason = "no alpha bits: the fourth byte is not alpha"},
    {.name = "pillow__rgb32rle_bottom_right.tga", .opaque = true, .reason = "no alpha bits: the fourth byte is not alpha"},
    {.name = "twelvemonkeys__tga_FLAG_B32.TGA", .opaque = true, .reason = "no alpha bits: the fourth byte is not alpha"},
    {.name = "twelvemonkeys__tga_FLAG_T32.TGA", .opaque = true, .reason = "no alpha bits: the fourth byte is not alpha"},
    {.name = "twelvemonkeys__tga_XING_B32.TGA", .opaque = true, .reason = "no alpha bits: the fourth byte is not alpha"},
    {.name = "twelvemonkeys__tga_XING_T32.TGA", .opaque = true, .reason = "no alpha bits: the fourth byte is not alpha"},
    {.name = "oiio__targa_UTC32.TGA", .opaque = true,
     .reason = "its extension area says the fourth byte is not alpha (and it is zero throughout)"},
    {.name = "gdkpixbuf__test-images_reftests_rle-too-many-pixels-2.tga",
     .reference = "ref/tga/gdkpixbuf__test-images_reftests_rle-too-many-pixels-2.tga.suite.png",
     .reason = "the reference decoder gave up on the overlong run; the suite's own image is used"},
    {.name = "imagers__images_tga_testsuite_b5-cmap.tga", .expect = Expect::LoadOnly,
     .reason = "the reference decoder reads the 15-bit colour map as grey levels"},
    {.name = "imagers__images_tiff_testsuite_ycbcr_lzw_broken.tif", .tolerance = 1,
     .reason = "YCbCr converted by libtiff, rounding differently (its n/0 coefficients are replaced)"},
    {.name = "devil__TIF_lab.tif", .expect = Expect::LoadOnly, .reason = "CIE L*a*b*: libtiff's conversion to RGB"},
    {.name = "pillow__lab.tif", .expect = Expect::LoadOnly, .reason = "CIE L*a*b*: libtiff's conversion to RGB"},
    {.name = "pillow__lab-green.tif", .expect = Expect::LoadOnly, .reason = "CIE L*a*b*: libtiff's conversion to RGB"},
    {.name = "pillow__lab-red.tif", .expect = Expect::LoadOnly, .reason = "CIE L*a*b*: libtiff's conversion to RGB"},
    {.name = "oiio__libtiffpic_off_l16.tif", .expect = Expect::LoadOnly,
     .reason = "LogL: libtiff's tone mapping differs from the reference's"},
    {.name = "oiio__libtiffpic_dscf0013.tif", .expect = Expect::LoadOnly,
     .reason = "the reference decoder misreads subsampled YCbCr"},
    {.name = "twelvemonkeys__tiff_planar-yuv444-jpeg-uncompressed.tif", .expect = Expect::LoadOnly,
     .reason = "the reference shows the raw Y, Cb and Cr planes as red, green and blue"},
    {.name = "libtiff__minisblack-2c-8b-alpha.tiff", .expect = Expect::LoadOnly,
     .reason = "the reference decoder shows the separate alpha plane as green"},
    {.name = "oiio__libtiffpic_depth_flower-minisblack-24.tif", .expect = Expect::LoadOnly,
     .reason = "the reference decoder misreads 24-bit samples"},
    {.name = "oiio__libtiffpic_depth_flower-rgb-contig-24.tif",
     .reference = "ref/tif/oiio__libtiffpic_depth_flower-rgb-planar-08.tif.png",
     .reason = "the reference decoder misreads 24-bit samples; the 8-bit copy's reference is used"},
    {.name = "oiio__libtiffpic_depth_flower-rgb-planar-24.tif",
     .reference = "ref/tif/oiio__libtiffpic_depth_flower-rgb-planar-08.tif.png",
     .reason = "the reference decoder misreads 24-bit samples; the 8-bit copy's reference is used"},
    {.name = "oiio__libtiffpic_depth_flower-separated-contig-16.tif", .expect = Expect::LoadOnly, .reason = kPress},
    {.name = "oiio__libtiffpic_depth_flower-separated-planar-16.tif", .expect = Expect::LoadOnly, .reason = kPress},
    {.name = "oiio__libtiffpic_depth_flower-separated-contig-08.tif", .expect = Expect::LoadOnly, .reason = kPress},
    {.name = "oiio__libtiffpic_depth_flower-separated-planar-08.tif", .expect = Expect::LoadOnly, .reason = kPress},
    {.name = "imagers__images_tiff_testsuite_cmyk_u8_trunc_case.tif", .expect = Expect::LoadOnly, .reason = kPress},
    {.name = "pillow__tiff_strip_cmyk_16l_jpeg.tif", .expect = Expect::LoadOnly, .reason = kPress},
    {.name = "pillow__tiff_strip_cmyk_jpeg.tif", .expect = Expect::LoadOnly, .reason = kPress},
    {.name = "pillow__tiff_tiled_cmyk_jpeg.tif", .expect = Expect::LoadOnly, .reason = kPress},
    {.name = "twelvemonkeys__tiff_cmyk_jpeg_no_profile.tif", .expect = Expect::LoadOnly, .reason = kPress},
    {.name = "pillow__12bit.cropped.tif", .tolerance = 2, .reason = "12-bit samples widened differently"},
    {.name = "pillow__tiff_wrong_bits_per_sample_3.tiff", .opaque = true,
     .reason = "a fourth sample without an ExtraSamples tag is not alpha"},
    {.name = "libtiff__testfax3_bug54_1dnoEOL.tif", .expect = Expect::Refuse,
     .reason = "libtiff cannot decode this 1-D fax without EOL codes; the reference is a blank page"},
    {.name = "pillow__courB08.pbm",
     .reason = "a PNG file under a .pbm name: opened by its signature, as the reference was"},
};

// The comparison is case-sensitive, so "UTC32.TGA" and "UTC32.tga" are different names. The result
// points into the static table and needs no release; null means that the status alone decides.
const Special* findSpecial(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    for (const Special& s : kSpecials)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

// Sources with more than 8 bits per sample are compared within 1 of their
// 8-bit reduction (high byte here, rounding in the reference's conversion);
// 5-bit channels widen by bit replication here and by v * 255 / 31 there.
int sourceTolerance(const CorpusEntry& e)
{
    // Captures the first number of a run joined by slashes: "16/16/16-bit" yields 16 and so a
    // tolerance of 1, while "8/8/8 bit" yields 8 and the search goes on to the next match. Later
    // numbers of the same run are not looked at.
    static const QRegularExpression deep(QStringLiteral("(\\d+)(?:/\\d+)*[ -]bit"));
    for (auto it = deep.globalMatch(e.description); it.hasNext();)
        if (it.next().captured(1).toInt() > 8)
            return 1;
    if (e.description.contains(QLatin1String("2 byte(s)/channel")))
        return 1;
    // Level 4 shows the gap for 5-bit channels: replication gives (4 << 3) | (4 >> 2) = 33, while
    // 4 * 255 / 31 is 32.9, or 32 when cut off. Grey files are left out because their 16 bits are
    // a grey byte and an alpha byte, which need no widening.
    if (e.format == QLatin1String("tga") && !e.description.contains(QLatin1String("grey")) &&
        (e.description.contains(QLatin1String("15 bpp")) || e.description.contains(QLatin1String("16 bpp"))))
        return 1;
    return 0;
}

std::unique_ptr<TGraphic> loadFile(const QString& path) { return LoadGraphicFromFile(path); }

// Loads a file and compares it with a reference image; reports differences.
void expectMatches(const QString& path, const QString& refPng, int tolerance, const Special* special = nullptr)
{
    // Declared outside the try block because `bitmap` below points into it and is used until the
    // end of the function.
    std::unique_ptr<TGraphic> g;
    try {
        g = loadFile(path);
    } catch (const Exception& e) {
        // A refusal is recorded together with the reader's own message, and the return leaves just
        // this helper, so the caller's loop goes on to the next file. The ASSERT macros below work
        // the same way.
        ADD_FAILURE() << path.toStdString() << ": refused: " << e.what();
        return;
    }
    // The cast gives null both for an empty result and for a graphic of another class, such as a
    // metafile, so the one check below covers both.
    auto* bitmap = dynamic_cast<TBitmap*>(g.get());
    ASSERT_NE(bitmap, nullptr) << path.toStdString();
    QImage ref(refPng);
    ASSERT_FALSE(ref.isNull()) << refPng.toStdString();
    if (special) {
        // With both flags false this is a plain copy, so an entry that sets neither flip passes
        // through unchanged.
        ref = ref.mirrored(special->flipX, special->flipY);
        // Format_RGB32 carries no alpha, so after the conversion the comparison sees an opaque
        // reference.
        if (special->opaque)
            ref = ref.convertToFormat(QImage::Format_RGB32);
    }
    const PixelDifference d = CompareWithReference(*bitmap, ref, tolerance);
    EXPECT_TRUE(d.sizeMatches) << path.toStdString() << ": " << bitmap->Width() << "x" << bitmap->Height()
                               << " against " << ref.width() << "x" << ref.height();
    EXPECT_EQ(d.differing, 0) << path.toStdString() << ": largest difference " << d.maxDifference;
}

// Either outcome passes as long as a refusal is raised as Exception. An exception of another type
// escapes to GoogleTest, which fails the test, and the remaining files of the family are then not
// tried.
void expectLoadsOrRefuses(const QString& path)
{
    try {
        loadFile(path);
    } catch (const Exception&) {
    }
}

void expectRefused(const QString& path)
{
    EXPECT_THROW(loadFile(path), Exception) << path.toStdString();
}

// One value of the parameterized test. The name becomes part of the test's name, so GoogleTest
// needs it to be unique and made of letters and digits.
struct Family {
    const char* name;
    std::vector<const char*> folders;
};

// Both the corpus test and GeneratedFilesLoad walk this table, so a folder added here is covered
// by the two of them.
const Family kFamilies[] = {
    {"Tga", {"tga", "win", "vst", "vda", "icb"}},
    {"Pcx", {"pcx", "pcc", "scr"}},
    {"Sgi", {"sgi", "rgb", "rgba", "bw"}},
    {"Pnm", {"ppm", "pgm", "pbm"}},
    {"Tiff", {"tif", "tiff", "fax"}},
    {"Eps", {"eps"}},
};

class MoreReadersCorpus : public testing::TestWithParam<Family> {};

// Chooses an expectation for each file in three steps: a default, then the corpus status, then the
// entry in kSpecials if there is one. Later steps overwrite earlier ones, so their order must
// stay.
TEST_P(MoreReadersCorpus, RealFilesMatchTheirReferences)
{
    REQUIRE_CORPUS();
    QStringList folders;
    for (const char* f : GetParam().folders)
        folders << QLatin1String(f);
    for (const CorpusEntry& e : CorpusFiles(folders)) {
        SCOPED_TRACE(e.path.toStdString());
        const Special* special = findSpecial(e.path);
        // This default remains for statuses not named below, and also for a known-good or
        // edge-case file that has no reference picture: there is nothing to compare it with, so it
        // may load or be refused.
        Expect expect = Expect::LoadOrRefuse;
        int tolerance = sourceTolerance(e);
        if (e.status == QLatin1String("foreign-variant") || e.status == QLatin1String("no-preview"))
            expect = Expect::Refuse;
        else if ((e.status == QLatin1String("known-good") || e.status == QLatin1String("edge-case")) &&
                 !e.refPng.isEmpty())
            expect = Expect::Match;
        QString refPng = e.refPng;
        if (special) {
            // This also overrides a Refuse drawn from the status, so an entry with no more than a
            // name and a reason turns a foreign-variant file into one that must match.
            expect = special->expect;
            // An entry that leaves its tolerance at 0 for a 16-bit source therefore keeps the 1
            // granted by sourceTolerance().
            tolerance = std::max(tolerance, special->tolerance);
            // The replacement path is relative to the corpus root, whereas the entry's own refPng
            // is used as it comes.
            if (special->reference)
                refPng = CorpusDir() + QLatin1Char('/') + QLatin1String(special->reference);
        }
        switch (expect) {
        case Expect::Match: expectMatches(e.path, refPng, tolerance, special); break;
        case Expect::LoadOnly: EXPECT_NO_THROW(loadFile(e.path)); break;
        case Expect::Refuse: expectRefused(e.path); break;
        case Expect::LoadOrRefuse: expectLoadsOrRefuses(e.path); break;
        }
    }
}

// The prefix is left empty, so the tests are named
// MoreReadersCorpus.RealFilesMatchTheirReferences/Tga, /Pcx and so on. Without the name generator
// they would end in plain indexes that shift when a family is inserted.
INSTANTIATE_TEST_SUITE_P(, MoreReadersCorpus, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Generated files: renamed or re-encoded copies of real files, compared with
// the real file's reference where the pixels are the same.

struct GeneratedCase {
    const char* name;
    const char* reference; // relative to the corpus; null: must load
    bool opaque = false;   // the reference's alpha is not alpha here
};

// Entries with a reference are compared at tolerance 0. For the others, loading without an
// exception is the whole test.
const GeneratedCase kGenerated[] = {
    {"copy_of_oiio__targa_UTC24.vda", "ref/tga/oiio__targa_UTC24.TGA.png"},
    {"magick_from_UTC24.vda", "ref/tga/oiio__targa_UTC24.TGA.png"},
    {"magick_from_UTC24_rle.vda", "ref/tga/oiio__targa_UTC24.TGA.png"},
    {"copy_of_oiio__targa_CTC32.icb", nullptr},
    {"magick_from_UTC24.icb", "ref/tga/oiio__targa_UTC24.TGA.png"},
    {"copy_of_oiio__targa_UCM8.win", "ref/tga/oiio__targa_UCM8.TGA.png"},
    {"magick_from_UTC24.win", "ref/tga/oiio__targa_UTC24.TGA.png"},
    {"copy_of_oiio__targa_CBW8.vst", nullptr},
    {"magick_from_UTC24.vst", "ref/tga/oiio__targa_UTC24.TGA.png"},
    {"copy_of_CGA_BW.pcc", "ref/pcx/twelvemonkeys__pcx_CGA_BW.PCX.png"},
    {"copy_of_devil_rgb8.pcc", nullptr},
    {"patched_16color_4planes.scr", "ref/pcx/kimageformats__read_pcx_16color.pcx.png"},
    {"patched_odd_stride_8bit.scr", nullptr},
    // Alpha copied from a TGA whose fourth byte is zero throughout.
    {"pillow_from_UTC32.rgba", "ref/tga/oiio__targa_UTC32.TGA.png", true},
    {"magick_rle_from_UTC32.rgba", "ref/tga/oiio__targa_UTC32.TGA.png", true},
    {"pillow_grey_from_UTC32.bw", nullptr},
    {"magick_grey_rle.bw", nullptr},
    {"magick_ept_tiff_preview.eps", nullptr},
    {"assembled_wmf_preview.eps", nullptr},
};

TEST(MoreReaders, GeneratedFilesLoad)
{
    REQUIRE_CORPUS();
    // Counts the files tried, so that empty or absent folders make the test fail at the end
    // instead of letting it pass without having loaded anything.
    int seen = 0;
    for (const Family& family : kFamilies)
        for (const char* folder : family.folders)
            for (const QString& path : GeneratedFiles(QLatin1String(folder))) {
                SCOPED_TRACE(path.toStdString());
                const QString name = QFileInfo(path).fileName();
                const GeneratedCase* c = nullptr;
                for (const GeneratedCase& g : kGenerated)
                    if (name == QLatin1String(g.name))
                        c = &g;
                ++seen;
                // A file missing from the table is treated like one with a null reference, so a
                // new generated file is load-tested before anyone lists it.
                if (!c || !c->reference) {
                    EXPECT_NO_THROW(loadFile(path));
                    continue;
                }
                // Wraps the case in a Special so that expectMatches() can be reused. Of its fields
                // that helper reads just the flips and `opaque`; the tolerance is passed as an
                // argument of its own.
                const Special special{.name = c->name, .opaque = c->opaque};
                expectMatches(path, CorpusDir() + QLatin1Char('/') + QLatin1String(c->reference), 0, &special);
            }
    EXPECT_GT(seen, 0);
}

// ---------------------------------------------------------------------------
// Files written by ImageMagick from a small fixture, compared with ImageMagick's
// own PNG of the same picture.

struct MagickCase {
    // Also the file name inside the temporary directory, so it has to be unique within the table.
    const char* output;       // file name, its extension picks the reader
    // Whatever changes pixel values belongs here, such as the depth, the palette or the removal of
    // alpha, because the PNG used for comparison must go through the same change.
    const char* options;      // applied to the fixture for both files
    // For compression, layout and orientation, which must not alter the picture as shown. "-flip
    // -orient BottomLeft" fits this: the rows are reversed and marked as stored from the bottom,
    // so a reader that honours the mark shows the same picture as the unflipped PNG.
    const char* writeOptions; // applied to the tested file only
    // Must be an empty string and not null when unused, because its first character is read to
    // decide. It is needed for names like "deep.rgb", where ImageMagick would take the extension
    // to mean raw samples.
    const char* coder;        // ImageMagick's writer when the extension does not name it
    // Checked apart from the pixels, because a picture could match in colour and still arrive in
    // another depth. Samples of 16 bits are expected as pf24bit, for example.
    TPixelFormat format;      // what the reader should deliver
    // Largest accepted difference. The JPEG case has 12 because that compression is lossy.
    int tolerance;
};

// ImageMagick writes TGA rows in memory order and marks the origin from the
// picture's orientation, so the orientation is given explicitly. Its grey PNGs
// and its palettes round some levels one off: those cases allow one level.
const MagickCase kMagick[] = {
    {"rgb.tga", "-alpha off", "-orient TopLeft", "", TPixelFormat::pf24bit, 0},
    {"rgba.tga", "", "-orient TopLeft", "", TPixelFormat::pf32bit, 0},
    {"rle.tga", "-alpha off", "-flip -orient BottomLeft -compress RLE", "", TPixelFormat::pf24bit, 0},
    {"mapped.tga", "-alpha off -type Palette", "-orient TopLeft", "", TPixelFormat::pf8bit, 1},
    {"grey.icb", "-alpha off -colorspace Gray", "-orient TopLeft", "tga", TPixelFormat::pf8bit, 1},
    {"rgb.pcx", "-alpha off", "", "", TPixelFormat::pf24bit, 0},
    {"mapped.pcc", "-alpha off -type Palette", "", "pcx", TPixelFormat::pf8bit, 1},
    {"rgb.sgi", "-alpha off", "", "", TPixelFormat::pf24bit, 0},
    {"rgba.rgba", "", "-compress RLE", "sgi", TPixelFormat::pf32bit, 0},
    {"deep.rgb", "-alpha off -depth 16", "", "sgi", TPixelFormat::pf24bit, 1},
    {"grey.bw", "-alpha off -colorspace Gray", "-compress RLE", "sgi", TPixelFormat::pf8bit, 1},
    {"raw.ppm", "-alpha off", "", "", TPixelFormat::pf24bit, 0},
    {"plain.ppm", "-alpha off", "-compress none", "", TPixelFormat::pf24bit, 0},
    {"deep.ppm", "-alpha off -depth 16", "", "", TPixelFormat::pf24bit, 1},
    {"raw.pgm", "-alpha off -colorspace Gray", "", "", TPixelFormat::pf8bit, 1},
    {"plain.pgm", "-alpha off -colorspace Gray", "-compress none", "", TPixelFormat::pf8bit, 1},
    {"raw.pbm", "-alpha off -monochrome", "", "", TPixelFormat::pf1bit, 0},
    {"plain.pbm", "-alpha off -monochrome", "-compress none", "", TPixelFormat::pf1bit, 0},
    {"plain.tif", "-alpha off", "-compress none", "", TPixelFormat::pf24bit, 0},
    {"alpha.tif", "", "-compress lzw", "", TPixelFormat::pf32bit, 0},
    {"zip.tiff", "-alpha off", "-compress zip", "", TPixelFormat::pf24bit, 0},
    {"packbits.tif", "-alpha off", "-compress rle", "", TPixelFormat::pf24bit, 0},
    {"jpeg.tif", "-alpha off", "-compress jpeg -quality 95", "", TPixelFormat::pf24bit, 12},
    {"tiled.tif", "-alpha off", "-define tiff:tile-geometry=16x16", "", TPixelFormat::pf24bit, 0},
    {"planar.tif", "-alpha off", "-interlace plane", "", TPixelFormat::pf24bit, 0},
    {"deep.tif", "-alpha off -depth 16", "", "", TPixelFormat::pf24bit, 1},
    {"mapped.tif", "-alpha off -type Palette", "", "", TPixelFormat::pf8bit, 1},
    {"grey.tif", "-alpha off -colorspace Gray", "", "", TPixelFormat::pf8bit, 1},
    {"g4.fax", "-alpha off -monochrome", "-compress group4", "tiff", TPixelFormat::pf1bit, 0},
    // The preview is a palette TIFF, compared with ImageMagick's reading of it, which
    // rounds 16-bit colour-map entries where this reader takes their high byte.
    {"preview.eps", "-alpha off", "", "ept2", TPixelFormat::pf8bit, 1},
};

// True only for a run that started, ended within 60 seconds, did not crash and returned 0. A
// program that cannot start makes waitForFinished() return false, and the exit status is checked
// first because an exit code means nothing after a crash. The arguments go to the program as a
// list without a shell, so blanks in paths need no quoting.
bool runConvert(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("convert"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(MoreReaders, FilesWrittenByImageMagick)
{
    REQUIRE_INPUT(!QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty(), "ImageMagick's convert");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fixture = FixtureDir() + QStringLiteral("/readers/colours.png");
    for (const MagickCase& c : kMagick) {
        SCOPED_TRACE(c.output);
        // Skipping empty parts matters for "" in the table: it has to become no argument at all,
        // since convert would try to use an empty argument as a file name. It also means that a
        // single option cannot contain a blank.
        const auto split = [](const char* text) {
            return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        const QString out = dir.filePath(QLatin1String(c.output));
        const QString png = out + QStringLiteral(".png");
        // The prefix form "sgi:/path/deep.rgb" forces the writer while the file keeps the
        // extension that picks the reader under test.
        const QString target = *c.coder ? QLatin1String(c.coder) + QLatin1Char(':') + out : out;
        // convert works through its arguments from left to right, so the fixture is read first,
        // the shared options come before those of the tested file, and the output is last.
        ASSERT_TRUE(runConvert(QStringList{fixture} + split(c.options) + split(c.writeOptions) + QStringList{target}));
        // For this case the PNG is made from the preview embedded in the written file, not from
        // the fixture. The TIFF is cut out into a file of its own so that convert decodes just
        // that.
        if (QLatin1String(c.coder) == QLatin1String("ept2")) {
            QFile eps(out);
            ASSERT_TRUE(eps.open(QIODevice::ReadOnly));
            const QByteArray whole = eps.readAll();
            // The header is 30 bytes long; this check has to come before the words at 20 and 24
            // are read.
            ASSERT_GE(whole.size(), 30);
            // Reads a 32-bit header field. The words at 20 and 24 are the offset and the length of
            // the TIFF preview, the same fields that epsWith() fills in.
            const auto word = [&](int at) {
                return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(whole.constData()) + at);
            };
            QFile preview(out + QStringLiteral(".tif"));
            ASSERT_TRUE(preview.open(QIODevice::WriteOnly));
            preview.write(whole.mid(word(20), word(24)));
            // Closing writes out the buffered data, which must be on disk before the separate
            // convert process opens the file.
            preview.close();
            ASSERT_TRUE(runConvert(QStringList{preview.fileName(), png}));
        } else {
            ASSERT_TRUE(runConvert(QStringList{fixture} + split(c.options) + QStringList{png}));
        }
        std::unique_ptr<TGraphic> g;
        ASSERT_NO_THROW(g = loadFile(out));
        auto* bitmap = dynamic_cast<TBitmap*>(g.get());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->PixelFormat(), c.format);
        const PixelDifference d = CompareWithReference(*bitmap, QImage(png), c.tolerance);
        EXPECT_TRUE(d.sizeMatches);
        EXPECT_EQ(d.differing, 0) << "largest difference " << d.maxDifference;
    }
}

// ---------------------------------------------------------------------------
// Sizes beyond the picture limit are refused before anything is allocated.

QByteArray bytes(std::initializer_list<int> values)
{
    // The values come in as int and are cut to bytes here. In a list of char, a constant such as
    // 0xFF would be rejected as narrowing wherever char is signed.
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Overwrites `size` bytes of `b` starting at `offset`, low byte first: 0x1234 with size 2 becomes
// 34 12. The bytes must already exist, so callers size the array beforehand, and the bits of `v`
// above `size` bytes are dropped.
void putLE(QByteArray& b, int offset, uint32_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b[offset + i] = char((v >> (8 * i)) & 0xFF);
}

// A little-endian TIFF header with one strip of 8-bit grey.
QByteArray tiffHeader(uint32_t width, uint32_t height)
{
    // Header (8), entry count (2), eight directory entries of 12 bytes and the offset of the next
    // directory (4): 110 bytes. That last offset stays zero, which marks the end of the directory
    // chain.
    QByteArray b(8 + 2 + 8 * 12 + 4, '\0');
    // Written low byte first this gives 49 49 2A 00: the "II" byte-order mark and the TIFF number
    // 42 in one go.
    putLE(b, 0, 0x002A4949, 4);
    // The first directory follows the header directly, at offset 8.
    putLE(b, 4, 8, 4);
    putLE(b, 8, 8, 2);
    // Each row is tag, type (3 is SHORT, 4 is LONG) and value, in the ascending tag order that
    // TIFF requires. The single strip covers all rows and claims one byte at offset 0, so no pixel
    // data is appended. One byte is the right amount for 1 x 1 and far too little for 100000 x
    // 100000, where the size alone has to cause the refusal.
    const uint32_t tags[8][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},   {259, 3, 1},
                                 {262, 3, 1},     {273, 4, 0},      {278, 4, height}, {279, 4, 1}};
    for (int i = 0; i < 8; ++i) {
        // Entry i starts after the header and the count; entry 2 is at 10 + 24 = 34. It holds the
        // tag, the type, a count of 1 and the value. A SHORT may be written as four bytes here
        // because in little-endian order its two bytes still come first, followed by zeros.
        const int at = 10 + 12 * i;
        putLE(b, at, tags[i][0], 2);
        putLE(b, at + 2, tags[i][1], 2);
        putLE(b, at + 4, 1, 4);
        putLE(b, at + 8, tags[i][2], 4);
    }
    return b;
}

// A DOS EPS header and a few bytes of PostScript, then each preview given.
QByteArray epsWith(const QByteArray& metafile, const QByteArray& tiff)
{
    // The header holds pairs of offset and length: at 4 for the PostScript, at 12 for the metafile
    // and at 20 for the TIFF. A pair that stays zero says that the part is absent.
    QByteArray b(30, '\0');
    putLE(b, 0, 0xC6D3D0C5, 4);
    const QByteArray postScript("%!PS-Adobe-3.0 EPSF-3.0\n");
    // The offset is the array's size before the part is appended, so each pair must be written
    // ahead of its `+=`. The PostScript lands at 30 and is 24 bytes long, which puts the first
    // preview at 54.
    putLE(b, 4, uint32_t(b.size()), 4);
    putLE(b, 8, uint32_t(postScript.size()), 4);
    b += postScript;
    if (!metafile.isEmpty()) {
        putLE(b, 12, uint32_t(b.size()), 4);
        putLE(b, 16, uint32_t(metafile.size()), 4);
        b += metafile;
    }
    if (!tiff.isEmpty()) {
        putLE(b, 20, uint32_t(b.size()), 4);
        putLE(b, 24, uint32_t(tiff.size()), 4);
        b += tiff;
    }
    return b;
}

TEST(MoreReaders, RefusesSizesBeyondTheLimit)
{
    // TGA, PCX and SGI store 16-bit sizes: their largest claim is tested.
    QByteArray tga = bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 24, 0});
    // The PCX header takes 128 bytes, and nothing follows it.
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[65] = 3;
    // PCX stores the last column and row instead of a size. With the first ones left at zero the
    // width is 65535 - 0 + 1 = 65536, which is why the message expected for PCX is one larger than
    // for TGA and SGI.
    putLE(pcx, 8, 65535, 2);
    putLE(pcx, 10, 65535, 2);
    putLE(pcx, 66, 65535, 2);
    QByteArray sgi(512, '\0');
    // SGI headers are big-endian: 01 DA is the magic number, bytes 6 to 9 hold width and height,
    // and bytes 10 and 11 the channel count. With all four size bytes at FF the order of the bytes
    // makes no difference to the size.
    sgi[0] = 0x01, sgi[1] = char(0xDA), sgi[3] = 1, sgi[5] = 3, sgi[6] = sgi[7] = sgi[8] = sgi[9] = char(0xFF),
    sgi[11] = 3;
    struct Case {
        GraphicLoader load;
        QByteArray data;
        const char* size;
    };
    // Each file here is a header with no real pixel data behind it. A reader that looked for the
    // data before checking the size would therefore fail with a different message and be caught
    // below.
    const Case cases[] = {
        {LoadTga, tga, "65535 x 65535"},
        {LoadPcx, pcx, "65536 x 65536"},
        {LoadSgi, sgi, "65535 x 65535"},
        {LoadPnm, QByteArray("P6\n100000 100000\n255\n"), "100000 x 100000"},
        {LoadTiff, tiffHeader(100000, 100000), "100000 x 100000"},
        {LoadEps, epsWith({}, tiffHeader(100000, 100000)), "100000 x 100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const ByteView view(reinterpret_cast<const uint8_t*>(c.data.constData()), std::size_t(c.data.size()));
        try {
            c.load(view, QStringLiteral("huge"));
            // Reached only when the loader returns. The failure is recorded, not thrown, so the
            // handler below does not see it.
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            // Comparing the whole message makes sure that the refusal is about the size, and that
            // the size was decoded as intended.
            EXPECT_EQ(e.message(), QStringLiteral("Picture too large (%1)").arg(QLatin1String(c.size)));
        }
    }
}

// ---------------------------------------------------------------------------
// EPS previews: the TIFF when there is one, else the Windows metafile.

// A metafile without the placeable header that fills (0, 0)-(30, 20) red.
QByteArray redWmf()
{
    // The 18-byte WMF header: type 1, a header of 9 words, version 0x0300, the file size still
    // zero, and one object. Lengths in this format are counted in 16-bit words.
    QByteArray b = bytes({1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    // A record starts with its length in words and its function number. This one is 14 bytes,
    // hence 7; it creates a solid brush with the colour stored as red, green, blue.
    b += bytes({7, 0, 0, 0, 0xFC, 0x02, 0, 0, 0xFF, 0, 0, 0, 0, 0}); // red brush
    // Selects object 0, the index that the first created object receives. The brush has to be
    // created before this and selected before the rectangle, or the fill would not be red.
    b += bytes({4, 0, 0, 0, 0x2D, 0x01, 0, 0});                      // selected
    // WMF stores these parameters in reverse: bottom 20, right 30, top 0, left 0.
    b += bytes({7, 0, 0, 0, 0x1B, 0x04, 20, 0, 30, 0, 0, 0, 0, 0});   // Rectangle(0, 0, 30, 20)
    b += bytes({3, 0, 0, 0, 0, 0});                                  // end
    // Done last because it needs the final length: 18 + 14 + 8 + 14 + 6 = 60 bytes, which is 30
    // words.
    putLE(b, 6, uint32_t(b.size() / 2), 4);
    return b;
}

std::unique_ptr<TGraphic> loadEps(const QByteArray& data)
{
    return LoadEps(ByteView(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size())),
                   QStringLiteral("preview.eps"));
}

TEST(MoreReaders, EpsShowsTheTiffOrElseTheMetafilePreview)
{
    // Only a metafile: played at its own size.
    const auto g = loadEps(epsWith(redWmf(), {}));
    ASSERT_EQ(g->ClassName(), QStringLiteral("TMetafile"));
    // There is no placeable header giving bounds, and the rectangle is the only thing in the file
    // with these dimensions, so 30 x 20 has to come from the drawing itself.
    EXPECT_EQ(g->Width(), 30);
    EXPECT_EQ(g->Height(), 20);
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter, and with it the painting, before the image is read.
        QPainter painter(&image);
        g->Draw(painter, image.rect());
    }
    // The middle of the rectangle, well away from the outline that Rectangle draws in addition to
    // the fill.
    EXPECT_EQ(image.pixel(15, 10), qRgb(255, 0, 0));

    // Both: the TIFF.
    const auto both = loadEps(epsWith(redWmf(), tiffHeader(1, 1)));
    EXPECT_EQ(both->ClassName(), QStringLiteral("TBitmap"));
    // The metafile is 30 wide and the TIFF 1, so the width confirms which preview was taken.
    EXPECT_EQ(both->Width(), 1);

    struct Refused {
        const char* what;
        QByteArray data;
        const char* message;
    };
    // The metafile starts at 54 in a file of 114 bytes. Setting its length to 114 makes it end at
    // 168, past the end, while its start stays valid.
    QByteArray outside = epsWith(redWmf(), {});
    putLE(outside, 16, uint32_t(outside.size()), 4);
    // The last two cases share a message but take different routes: one has the binary header with
    // all preview fields zero, the other is bare PostScript text without that header.
    const Refused refused[] = {
        {"metafile preview past the end", outside, "Damaged EPS file: the metafile preview lies outside the file"},
        {"no preview", epsWith({}, {}), "This EPS file has no preview picture"},
        {"plain PostScript", QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n"), "This EPS file has no preview picture"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        try {
            loadEps(r.data);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QLatin1String(r.message));
        }
    }

    // A file put together from a real metafile.
    if (CorpusPartRuns()) {
        // Guarded by a plain condition and placed last, so that the checks above, which build
        // their own data, do not depend on the corpus.
        const auto real = LoadGraphicFromFile(CorpusDir() + QStringLiteral("/generated/eps/assembled_wmf_preview.eps"));
        EXPECT_EQ(real->ClassName(), QStringLiteral("TMetafile"));
        EXPECT_EQ(real->Width(), 222);
        EXPECT_EQ(real->Height(), 41);
    }
}

// ---------------------------------------------------------------------------
// Alpha: what TGA 2.0 files say of it in their extension area, and the
// all-zero alpha of files that say nothing, which is not transparency.

// A 32-bit top-left TGA of two pixels (B, G, R, A bytes as given),
// with an extension area of the given attributes type when attributes >= 0.
QByteArray tga32(const uint8_t (&pixels)[2][4], int attributes, int extensionSize = 495)
{
    // An 18-byte header for an uncompressed true-colour picture of 2 x 1 at 32 bits. The
    // descriptor 0x28 combines the top-left origin (0x20) with 8 alpha bits.
    QByteArray b = bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28});
    for (const auto& p : pixels)
        for (uint8_t v : p)
            b.append(char(v));
    // A negative value ends the file right after the pixels, with neither extension area nor
    // footer.
    if (attributes < 0)
        return b;
    // The area begins where the pixels end: 18 + 2 * 4 = 26.
    const int extensionAt = int(b.size());
    // The area is 495 bytes long whatever `extensionSize` says; that parameter changes just the
    // recorded size. The attributes type is its last byte, at 494, so a recorded size of 494
    // leaves that byte just outside the area as declared.
    QByteArray extension(495, '\0');
    putLE(extension, 0, uint32_t(extensionSize), 2);
    extension[494] = char(attributes);
    b += extension;
    QByteArray footer(8, '\0');
    // The footer's first word is the offset of the extension area; the second, for the developer
    // directory, stays zero.
    putLE(footer, 0, uint32_t(extensionAt), 4);
    // The length 18 takes in the string's terminating zero, which belongs to the TGA signature.
    // Together with the two words the footer is 26 bytes, the distance from the end that the tests
    // use to patch it.
    return b + footer + QByteArray("TRUEVISION-XFILE.", 18);
}

// Pixel (x, 0) of the loaded picture, alpha included.
QRgb loadedPixel(GraphicLoader load, const QByteArray& data, int x = 0)
{
    const auto g = load(ByteView(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size())),
                        QStringLiteral("alpha"));
    auto* bitmap = dynamic_cast<TBitmap*>(g.get());
    // Zero is no pixel value expected by these tests, so a result that is not a bitmap shows up as
    // a failed comparison.
    if (!bitmap)
        return 0;
    return bitmap->ToImage().pixel(x, 0);
}

TEST(MoreReaders, TgaAlphaFollowsTheExtensionArea)
{
    // B, G, R, A of two pixels.
    const uint8_t zero[2][4] = {{0x00, 0x00, 0xC0, 0x00}, {0xC0, 0x00, 0x00, 0x00}};
    // The first pixel is half transparent and the second opaque. The second must come out the same
    // under each attributes type, while the first tells ignored, plain and premultiplied alpha
    // apart.
    const uint8_t half[2][4] = {{0x00, 0x00, 0x40, 0x80}, {0xC0, 0x00, 0x00, 0xFF}};
    struct Case {
        const char* what;
        QByteArray file;
        QRgb first, second;
    };
    // The same pixels give different results by attributes type. All-zero alpha turns opaque
    // unless type 3 declares it real. Under type 4 the stored red 0x40 at alpha 0x80 is divided
    // back: 64 * 255 / 128 = 127.5, expected as 0x7F.
    const Case cases[] = {
        {"no extension area, alpha all zero", tga32(zero, -1), qRgb(0xC0, 0, 0), qRgb(0, 0, 0xC0)},
        {"no extension area, real alpha", tga32(half, -1), qRgba(0x40, 0, 0, 0x80), qRgb(0, 0, 0xC0)},
        {"attributes 0: no alpha", tga32(half, 0), qRgb(0x40, 0, 0), qRgb(0, 0, 0xC0)},
        {"attributes 1: undefined, ignored", tga32(half, 1), qRgb(0x40, 0, 0), qRgb(0, 0, 0xC0)},
        {"attributes 2: undefined, kept", tga32(zero, 2), qRgb(0xC0, 0, 0), qRgb(0, 0, 0xC0)},
        {"attributes 3: alpha", tga32(half, 3), qRgba(0x40, 0, 0, 0x80), qRgb(0, 0, 0xC0)},
        {"attributes 3: alpha all zero is meant", tga32(zero, 3), qRgba(0xC0, 0, 0, 0), qRgba(0, 0, 0xC0, 0)},
        {"attributes 4: premultiplied", tga32(half, 4), qRgba(0x7F, 0, 0, 0x80), qRgb(0, 0, 0xC0)},
        {"attributes 4, area size recorded as 494", tga32(half, 4, 494), qRgba(0x7F, 0, 0, 0x80), qRgb(0, 0, 0xC0)},
        {"footer without an extension area", [&] {
             // The footer starts 26 bytes before the end. A zero offset there means that there is
             // no extension area, so the type 3 still present in the file must not count and the
             // zero alpha is shown as opaque.
             QByteArray b = tga32(zero, 3);
             putLE(b, b.size() - 26, 0, 4);
             return b;
         }(), qRgb(0xC0, 0, 0), qRgb(0, 0, 0xC0)},
        {"extension area past the footer", [&] {
             // The file is 547 bytes long, so the offset becomes 447 and an area of 495 bytes
             // would run to 942, beyond the footer at 521. The expected result is that of a file
             // without the area.
             QByteArray b = tga32(zero, 3);
             putLE(b, b.size() - 26, uint32_t(b.size() - 100), 4);
             return b;
         }(), qRgb(0xC0, 0, 0), qRgb(0, 0, 0xC0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRgb first = loadedPixel(LoadTga, c.file, 0);
        const QRgb second = loadedPixel(LoadTga, c.file, 1);
        EXPECT_EQ(first, c.first) << std::hex << first;
        EXPECT_EQ(second, c.second) << std::hex << second;
    }

    // Grey with alpha and colour maps of 32-bit entries follow the same rules.
    QByteArray grey = bytes({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 16, 0x28, 0x90, 0x00});
    // The header takes bytes 0 to 17; byte 18 is the grey level and byte 19 its alpha. The alpha
    // is zero in the only pixel, so it counts as absent.
    EXPECT_EQ(loadedPixel(LoadTga, grey), qRgb(0x90, 0x90, 0x90));
    grey[19] = char(0x40);
    EXPECT_EQ(loadedPixel(LoadTga, grey), qRgba(0x90, 0x90, 0x90, 0x40));
    // One map entry of 32 bits sits at bytes 18 to 21 as B, G, R, A, and the pixel at 22 is index
    // 0. The descriptor 0x20 declares no alpha bits for the pixels, yet the entry's alpha is
    // expected to count.
    QByteArray mapped = bytes({0, 1, 1, 0, 0, 1, 0, 32, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0x20, 0x10, 0x20, 0x30, 0x40, 0});
    EXPECT_EQ(loadedPixel(LoadTga, mapped), qRgba(0x30, 0x20, 0x10, 0x40));
    // Byte 21 is the alpha of the only map entry, so the whole map now has zero alpha and the
    // colour must come out opaque.
    mapped[21] = 0;
    EXPECT_EQ(loadedPixel(LoadTga, mapped), qRgb(0x30, 0x20, 0x10));
}

TEST(MoreReaders, SgiAlphaOfZeroIsNotTransparency)
{
    // A 2 x 1 plain SGI of four 8-bit channels: red, green, blue, alpha planes.
    auto sgi = [](uint8_t alpha0, uint8_t alpha1) {
        QByteArray b(512, '\0');
        // The size fields are big-endian, so the small values go into the second byte of each
        // pair: width 2 at byte 7, height 1 at 9 and four channels at 11.
        b[0] = 0x01, b[1] = char(0xDA), b[3] = 1, b[5] = 3, b[7] = 2, b[9] = 1, b[11] = 4;
        // SGI stores whole planes one after the other: red C0 00, green 00 00, blue 00 C0, then
        // alpha. Pixel 0 is therefore red and pixel 1 blue.
        return b + bytes({0xC0, 0x00, 0x00, 0x00, 0x00, 0xC0, alpha0, alpha1});
    };
    EXPECT_EQ(loadedPixel(LoadSgi, sgi(0, 0), 0), qRgb(0xC0, 0, 0));
    EXPECT_EQ(loadedPixel(LoadSgi, sgi(0, 0), 1), qRgb(0, 0, 0xC0));
    // One non-zero alpha anywhere makes the channel real, so the zero in the other pixel now means
    // transparent. This is the counterpart of the all-zero case above.
    EXPECT_EQ(loadedPixel(LoadSgi, sgi(0, 0xFF), 0), qRgba(0xC0, 0, 0, 0));
    EXPECT_EQ(loadedPixel(LoadSgi, sgi(0x80, 0xFF), 0), qRgba(0xC0, 0, 0, 0x80));
}

// ---------------------------------------------------------------------------
// Damaged copies: every truncation of a few small files, and random byte
// changes, either load or raise Exception.

const char* const kDamageSamples[] = {
    "real/tga/pillow__tga_common_200x32_p_bl_rle.tga",
    "real/tga/gdkpixbuf__test-images_reftests_tga_gtk-logo-gray-rle-16bpp-top-right.tga",
    "real/pcx/kimageformats__read_pcx_indexed8.pcx",
    "real/pcx/kimageformats__read_pcx_16color.pcx",
    "real/sgi/twelvemonkeys__sgi_input.sgi",
    "real/rgb/kimageformats__read_rgb_rgb-gimp-2.8.10-rle.rgb",
    "real/ppm/twelvemonkeys__ppm_colors.ppm",
    "real/pgm/devil__PNM_rgb8a.pgm",
    "real/tif/twelvemonkeys__tiff_sm_colors_pb_tile.tif",
    "real/tif/pillow__hopper_g4.tif",
    "real/tif/libgdiplus__test.tif",
    "real/tiff/imagemagick__tiff_input_256_matte.tiff",
    "real/eps/pillow__eps_1.eps",
};

TEST(MoreReaders, DamagedCopiesNeverCrash)
{
    REQUIRE_CORPUS();
    // The fixed seed makes a failure repeatable. All samples draw from this one sequence, so
    // adding or reordering samples changes the damage done to those that come after.
    std::mt19937 random(12345);
    for (const char* sample : kDamageSamples) {
        const QString path = CorpusDir() + QLatin1Char('/') + QLatin1String(sample);
        SCOPED_TRACE(sample);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The cuts below advance by size / 4000, at least 1: files under 8000 bytes are cut at
        // every length, one of 20000 bytes at every fifth. The empty file is included and the
        // undamaged one is not.
        const QByteArray whole = f.readAll();
        // The suffix picks the loader, which is then called directly on memory, so the thousands
        // of damaged copies never have to be written to disk.
        const PictureFormat* format = FindPictureFormat(QFileInfo(path).suffix());
        ASSERT_NE(format, nullptr);
        // The loaded graphic is dropped at once, since only how the call ends matters. Exception
        // is the accepted way to refuse; another exception type or a crash fails the test.
        auto attempt = [&](const QByteArray& data) {
            try {
                format->load(ByteView(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size())),
                             path);
            } catch (const Exception&) {
            }
        };
        // Files are short enough to try every length.
        for (qsizetype n = 0; n < whole.size(); n += std::max<qsizetype>(1, whole.size() / 4000))
            attempt(whole.left(n));
        for (int round = 0; round < 300; ++round) {
            QByteArray copy = whole;
            // Between 1 and 8 changes. A position can be drawn twice and a new byte can equal the
            // old one, so a copy may differ in fewer places than that.
            const int changes = 1 + int(random() % 8);
            for (int i = 0; i < changes; ++i)
                copy[qsizetype(random() % uint32_t(copy.size()))] = char(random());
            attempt(copy);
        }
    }
}

} // namespace
