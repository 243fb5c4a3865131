// SPDX-License-Identifier: MIT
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
#include <QTransform>

#include "CorpusSupport.h"
#include "TestSupport.h"
#include "imaging/Primitives.h"
#include "platform/Colors.h"
#include "platform/Icon.h"
#include "platform/JpegImage.h"
#include "platform/Picture.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/read/PhotoReading.h"

namespace {

// Known-good files whose decode legitimately differs from their reference.
struct Deviation {
    // The two negative codes are handled in CorpusReaders: -1 and -2 both drop the check on
    // channel differences, and -2 also accepts a file that raises an error.
    int tolerance;       // largest channel difference accepted; -1: size only; -2: may be refused
    bool opaque;         // compare colours only, alpha ignored on both sides
    const char* sameAs;  // compare with this reference instead (ref/<path>.png)
    const char* reason;
};
// Keyed by the bare file name without its folder, as CorpusReaders looks it up. A file with no
// entry here is held to the tolerance of its Family.
const std::map<QString, Deviation>& Deviations()
{
    // A 5-bit 8 shows the gap: 8 * 255 / 31 truncates to 65, while repeating the bits gives 64 + 2
    // = 66. Hence the tolerance of 1 in the entries below.
    static const char* const k16 = "5/6-bit fields: the reference truncates v * 255 / 31, we repeat the bits (31 -> 255 both)";
    // The reference's v * 16 and our v * 17 differ by v itself, so by 15 at the most, which is the
    // tolerance these entries carry.
    static const char* const k4 = "4-bit fields: the reference scales 15 to 240, we to 255";
    static const char* const kRle = "the reference decoder misreads RLE runs; the uncompressed twin is the truth";
    static const char* const kTwin = "the reference decoder misreads RLE runs; the uncompressed twin is dithered differently";
    static const char* const kBadPal = "index past the palette: shown black; the reference PNG keeps the bad index";
    static const char* const kPress = "CMYK without a usable profile: shown through the press profile, the reference takes plain complements";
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
        {"pillow__pil_sample_cmyk.jpg", {-1, false, nullptr, kPress}},
        {"twelvemonkeys__jpeg_cmyk-sample-no-icc.jpg", {-1, false, nullptr, kPress}},
        {"twelvemonkeys__jpeg_cmyk-sample.jpg", {-1, false, nullptr, kPress}},
        {"twelvemonkeys__jpeg_duplicate-component-ids.jpg", {-1, false, nullptr, kPress}},
        {"imagers__images_ico_images_bmp_v5_with_icc.ico", {-1, false, nullptr, "AND mask overlaps the colour profile: garbage either way"}},
    };
    return table;
}

// Goes through ARGB32, which is not premultiplied, so a pixel with alpha 0 still has its colour
// bytes when its alpha is raised to 255. The result is a separate image; the caller's stays as it
// was.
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

// One parameter of CorpusReaders: the corpus folders that are read together, and the difference
// allowed to their files when Deviations() has no entry for them.
struct Family {
    const char* name;
    QStringList folders;
    int tolerance; // lossless formats 0; icons 1, for the rounding of blending on white
};

// GoogleTest prints the parameter through this operator in its messages; without it a Family would
// appear as a dump of its bytes.
std::ostream& operator<<(std::ostream& os, const Family& f) { return os << f.name; }

