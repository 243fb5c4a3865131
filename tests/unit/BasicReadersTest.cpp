// The BMP, JPEG, PNG, GIF and icon readers: every corpus file of their
// folders against its reference decode, hostile and truncated inputs, and
// the pixel formats the readers deliver.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <map>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CorpusSupport.h"
#include "TestSupport.h"
#include "complib/bitmapstuff/Primitives.h"
#include "platform/Colors.h"
#include "platform/Icon.h"
#include "platform/JpegImage.h"
#include "platform/Picture.h"
#include "platform/PictureFormats.h"

namespace {

// Known-good files whose decode legitimately differs from their reference.
struct Deviation {
    int tolerance;       // largest channel difference accepted; -1: size only; -2: may be refused
    bool opaque;         // compare colours only, alpha ignored on both sides
    const char* sameAs;  // compare with this reference instead (ref/<path>.png)
    const char* reason;
};
const std::map<QString, Deviation>& Deviations()
{
    static const char* const k16 = "5/6-bit fields: the reference truncates v * 255 / 31, we repeat the bits (31 -> 255 both)";
    static const char* const k4 = "4-bit fields: the reference scales 15 to 240, we to 255";
    static const char* const kRle = "the reference decoder misreads RLE runs; the uncompressed twin is the truth";
    static const char* const kTwin = "the reference decoder misreads RLE runs; the uncompressed twin is dithered differently";
    static const char* const kBadPal = "index past the palette: shown black; the reference PNG keeps the bad index";
    static const std::map<QString, Deviation> table = {
        {"oiio__bmpsuite_g16bf555.bmp", {1, false, nullptr, k16}},
        {"oiio__bmpsuite_g16bf565.bmp", {1, false, nullptr, k16}},
        {"pillow__bmp_g_rgb16-565.bmp", {1, false, nullptr, k16}},
        {"pillow__bmp_g_rgb16.bmp", {1, false, nullptr, k16}},
        {"twelvemonkeys__bmp_blauesglas_16.bmp", {1, false, nullptr, k16}},
        {"imagers__images_bmp_images_V3_X4_R4_G4_B4.bmp", {15, false, nullptr, k4}},
        {"imagers__images_bmp_images_V3_A4_R4_G4_B4.bmp", {15, true, nullptr, "alpha all zero: shown opaque; and 4-bit scaling"}},
        {"imagers__images_bmp_images_V3_A4_R4_G4_B4_Top_Down.bmp", {15, true, nullptr, "alpha all zero: shown opaque; and 4-bit scaling"}},
        {"imagers__images_bmp_images_V3_A1_R5_G5_B5.bmp", {0, true, nullptr, "alpha all zero: shown opaque, the reference keeps it"}},
        {"imagers__images_bmp_images_V3_A1_R5_G5_B5_Top_Down.bmp", {0, true, nullptr, "alpha all zero: shown opaque, the reference keeps it"}},
        {"imagers__images_bmp_images_V5_A1_R5_G5_B5.bmp", {1, true, nullptr, "the reference ignores the alpha bit field; 5-bit scaling"}},
        {"pillow__bmp_g_pal4rle.bmp", {0, false, "bmp/pillow__bmp_g_pal4.bmp", kRle}},
        {"twelvemonkeys__bmp_blauesglas_4.rle", {-1, false, nullptr, kTwin}},
        {"twelvemonkeys__bmp_blauesglas_8.rle", {-1, false, nullptr, kTwin}},
        {"devil__BMP_rgbrle4.bmp", {-1, false, nullptr, "the reference decoder misreads odd RLE4 absolute runs"}},
        {"imagers__images_bmp_images_pal4rlecut.bmp", {-1, false, nullptr, "the reference decoder misreads odd RLE4 absolute runs"}},
        {"libpng__testpngs_badpal_regression-palette-8.png", {-1, false, nullptr, kBadPal}},
        {"libpng__testpngs_badpal_small-palette-2.png", {-1, false, nullptr, kBadPal}},
        {"libpng__testpngs_badpal_small-palette-4.png", {-1, false, nullptr, kBadPal}},
        {"libpng__testpngs_badpal_test-palette-2.png", {-1, false, nullptr, kBadPal}},
        {"libpng__testpngs_badpal_test-palette-4.png", {-1, false, nullptr, kBadPal}},
        {"libpng__testpngs_badpal_test-palette-8.png", {-1, false, nullptr, kBadPal}},
        {"pillow__issue_2811.gif", {-2, false, nullptr, "LZW minimum code size 11, past the GIF limit of 8: giflib refuses it"}},
        {"imagers__images_ico_images_bmp_v5_with_icc.ico", {-1, false, nullptr, "AND mask overlaps the colour profile: garbage either way"}},
    };
    return table;
}

QImage Opaque(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    return out;
}

struct Family {
    const char* name;
    QStringList folders;
    int tolerance; // lossless formats 0; icons 1, for the rounding of blending on white
};

std::ostream& operator<<(std::ostream& os, const Family& f) { return os << f.name; }

ByteView View(const QByteArray& bytes)
{
    return ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

std::unique_ptr<TGraphic> LoadBytes(const QByteArray& bytes, const QString& ext)
{
    const PictureFormat* format = FindPictureFormat(ext);
    if (!format)
        throw Exception("no reader");
    return format->load(View(bytes), QStringLiteral("test.") + ext);
}

// The picture as the program shows it: the working bitmap, with the
// transparent colour of a transparent bitmap left out (shown as white by
// the comparison). Icons are drawn on white already.
TBitmap Shown(const TGraphic& graphic)
{
    TBitmap bitmap = *GraphicToBitmap(&graphic, true);
    if (dynamic_cast<const TBitmap*>(&graphic) && bitmap.Transparent() && !bitmap.Empty()) {
        const TColor key = bitmap.TransparentColor() & 0xFFFFFF;
        bitmap.SetPixelFormat(TPixelFormat::pf32bit);
        for (int y = 0; y < bitmap.Height(); ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x)
                if (RGBColor(row[4 * x + 2], row[4 * x + 1], row[4 * x]) == key)
                    row[4 * x + 3] = 0;
        }
    }
    return bitmap;
}

class CorpusReaders : public ::testing::TestWithParam<Family> {};

TEST_P(CorpusReaders, MatchReferencesAndSurviveBrokenFiles)
{
    if (!CorpusAvailable())
        GTEST_SKIP() << "corpus not present";
    const Family& family = GetParam();
    int good = 0, others = 0, othersLoaded = 0;
    for (const CorpusEntry& e : CorpusFiles(family.folders)) {
        const QString name = QFileInfo(e.path).fileName();
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<TGraphic> graphic;
        QString error;
        try {
            graphic = LoadGraphicFromFile(e.path);
        } catch (const Exception& ex) {
            error = ex.message();
        }
        if (e.status != QLatin1String("known-good")) {
            ++others;
            othersLoaded += graphic != nullptr;
            std::cout << "  [" << e.status.toStdString() << "] " << name.toStdString() << ": "
                      << (graphic ? QStringLiteral("loaded %1 x %2").arg(graphic->Width()).arg(graphic->Height())
                                  : QStringLiteral("refused: ") + error)
                             .toStdString()
                      << "\n";
            continue;
        }
        ++good;
        const auto found = Deviations().find(name);
        const Deviation deviation = found == Deviations().end() ? Deviation{family.tolerance, false, nullptr, ""} : found->second;
        if (!graphic && deviation.tolerance == -2)
            continue;
        ASSERT_TRUE(graphic) << error.toStdString();
        if (e.refPng.isEmpty())
            continue;
        const int tolerance = deviation.tolerance;
        QImage reference(deviation.sameAs ? CorpusDir() + QStringLiteral("/ref/") + QLatin1String(deviation.sameAs) + QStringLiteral(".png")
                                          : e.refPng);
        ASSERT_FALSE(reference.isNull()) << e.refPng.toStdString();
        TBitmap shown = Shown(*graphic);
        if (deviation.opaque) {
            reference = Opaque(reference);
            if (shown.PixelFormat() == TPixelFormat::pf32bit)
                shown = TBitmap::FromImage(Opaque(shown.ToImage()));
        }
        const PixelDifference d = CompareWithReference(shown, reference, std::max(tolerance, 0));
        EXPECT_TRUE(d.sizeMatches) << graphic->Width() << " x " << graphic->Height() << " against "
                                   << reference.width() << " x " << reference.height();
        if (tolerance >= 0) {
            EXPECT_EQ(d.differing, 0) << "largest difference " << d.maxDifference;
        }
        if (d.maxDifference)
            std::cout << "  [diff] " << name.toStdString() << ": max " << d.maxDifference << ", " << d.differing
                      << " pixels over " << tolerance << "\n";
    }
    for (const QString& folder : family.folders)
        for (const QString& path : GeneratedFiles(folder)) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_NO_THROW(LoadGraphicFromFile(path));
        }
    std::cout << "  " << family.name << ": " << good << " known-good files checked; " << othersLoaded << " of "
              << others << " other files load, the rest are refused\n";
}

INSTANTIATE_TEST_SUITE_P(
    Families, CorpusReaders,
    ::testing::Values(Family{"Bmp", {"bmp", "dib", "rle"}, 0}, Family{"Jpeg", {"jpg", "jpeg", "jpe", "jfif"}, 0},
                      Family{"Png", {"png"}, 0}, Family{"Gif", {"gif"}, 0}, Family{"Ico", {"ico"}, 1}),
    [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

} // namespace