// Takes the array's own pointer and length, so the QByteArray has to stay alive and unchanged
// while the view is in use.
ByteView View(const QByteArray& bytes)
{
    return ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

// Runs a reader on bytes in memory, picked by the extension alone. The file name passed along is
// made up from that extension.
std::unique_ptr<TGraphic> LoadBytes(const QByteArray& bytes, const QString& ext)
{
    const PictureFormat* format = FindPictureFormat(ext);
    // An unknown extension raises the same Exception type as a refused file, so a case that
    // expects a refusal must use a registered extension to reach a reader at all.
    if (!format)
        throw Exception("no reader");
    return format->load(View(bytes), QStringLiteral("test.") + ext);
}

// The picture as the program shows it: the working bitmap, with the
// transparent colour of a transparent bitmap left out (shown as white by
// the comparison). Icons are drawn on white already.
TBitmap Shown(const TGraphic& graphic)
{
    TBitmap bitmap = *GraphicToBitmap(&graphic);
    // The cast tests the graphic as loaded, not its converted copy, so the key is applied just
    // where the reader itself delivered a bitmap.
    if (dynamic_cast<const TBitmap*>(&graphic) && bitmap.Transparent() && !bitmap.Empty()) {
        // Masked to the three colour bytes, since RGBColor values are compared with it below. It
        // is read before the change of pixel format, while the bitmap is still as the reader left
        // it.
        const TColor key = bitmap.TransparentColor() & 0xFFFFFF;
        // The key can be turned into alpha only once each pixel has a fourth byte.
        bitmap.SetPixelFormat(TPixelFormat::pf32bit);
        for (int y = 0; y < bitmap.Height(); ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            // Rows run blue, green, red, alpha. The match is by colour and not by palette index,
            // so an opaque pixel of the key's colour would vanish too;
            // GifTransparentIndexLiesOnWhite checks that the reader avoids such a clash.
            for (int x = 0; x < bitmap.Width(); ++x)
                if (RGBColor(row[4 * x + 2], row[4 * x + 1], row[4 * x]) == key)
                    row[4 * x + 3] = 0;
        }
    }
    return bitmap;
}

// The references keep the rows as stored; the readers turn a photo by its
// EXIF orientation (JPEG APP1, PNG eXIf), so the reference is turned the same
// way here, with Qt's own mirrors and turns.
QImage Upright(const QImage& stored, const QString& path)
{
    const QByteArray bytes = FileBytes(path);
    const ByteView data(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    // Whatever lacks the PNG signature goes to the JPEG reader, BMP, GIF and icon files included.
    // Where that yields no orientation from 2 to 8, the reference stays as stored.
    const PhotoInfo photo = bytes.startsWith("\x89PNG") ? ReadPngPhoto(data) : ReadJpegPhoto(data);
    // QTransform turns clockwise for positive angles, because y grows downwards in an image.
    const QImage clockwise = stored.transformed(QTransform().rotate(90));
    // Orientations 2 to 4 keep width and height; 5 to 8 swap them, so a missed turn shows up as a
    // size mismatch unless the picture is square.
    switch (ExifOrientation(photo.exif)) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    // The turn takes (x, y) to (h - 1 - y, x) and the mirror then gives (y, x): a flip about the
    // main diagonal. Case 7 mirrors top to bottom instead and so flips about the other diagonal.
    case 5: return clockwise.mirrored(true, false);
    case 6: return clockwise;
    case 7: return clockwise.mirrored(false, true);
    case 8: return stored.transformed(QTransform().rotate(270));
    // Covers 1, which means upright, and values outside the EXIF range.
    default: return stored;
    }
}

class CorpusReaders : public ::testing::TestWithParam<Family> {};

// Each corpus file is loaded from disk as the program would do it. Known-good files are then
// compared with their reference, other files may load or be refused, and the generated files at
// the end just have to load.
TEST_P(CorpusReaders, MatchReferencesAndSurviveBrokenFiles)
{
    // The macro leaves the enclosing function by FAIL or GTEST_SKIP, so it has to stand in the
    // test body itself; inside a helper it would end the helper and let the test run on.
    REQUIRE_CORPUS();
    const Family& family = GetParam();
    int good = 0, others = 0, othersLoaded = 0;
    for (const CorpusEntry& e : CorpusFiles(family.folders)) {
        const QString name = QFileInfo(e.path).fileName();
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<TGraphic> graphic;
        QString error;
        // A refusal is kept as text so that the loop can judge it by the file's status. Exceptions
        // of other types are not caught here and fail the test.
        try {
            graphic = LoadGraphicFromFile(e.path);
        } catch (const Exception& ex) {
            error = ex.message();
        }
        // Files of any other status have no fixed outcome: loading and refusing both pass, and the
        // result is printed for the reader of the log. A crash or a foreign exception still breaks
        // the run.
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
        // With -2 a refusal ends the check here. Should the file load after all, it goes on and is
        // compared by size, like -1.
        if (!graphic && deviation.tolerance == -2)
            continue;
        // An ASSERT ends the whole test, so the remaining files of this family go unchecked once a
        // known-good file fails to load.
        ASSERT_TRUE(graphic) << error.toStdString();
        // Without a reference, loading is the whole check, yet the file still counts as good in
        // the summary.
        if (e.refPng.isEmpty())
            continue;
        const int tolerance = deviation.tolerance;
        // sameAs is relative to the ref folder and includes the format's folder:
        // "bmp/pillow__bmp_g_pal4.bmp" becomes ref/bmp/pillow__bmp_g_pal4.bmp.png under the
        // corpus.
        QImage reference(deviation.sameAs ? CorpusDir() + QStringLiteral("/ref/") + QLatin1String(deviation.sameAs) + QStringLiteral(".png")
                                          : e.refPng);
        ASSERT_FALSE(reference.isNull()) << e.refPng.toStdString();
        // The orientation is read from the tested file, not from the reference PNG, even when
        // sameAs names another picture.
        reference = Upright(reference, e.path);
        TBitmap shown = Shown(*graphic);
        // Both sides lose their alpha, or the ignored channel would still count as a difference.
        if (deviation.opaque) {
            reference = Opaque(reference);
            if (shown.PixelFormat() == TPixelFormat::pf32bit)
                shown = TBitmap::FromImage(Opaque(shown.ToImage()));
        }
        // The codes -1 and -2 are raised to 0 here, so the comparison gets a real tolerance; the
        // expectation on its count is then left out below.
        const PixelDifference d = CompareWithReference(shown, reference, std::max(tolerance, 0));
        // The size must agree for each compared file, whatever its deviation says.
        EXPECT_TRUE(d.sizeMatches) << graphic->Width() << " x " << graphic->Height() << " against "
                                   << reference.width() << " x " << reference.height();
        if (tolerance >= 0) {
            EXPECT_EQ(d.differing, 0) << "largest difference " << d.maxDifference;
        }
        // Also printed for differences within the tolerance, so the log shows how close a file
        // comes to its limit.
        if (d.maxDifference)
            std::cout << "  [diff] " << name.toStdString() << ": max " << d.maxDifference << ", " << d.differing
                      << " pixels over " << tolerance << "\n";
    }
    // No reference is consulted for these files: an exception of any type is the failure looked
    // for.
    for (const QString& folder : family.folders)
        for (const QString& path : GeneratedFiles(folder)) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_NO_THROW(LoadGraphicFromFile(path));
        }
    std::cout << "  " << family.name << ": " << good << " known-good files checked; " << othersLoaded << " of "
              << others << " other files load, the rest are refused\n";
}

// The last argument turns each Family's name into the suffix of its test, so the names must be
// unique and made of letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Families, CorpusReaders,
    ::testing::Values(Family{"Bmp", {"bmp", "dib", "rle"}, 0}, Family{"Jpeg", {"jpg", "jpeg", "jpe", "jfif"}, 0},
                      Family{"Png", {"png"}, 0}, Family{"Gif", {"gif"}, 0}, Family{"Ico", {"ico"}, 1}),
    [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });


// A BMP file with a 40-byte header (plus bit fields when given), built in memory.
QByteArray MakeBmp(int width, int height, int bits, uint32_t compression, const std::vector<QRgb>& palette,
                   const std::vector<uint32_t>& masks, const QByteArray& pixels)
{
    // BMP fields are little-endian: u16 writes the low byte first and u32 the low half first,
    // whatever the byte order of the machine.
    QByteArray out;
    auto u16 = [&](uint32_t v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    // The pixels follow the 14-byte file header, the 40-byte info header, the masks and the
    // palette, each of the last two taking 4 bytes an entry. Two colours and no masks give 62;
    // three masks and no palette give 66.
    const uint32_t offset = 14 + 40 + uint32_t(masks.size() * 4 + palette.size() * 4);
    out.append("BM");
    u32(offset + uint32_t(pixels.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(uint32_t(width));
    // A negative height wraps to its two's complement, so -2 is written as 0xFFFFFFFE. That is how
    // a BMP says its rows run from the top down.
    u32(uint32_t(height));
    u16(1);
    u16(uint32_t(bits));
    u32(compression);
    u32(uint32_t(pixels.size()));
    u32(2835);
    u32(2835);
    u32(uint32_t(palette.size()));
    u32(0);
    // Masks come before the palette, directly behind the info header, where a reader expects them
    // for bit-field files.
    for (uint32_t m : masks)
        u32(m);
    // Dropping the alpha leaves 0x00RRGGBB, which u32 writes as blue, green, red and a zero, the
    // order of a BMP palette entry. Red goes out as 0, 0, 255, 0.
    for (QRgb c : palette)
        u32(c & 0xFFFFFF);
    // The pixels are appended untouched, so the caller must pad each row to a multiple of 4 bytes
    // itself.
    return out + pixels;
}

// Takes ints so that byte values above 127 can be listed without a narrowing error where char is
// signed.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A failed save is recorded as a test failure but does not stop the caller, which then gets
// whatever was written.
QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A 9 x 5 gradient in the given format (alpha 0 in its first column when the format has alpha).
QImage TestImage(QImage::Format format)
{
    // The steps stay within a byte: the last pixel (8, 4) has red 8 * 28 = 224 and green 4 * 60 =
    // 240, the colour the PNG cases expect there.
    QImage image(9, 5, QImage::Format_ARGB32);
    // A 1 x 1 image of the wanted format is made just to ask whether that format has an alpha
    // channel.
    const bool alpha = QImage(1, 1, format).hasAlphaChannel();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            image.setPixel(x, y, qRgba(x * 28, y * 60, 200, alpha && x == 0 ? 0 : 255));
    // Passing through RGB32 first drops any alpha, and ThresholdDither picks the nearest colour
    // instead of scattering pixels. The case that uses this takes its expected colour from the
    // same function, so it does not depend on the palette Qt builds.
    if (format == QImage::Format_Indexed8)
        return image.convertToFormat(QImage::Format_RGB32).convertToFormat(format, Qt::ThresholdDither);
    return image.convertToFormat(format);
}

// Nine pixels a row need a second byte at one bit each, so the rows are not a single full byte.
// The one red pixel at (4, 1) is what the pngMono case looks up.
QImage MonoImage()
{
    QImage image(9, 3, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    // A new QImage holds uninitialised pixels, so the background index has to be set before the
    // single pixel.
    image.fill(0);
    image.setPixel(4, 1, 1);
    return image;
}

TColor ColourAt(const QImage& image, int x, int y) { return QRgbToColor(image.pixel(x, y)); }

// A 2 x 1 GIF: pixels 0 and 1 of a red/blue table, index 1 transparent.
QByteArray TinyGif()
{
    return QByteArray("GIF89a", 6) + Bytes({2, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255}) +
           Bytes({0x21, 0xF9, 4, 1, 0, 0, 1, 0}) + Bytes({0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0}) +
           Bytes({2, 2, 0x44, 0x0A, 0, 0x3B});
}

// The extension selects the reader, format is the pixel format the loaded bitmap must have, and
// colour is what its pixel (x, y) must show.
struct FormatCase {
    const char* name;
    QByteArray file;
    const char* ext;
    TPixelFormat format;
    int x, y;
    TColor colour;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) { return os << c.name; }

class ReaderFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ReaderFormats, PixelFormatFollowsTheFile)
{
    const FormatCase& c = GetParam();
    const auto graphic = LoadBytes(c.file, QLatin1String(c.ext));
    // The cast fails for a graphic that is not itself a TBitmap. JPEG files load as TJPEGImage,
    // which is why they have their own test and no case here.
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic.get());
    ASSERT_TRUE(bitmap);
    // Compared as ints so that a mismatch is printed as two readable numbers.
    EXPECT_EQ(int(bitmap->PixelFormat()), int(c.format));
    EXPECT_EQ(bitmap->PixelColor(c.x, c.y), c.colour);
}

// Index n has the grey level 85 * n, so a wrong index shows up as a clearly different colour: 2
// must read as 170.
const std::vector<QRgb> kGrey4 = {qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170), qRgb(255, 255, 255)};

// The expected format need not equal the depth of the file. Two-bit pixels arrive as pf4bit: 0x1B,
// 0x80 holds the indices 0, 1, 2, 3, 2, so pixel 4 is grey 170. The 4-4-4 bit fields arrive as
// pf24bit: the value 0x0F0F has red 15, green 0 and blue 15, which scale to 255, 0, 255.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderFormats,
    ::testing::Values(
        // Bottom-up rows: the first file row is the bottom one.
        FormatCase{"bmp1", MakeBmp(3, 2, 1, 0, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, {}, Bytes({0x20, 0, 0, 0, 0x80, 0, 0, 0})), "bmp", TPixelFormat::pf1bit, 0, 0, clRed},
        FormatCase{"bmp2", MakeBmp(5, 1, 2, 0, kGrey4, {}, Bytes({0x1B, 0x80, 0, 0})), "bmp", TPixelFormat::pf4bit, 4, 0, RGBColor(170, 170, 170)},
        FormatCase{"bmp4", MakeBmp(3, 1, 4, 0, kGrey4, {}, Bytes({0x01, 0x30, 0, 0})), "bmp", TPixelFormat::pf4bit, 2, 0, clWhite},
        FormatCase{"bmp8", MakeBmp(2, 1, 8, 0, kGrey4, {}, Bytes({2, 1, 0, 0})), "dib", TPixelFormat::pf8bit, 0, 0, RGBColor(170, 170, 170)},
        FormatCase{"bmp16", MakeBmp(1, 1, 16, 0, {}, {}, Bytes({0x00, 0x7C, 0, 0})), "bmp", TPixelFormat::pf15bit, 0, 0, clRed},
        FormatCase{"bmp565", MakeBmp(1, 1, 16, 3, {}, {0xF800, 0x7E0, 0x1F}, Bytes({0xE0, 0x07, 0, 0})), "bmp", TPixelFormat::pf16bit, 0, 0, RGBColor(0, 255, 0)},
        FormatCase{"bmp444", MakeBmp(1, 1, 16, 3, {}, {0xF00, 0xF0, 0xF}, Bytes({0x0F, 0x0F, 0, 0})), "bmp", TPixelFormat::pf24bit, 0, 0, RGBColor(255, 0, 255)},
        FormatCase{"bmp24", MakeBmp(1, 1, 24, 0, {}, {}, Bytes({1, 2, 3, 0})), "bmp", TPixelFormat::pf24bit, 0, 0, RGBColor(3, 2, 1)},
        FormatCase{"bmp32", MakeBmp(1, 1, 32, 0, {}, {}, Bytes({1, 2, 3, 0})), "bmp", TPixelFormat::pf32bit, 0, 0, RGBColor(3, 2, 1)},
        FormatCase{"bmpTopDown", MakeBmp(1, -2, 8, 0, kGrey4, {}, Bytes({3, 0, 0, 0, 0, 0, 0, 0})), "bmp", TPixelFormat::pf8bit, 0, 0, clWhite},
        // RLE8: a run of two 3s, a delta over one row, one 2; skipped pixels keep index 0.
        FormatCase{"rle8", MakeBmp(3, 3, 8, 1, kGrey4, {}, Bytes({2, 3, 0, 2, 0, 1, 1, 2, 0, 1})), "rle", TPixelFormat::pf8bit, 0, 1, clBlack},
        FormatCase{"rle8run", MakeBmp(3, 3, 8, 1, kGrey4, {}, Bytes({2, 3, 0, 2, 0, 1, 1, 2, 0, 1})), "rle", TPixelFormat::pf8bit, 1, 2, clWhite},
        FormatCase{"pngIndexed", Encoded(TestImage(QImage::Format_Indexed8), "PNG"), "png", TPixelFormat::pf8bit, 8, 4, ColourAt(TestImage(QImage::Format_Indexed8), 8, 4)},
        FormatCase{"pngMono", Encoded(MonoImage(), "PNG"), "png", TPixelFormat::pf1bit, 4, 1, clRed},
        FormatCase{"pngGrey", Encoded(TestImage(QImage::Format_Grayscale8), "PNG"), "png", TPixelFormat::pf8bit, 3, 2, ColourAt(TestImage(QImage::Format_Grayscale8), 3, 2)},
        FormatCase{"pngRgb", Encoded(TestImage(QImage::Format_RGB32), "PNG"), "png", TPixelFormat::pf24bit, 8, 4, RGBColor(224, 240, 200)},
        FormatCase{"pngRgba", Encoded(TestImage(QImage::Format_ARGB32), "PNG"), "png", TPixelFormat::pf32bit, 8, 4, RGBColor(224, 240, 200)},
        FormatCase{"gif", TinyGif(), "gif", TPixelFormat::pf8bit, 0, 0, clRed}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Transparent pixels lie on white whatever colour the palette gives their
// index, and no opaque pixel shares the colour they are keyed by.
TEST(BasicReaders, GifTransparentIndexLiesOnWhite)
{
    // 2 x 1, pixel 0 index 0, pixel 1 index 1 (transparent), table of two.
    auto gif = [](std::initializer_list<int> table) {
        // Same layout as TinyGif, with the colour table left to the case. It must be given six
        // values, red, green and blue for each of two entries, or the blocks behind it shift.
        return QByteArray("GIF89a", 6) + Bytes({2, 0, 1, 0, 0x80, 0, 0}) + Bytes(table) +
               Bytes({0x21, 0xF9, 4, 1, 0, 0, 1, 0}) + Bytes({0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0}) +
               Bytes({2, 2, 0x44, 0x0A, 0, 0x3B});
    };
    struct Case {
        const char* name;
        QByteArray file;
        TColor opaque;
    };
    // The last two cases rule out simple choices of key: keeping the palette's own colour would
    // clash with the opaque black, and plain white would clash with the opaque white.
    const Case cases[] = {
        {"red and a blue transparent entry", TinyGif(), clRed},
        {"the transparent entry as black as the opaque one", gif({0, 0, 0, 0, 0, 0}), clBlack},
        {"an opaque white beside the transparent entry", gif({255, 255, 255, 0, 0, 0}), clWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto graphic = LoadBytes(c.file, QStringLiteral("gif"));
        const auto* bitmap = dynamic_cast<const TBitmap*>(graphic.get());
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(bitmap->Transparent());
        const TColor key = bitmap->TransparentColor() & 0xFFFFFF;
        EXPECT_EQ(bitmap->PixelColor(1, 0), key);
        EXPECT_EQ(bitmap->PixelColor(0, 0), c.opaque);
        // Shown() matches by colour, so an equal key would clear the opaque pixel as well.
        EXPECT_NE(key, c.opaque) << "the opaque pixel would turn see-through";
        // Near white: drawn without the key it still lies on white.
        EXPECT_GE(GetRValue(key) + GetGValue(key) + GetBValue(key), 3 * 250);
        const TBitmap shown = Shown(*graphic);
        // At 4 bytes a pixel with alpha last, byte 7 is the alpha of pixel 1 and byte 3 that of
        // pixel 0.
        EXPECT_EQ(shown.ConstScanLine(0)[7], 0) << "the transparent pixel is see-through";
        EXPECT_EQ(shown.ConstScanLine(0)[3], 255) << "the opaque pixel is not";
    }
}

TEST(BasicReaders, EightBitBmpStaysEightBitAndJpegIsConverted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The upper-case extension makes the test cover a lookup that ignores case as well.
    const QString bmp = dir.filePath(QStringLiteral("palette.BMP"));
    const QString jpg = dir.filePath(QStringLiteral("photo.jpg"));
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(MakeBmp(2, 1, 8, 0, kGrey4, {}, Bytes({2, 1, 0, 0})));
    // Closed before loading, so that the buffered bytes are in the file when the picture reads it.
    f.close();
    QImage photo(9, 5, QImage::Format_RGB32);
    // One flat colour keeps the loss of JPEG coding small enough for the tolerance of 3 a channel
    // below.
    photo.fill(qRgb(224, 240, 200));
    ASSERT_TRUE(photo.save(jpg, "JPEG", 95));

    TPicture picture;
    picture.LoadFromFile(bmp);
    ASSERT_TRUE(picture.HasBitmap());
    EXPECT_EQ(picture.Bitmap().PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(picture.Bitmap().Palette().size(), 4u);

    // The same TPicture is used again, so this also checks that a second load replaces the bitmap
    // of the first.
    picture.LoadFromFile(jpg);
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic());
    ASSERT_TRUE(jpeg);
    // The picture keeps the JPEG as its own graphic type; pixels in a bitmap format appear with
    // this conversion.
    const auto bitmap = GraphicToBitmap(jpeg);
    EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap->Width(), 9);
    EXPECT_EQ(bitmap->Height(), 5);
    const TColor c = bitmap->PixelColor(8, 4);
    EXPECT_NEAR(GetRValue(c), 224, 3);
    EXPECT_NEAR(GetGValue(c), 240, 3);
    EXPECT_NEAR(GetBValue(c), 200, 3);
}

struct HostileCase {
    const char* name;
    QByteArray file;
    const char* ext;
};

std::ostream& operator<<(std::ostream& os, const HostileCase& c) { return os << c.name; }

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

// Passing needs an Exception with a message. A file that loads reaches FAIL, and an exception of
// another type escapes the catch and fails the test too.
TEST_P(HostileFiles, RaiseAClearError)
{
    const HostileCase& c = GetParam();
    try {
        LoadBytes(c.file, QLatin1String(c.ext));
        FAIL() << "loaded";
    } catch (const Exception& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

// Keeps the first bytes. A 4 x 4 BMP of 24 bits has 54 header bytes and 48 pixel bytes, so a cut
// at 80 leaves 26 pixel bytes, and one at 30 ends inside the info header.
QByteArray Cut(const QByteArray& file, int keep) { return file.left(keep); }

// Starts from a valid 1 x 1 PNG and changes the size it declares, so that the size is the one
// thing a reader can object to first.
QByteArray HugePng()
{
    QByteArray png = Encoded(QImage(1, 1, QImage::Format_RGB32), "PNG");
    // IHDR width and height.
    const char huge[8] = {0, 1, (char)0x86, (char)0xA0, 0, 1, (char)0x86, (char)0xA0};
    // The width starts at 16, behind the 8-byte signature, the chunk's length and its type. Each
    // value is big-endian: 0x000186A0 is 100000.
    png.replace(16, 8, QByteArray(huge, 8));
    // The chunk's CRC (over its type and data) made right again.
    uint32_t crc = 0xFFFFFFFFu;
    // Bytes 12 to 28 are the 4 of the chunk type and the 13 of its data. With a stale checksum a
    // reader could refuse the file for that and not reach the size.
    for (int i = 12; i < 29; ++i) {
        crc ^= uint8_t(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // Stored behind the data at 29, highest byte first, with shifts of 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileFiles,
    ::testing::Values(
        HostileCase{"bmpHuge", MakeBmp(100000, 100000, 8, 0, kGrey4, {}, Bytes({0, 0, 0, 0})), "bmp"},
        HostileCase{"bmpCutPixels", Cut(MakeBmp(4, 4, 24, 0, {}, {}, QByteArray(48, 'x')), 80), "bmp"},
        HostileCase{"bmpCutHeader", Cut(MakeBmp(4, 4, 24, 0, {}, {}, QByteArray(48, 'x')), 30), "bmp"},
        HostileCase{"bmpEmbeddedPng", MakeBmp(4, 4, 0, 5, {}, {}, QByteArray(48, 'x')), "bmp"},
        HostileCase{"bmpEmpty", QByteArray(), "bmp"},
        HostileCase{"jpgGarbage", Bytes({0xFF, 0xD8, 0xFF, 0x01, 1, 2, 3}), "jpg"},
        HostileCase{"jpgEmpty", QByteArray(), "jpeg"},
        HostileCase{"pngCut", Cut(Encoded(TestImage(QImage::Format_RGB32), "PNG"), 60), "png"},
        HostileCase{"pngHuge", HugePng(), "png"},
        HostileCase{"pngEmpty", QByteArray(), "png"},
        HostileCase{"gifCut", Cut(TinyGif(), 10), "gif"},
        HostileCase{"gifEmpty", QByteArray(), "gif"},
        HostileCase{"icoEntryPastEnd", Bytes({0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 1, 0, 0, 0, 16, 0, 0}), "ico"},
        HostileCase{"icoEmpty", QByteArray(), "ico"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Headers that claim more pixels than a picture may have are refused with
// one text naming the size, whichever reader sees them.
TEST(BasicReaders, HugeHeadersAreRefusedWithTheSameText)
{
    const QByteArray jpeg = Bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0x11, 0,
                                   0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0, 0, 0xFF, 0xD9});
    const QByteArray gif = QByteArray("GIF89a") + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}) +
                           Bytes({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x4C, 0x01, 0, 0x3B});
    // The 6-byte icon header and the first 8 bytes of its one 16-byte entry; the image's length
    // and offset are appended below.
    QByteArray ico = Bytes({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0});
    const QByteArray png = HugePng();
    // The length of the embedded PNG, lowest byte first as icon files store it.
    for (int shift = 0; shift < 32; shift += 8)
        ico.append(char((png.size() >> shift) & 0xFF));
    // The image begins at 22, the 6 bytes of the header plus the 16 of the single entry.
    ico += Bytes({22, 0, 0, 0}) + png;
    const struct {
        const char* ext;
        QByteArray file;
        const char* size;
    } cases[] = {
        {"bmp", MakeBmp(100000, 100000, 8, 0, kGrey4, {}, Bytes({0, 0, 0, 0})), "100000 x 100000"},
        {"png", png, "100000 x 100000"},
        {"jpg", jpeg, "65535 x 65535"},
        {"gif", gif, "65535 x 65535"},
        {"ico", ico, "100000 x 100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        try {
            LoadBytes(c.file, QLatin1String(c.ext));
            // ADD_FAILURE and not FAIL, so that the remaining formats are still tried.
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            // The whole text is compared, so rewording the message or formatting the size
            // differently in one reader breaks this test.
            EXPECT_EQ(e.message().toStdString(), "Picture too large (" + std::string(c.size) + ")");
        }
    }
}

// Inputs the fuzz targets once crashed on: each must now be refused cleanly.
TEST(BasicReaders, FuzzRegressionsAreRefused)
{
    // Each file in the folder is a case of its own, so a new one needs no change here; its suffix
    // selects the reader and must therefore be a known extension.
    const QFileInfoList files = QDir(FixtureDir() + QStringLiteral("/fuzz")).entryInfoList(QDir::Files);
    for (const QFileInfo& info : files) {
        SCOPED_TRACE(info.fileName().toStdString());
        QFile f(info.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_THROW(LoadBytes(f.readAll(), info.suffix()), Exception);
    }
}

} // namespace
