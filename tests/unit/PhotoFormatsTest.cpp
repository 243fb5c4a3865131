// SPDX-License-Identifier: MIT
// The photo formats (HEIC, AVIF, WebP, JPEG XL): files made by the formats'
// reference encoders open as their reference decoders show them; our WebP
// and AVIF files open in those decoders and in ImageMagick; damaged files
// are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include "ProfileSupport.h"
#include "TestSupport.h"
#include "platform/Picture.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/photo/AvifReader.h"
#include "platform/codecs/photo/HeifReader.h"
#include "platform/codecs/photo/WebpReader.h"
#include "platform/Writers.h"

namespace {

bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty(); }

// Runs a command line; true when it ends with status 0.
bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        std::cerr << program.toStdString() << ": " << p.readAll().toStdString() << "\n";
    return ok;
}

// Runs a reference encoder: its own arguments, the source, the flag that
// comes before the output (if it has one), the output.
bool Encode(const char* encoder, QStringList args, const char* outputFlag, const QString& source,
            const QString& output)
{
    args << source;
    if (outputFlag)
        args << QLatin1String(outputFlag);
    return RunTool(QLatin1String(encoder), args << output);
}

// A small photo-like picture: smooth gradients, a sharp edge and fine
// detail, so that lossy coding has work to do everywhere. Translucent on
// the left when withAlpha is set (fully transparent in the first column).
QImage TestPicture(int width, int height, bool withAlpha = false, bool grey = false)
{
    QImage image(width, height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int r = x * 255 / width, g = y * 255 / height, b = (x > width / 2) ? 220 : 40;
            if ((x / 3 + y / 3) % 2)
                b -= 20;
            if (grey)
                r = g = b = (r + g + b) / 3;
            const int a = !withAlpha ? 255 : x == 0 ? 0 : x < width / 3 ? 128 : 255;
            image.setPixel(x, y, qRgba(r, g, b, a));
        }
    return image;
}

// The mean difference per channel of our picture and a reference, both
// laid on white.
double MeanDifference(const TBitmap& ours, const QImage& reference)
{
    if (ours.Width() != reference.width() || ours.Height() != reference.height())
        return 1e9;
    TBitmap flat(ours);
    flat.SetPixelFormat(TPixelFormat::pf24bit);
    const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < ref.height(); ++y) {
        const uint8_t* o = flat.ConstScanLine(y);
        const auto* r = reinterpret_cast<const QRgb*>(ref.constScanLine(y));
        for (int x = 0; x < ref.width(); ++x) {
            const int a = qAlpha(r[x]);
            const int rc[3] = {qBlue(r[x]), qGreen(r[x]), qRed(r[x])};
            for (int c = 0; c < 3; ++c)
                sum += std::abs((rc[c] * a + 255 * (255 - a) + 127) / 255 - int(o[3 * x + c]));
        }
    }
    return sum / (3.0 * ref.width() * ref.height());
}

std::unique_ptr<TBitmap> Load(const QString& file)
{
    auto graphic = LoadGraphicFromFile(file);
    auto* bitmap = dynamic_cast<TBitmap*>(graphic.get());
    if (!bitmap)
        return nullptr;
    graphic.release();
    return std::unique_ptr<TBitmap>(bitmap);
}

struct ReferenceCase {
    const char* name;
    const char* ext;
    const char* encoder;
    QStringList encoderArgs; // before the input and output names
    const char* decoder;
    bool alpha = false;
    bool grey = false;
    bool sixteenBits = false; // the source PNG has 16 bits a channel
    const char* outputFlag = nullptr; // given before the output name, when the encoder needs one
};

std::ostream& operator<<(std::ostream& os, const ReferenceCase& c) { return os << c.name; }

class FromReferenceEncoders : public testing::TestWithParam<ReferenceCase> {};

// A file made by the reference encoder opens within one level on average
// of what the reference decoder shows, alpha laid on white on both sides.
TEST_P(FromReferenceEncoders, OpenAsTheReferenceDecoderShows)
{
    const ReferenceCase& c = GetParam();
    REQUIRE_INPUT(HaveTool(c.encoder), "the reference encoder " << c.encoder);
    REQUIRE_INPUT(HaveTool(c.decoder), "the reference decoder " << c.decoder);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.png"));
    const QString file = dir.filePath(QStringLiteral("picture.") + QLatin1String(c.ext));
    const QString decoded = dir.filePath(QStringLiteral("decoded.png"));
    QImage picture = TestPicture(61, 47, c.alpha, c.grey);
    if (c.sixteenBits)
        picture = picture.convertToFormat(QImage::Format_RGBX64);
    if (c.grey)
        picture = picture.convertToFormat(c.sixteenBits ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
    ASSERT_TRUE(picture.save(source));
    ASSERT_TRUE(Encode(c.encoder, c.encoderArgs, c.outputFlag, source, file));
    const QStringList decoderArgs = QLatin1String(c.decoder) == QLatin1String("dwebp")
                                        ? QStringList{file, QStringLiteral("-o"), decoded}
                                        : QStringList{file, decoded};
    ASSERT_TRUE(RunTool(QLatin1String(c.decoder), decoderArgs));
    const QImage reference(decoded);
    ASSERT_FALSE(reference.isNull());

    const auto ours = Load(file);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->PixelFormat(), c.alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    EXPECT_LE(MeanDifference(*ours, reference), 1.0);
    // And close to the picture that was encoded (the lossy ones only roughly).
    EXPECT_LE(MeanDifference(*ours, picture), 6.0);
}

const QStringList kNone;

INSTANTIATE_TEST_SUITE_P(
    PhotoFormats, FromReferenceEncoders,
    testing::Values(
        ReferenceCase{"webpLossy", "webp", "cwebp", {"-quiet", "-q", "80"}, "dwebp", false, false, false, "-o"},
        ReferenceCase{"webpLosslessAlpha", "webp", "cwebp", {"-quiet", "-lossless"}, "dwebp", true, false, false, "-o"},
        ReferenceCase{"webpLossyAlpha", "webp", "cwebp", {"-quiet", "-q", "90"}, "dwebp", true, false, false, "-o"},
        ReferenceCase{"avif8", "avif", "avifenc", {"-s", "8"}, "avifdec"},
        ReferenceCase{"avif10Alpha", "avif", "avifenc", {"-s", "8", "-d", "10"}, "avifdec", true},
        ReferenceCase{"avif12Grey", "avif", "avifenc", {"-s", "8", "-d", "12", "-y", "400"}, "avifdec", false, true, true},
        ReferenceCase{"heic", "heic", "heif-enc", {"-q", "80"}, "heif-convert", false, false, false, "-o"},
        ReferenceCase{"heicAlpha", "heic", "heif-enc", {"-q", "80"}, "heif-convert", true, false, false, "-o"},
        ReferenceCase{"jxlLossy", "jxl", "cjxl", {"-q", "80"}, "djxl"},
        ReferenceCase{"jxl16Lossless", "jxl", "cjxl", {"-d", "0"}, "djxl", false, false, true},
        ReferenceCase{"jxlGrey", "jxl", "cjxl", {"-d", "0"}, "djxl", false, true}),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

// A HEIC file whose image is stored turned (an irot box, as phones write
// it) opens upright. The file is made with libheif's own encoder.
TEST(PhotoFormats, RotatedHeicOpensUpright)
{
    // 40 x 20, red on the left quarter; stored turned by a quarter so that
    // it shows upright once the file's rotation is applied.
    QImage upright(40, 20, QImage::Format_RGB32);
    upright.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            upright.setPixel(x, y, qRgb(255, 0, 0));
    const QImage stored = upright.transformed(QTransform().rotate(-90)); // 20 x 40, red at the bottom

    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    ASSERT_EQ(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code, heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = nullptr;
    ASSERT_EQ(heif_image_create(stored.width(), stored.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code,
              heif_error_Ok);
    heif_image_add_plane(image, heif_channel_interleaved, stored.width(), stored.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const QRgb p = stored.pixel(x, y);
            uint8_t* out = plane + y * stride + 3 * x;
            out[0] = uint8_t(qRed(p));
            out[1] = uint8_t(qGreen(p));
            out[2] = uint8_t(qBlue(p));
        }
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation_rotate_90_cw;
    EXPECT_EQ(heif_context_encode_image(ctx, image, encoder, options, nullptr).code, heif_error_Ok);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("turned.heic"));
    EXPECT_EQ(heif_context_write_to_file(ctx, file.toLocal8Bit().constData()).code, heif_error_Ok);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);

    const auto ours = Load(file);
    ASSERT_TRUE(ours);
    ASSERT_EQ(ours->Width(), 40);
    ASSERT_EQ(ours->Height(), 20);
    EXPECT_LE(MeanDifference(*ours, upright), 4.0);
}

// A 20 x 40 picture stored as a one-tile grid and turned to 40 x 20 (as
// libheif writes a turned image), with one size claim changed each: the HEVC
// decoder allocates what its stream says, so a claim beyond the image plus
// the coding alignment is refused before decoding. The file as it was opens
// (RotatedHeicOpensUpright).
TEST(PhotoFormats, HeicCodedSizesBeyondTheImageAreRefused)
{
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"heic-grid-larger-than-image.heic", "Damaged HEIF file: the grid is larger than the image"},
        {"heic-tile-wider-than-image.heic", "Damaged HEIF file: a coded picture is larger than the image"},
        {"heic-tile-data-wider-than-image.heic", "Damaged HEIF file: a coded picture is larger than the image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = FixtureDir() + QStringLiteral("/readers/") + QLatin1String(c.file);
        try {
            Load(file);
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message().toStdString(), c.error);
        }
    }
}

// An AVIF file's rotation (irot, quarter turns anticlockwise) and mirroring
// (imir: 0 exchanges top and bottom, 1 left and right) are applied, turn
// first. The reference decoder shows the stored picture; Qt turns it.
TEST(PhotoFormats, AvifTurnsAndMirrorsAsTheFileSays)
{
    REQUIRE_INPUT(HaveTool("avifenc") && HaveTool("avifdec"), "avifenc and avifdec");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("s.png"));
    ASSERT_TRUE(TestPicture(40, 24).save(source));
    const struct {
        int turns, mirror; // mirror -1: none
    } cases[] = {{1, -1}, {2, -1}, {3, -1}, {0, 0}, {0, 1}, {1, 1}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "irot " << c.turns << " imir " << c.mirror);
        const QString file = dir.filePath(QStringLiteral("t.avif"));
        const QString stored = dir.filePath(QStringLiteral("stored.png"));
        QStringList args = {QStringLiteral("-s"), QStringLiteral("9"), QStringLiteral("--irot"), QString::number(c.turns)};
        if (c.mirror >= 0)
            args << QStringLiteral("--imir") << QString::number(c.mirror);
        ASSERT_TRUE(RunTool(QStringLiteral("avifenc"), args << source << file));
        ASSERT_TRUE(RunTool(QStringLiteral("avifdec"), {file, stored}));
        QImage expected = QImage(stored).transformed(QTransform().rotate(-90 * c.turns));
        if (c.mirror >= 0)
            expected = expected.mirrored(c.mirror == 1, c.mirror == 0);
        const auto ours = Load(file);
        ASSERT_TRUE(ours);
        EXPECT_LE(MeanDifference(*ours, expected), 1.0);
    }
}

// Transparent pixels of a WebP file lie on white when shown, as those of
// a PNG file do.
TEST(PhotoFormats, AlphaWebpLiesOnWhite)
{
    REQUIRE_INPUT(HaveTool("cwebp"), "the reference encoder cwebp");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.png"));
    const QString file = dir.filePath(QStringLiteral("a.webp"));
    ASSERT_TRUE(TestPicture(30, 10, true).save(source));
    ASSERT_TRUE(RunTool(QStringLiteral("cwebp"), {QStringLiteral("-quiet"), QStringLiteral("-lossless"), source,
                                              QStringLiteral("-o"), file}));
    TPicture picture;
    picture.LoadFromFile(file);
    TBitmap shown;
    shown.Assign(*picture.Graphic());
    shown.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(shown.PixelColor(0, 5), clWhite);
    // Half covered: between the colour and white.
    const TColor half = shown.PixelColor(5, 5);
    EXPECT_GT(GetBValue(half), 40 + 10);
}

// Our files open in the reference decoders and in ImageMagick, close to
// the picture saved; a palette picture is kept exactly in WebP, alpha is
// kept in both formats, and a profile given to the writer is in the file.
TEST(PhotoFormats, OurFilesOpenElsewhere)
{
    REQUIRE_INPUT(HaveTool("dwebp") && HaveTool("avifdec"), "the reference decoders dwebp and avifdec");
    REQUIRE_INPUT(HaveTool("convert"), "ImageMagick's convert");
    QTemporaryDir dir;
    const QImage photo = TestPicture(64, 48);
    const QImage translucent = TestPicture(64, 48, true);
    for (const char* ext : {"webp", "avif"}) {
        for (bool alpha : {false, true}) {
            SCOPED_TRACE(std::string(ext) + (alpha ? " with alpha" : ""));
            const QImage& picture = alpha ? translucent : photo;
            const QString file = dir.filePath(QStringLiteral("ours%1.%2").arg(alpha).arg(QLatin1String(ext)));
            WritePictureFile(TBitmap::FromImage(picture), file);
            const QString viaReference = file + QStringLiteral(".ref.png");
            const QString viaMagick = file + QStringLiteral(".im.png");
            ASSERT_TRUE(QLatin1String(ext) == QLatin1String("webp")
                            ? RunTool(QStringLiteral("dwebp"), {QStringLiteral("-quiet"), file, QStringLiteral("-o"), viaReference})
                            : RunTool(QStringLiteral("avifdec"), {file, viaReference}));
            ASSERT_TRUE(RunTool(QStringLiteral("convert"), {file, viaMagick}));
            const auto back = Load(file);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->PixelFormat(), alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
            EXPECT_LE(MeanDifference(*back, picture), 6.0);
            EXPECT_LE(MeanDifference(*back, QImage(viaReference)), 1.0);
            // ImageMagick's own colour conversion may differ a little more;
            // the ImageMagick of Debian 12 drops the alpha of AVIF files, so
            // there it only has to open them.
            const QImage magick(viaMagick);
            EXPECT_EQ(magick.size(), picture.size());
            if (!alpha || QLatin1String(ext) == QLatin1String("webp"))
                EXPECT_LE(MeanDifference(*back, magick), 3.0);
        }
    }

    // Few colours in a palette: lossless, every pixel as it was.
    QImage palette = TestPicture(40, 30).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const TBitmap paletteBitmap = TBitmap::FromImage(palette);
    ASSERT_EQ(paletteBitmap.PixelFormat(), TPixelFormat::pf8bit);
    const QString lossless = dir.filePath(QStringLiteral("palette.webp"));
    WritePictureFile(paletteBitmap, lossless);
    EXPECT_TRUE(FileBytes(lossless).contains("VP8L"));
    const auto back = Load(lossless);
    ASSERT_TRUE(back);
    EXPECT_EQ(MeanDifference(*back, palette), 0.0);

    // The profile goes into the file as given.
    const QByteArray icc = WideGamutProfile();
    SaveOptions options;
    options.photo.icc = icc;
    const QString webp = dir.filePath(QStringLiteral("icc.webp"));
    const QString avif = dir.filePath(QStringLiteral("icc.avif"));
    WritePictureFile(TBitmap::FromImage(photo), webp, options);
    WritePictureFile(TBitmap::FromImage(photo), avif, options);
    const QByteArray webpBytes = FileBytes(webp), avifBytes = FileBytes(avif);
    EXPECT_EQ(DecodeWebp(ByteView(reinterpret_cast<const uint8_t*>(webpBytes.constData()), std::size_t(webpBytes.size()))).icc, icc);
    EXPECT_EQ(DecodeAvif(ByteView(reinterpret_cast<const uint8_t*>(avifBytes.constData()), std::size_t(avifBytes.size()))).icc, icc);
}

// A lower quality gives a smaller file; the default is 80.
TEST(PhotoFormats, QualitySetsTheSize)
{
    QTemporaryDir dir;
    const TBitmap photo = TBitmap::FromImage(TestPicture(96, 64));
    for (const char* ext : {"webp", "avif"}) {
        SCOPED_TRACE(ext);
        qint64 sizes[3];
        const int qualities[3] = {30, 0, 95};
        for (int i = 0; i < 3; ++i) {
            const QString file = dir.filePath(QStringLiteral("q%1.%2").arg(i).arg(QLatin1String(ext)));
            SaveOptions options; // 0: left at the default
            if (qualities[i])
                options.quality = qualities[i];
            WritePictureFile(photo, file, options);
            sizes[i] = QFileInfo(file).size();
        }
        EXPECT_LT(sizes[0], sizes[1]);
        EXPECT_LT(sizes[1], sizes[2]);
        SaveOptions eighty;
        eighty.quality = 80;
        const QString file = dir.filePath(QStringLiteral("q80.") + QLatin1String(ext));
        WritePictureFile(photo, file, eighty);
        EXPECT_EQ(FileBytes(file), FileBytes(dir.filePath(QStringLiteral("q1.") + QLatin1String(ext))));
    }
}

// Damaged, cut and hostile files are refused with an error and leave the
// picture as it was.
TEST(PhotoFormats, DamagedFilesAreRefused)
{
    struct Maker {
        const char* ext;
        const char* encoder;
        QStringList args;
        const char* outputFlag;
    };
    const Maker makers[] = {
        {"webp", "cwebp", {"-quiet", "-q", "80"}, "-o"},
        {"avif", "avifenc", {"-s", "9"}, nullptr},
        {"heic", "heif-enc", {"-q", "60"}, "-o"},
        {"jxl", "cjxl", {"-q", "80"}, nullptr},
    };
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("s.png"));
    ASSERT_TRUE(TestPicture(64, 48).save(source));
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.ext);
        REQUIRE_INPUT(HaveTool(m.encoder), "the reference encoder " << m.encoder);
        const QString good = dir.filePath(QStringLiteral("good.") + QLatin1String(m.ext));
        ASSERT_TRUE(Encode(m.encoder, m.args, m.outputFlag, source, good));
        const QByteArray bytes = FileBytes(good);
        ASSERT_GT(bytes.size(), 64);

        QByteArray flipped = bytes;
        for (qsizetype i = bytes.size() / 3; i < bytes.size(); i += 7)
            flipped[i] = char(flipped[i] ^ 0x5A);
        QByteArray hugeSize = bytes;
        // HEIF and AVIF give the size in an 'ispe' box: claim 70000 x 70000.
        if (const qsizetype ispe = bytes.indexOf("ispe"); ispe > 0) {
            for (int side = 0; side < 2; ++side) {
                const uint32_t v = 70000;
                for (int b = 0; b < 4; ++b)
                    hugeSize[ispe + 8 + 4 * side + b] = char(v >> (24 - 8 * b));
            }
        }
        const struct {
            const char* what;
            QByteArray data;
        } damaged[] = {
            {"cut in half", bytes.left(bytes.size() / 2)},
            {"only the header", bytes.left(40)},
            {"cut by one byte", bytes.left(bytes.size() - 1)},
            {"damaged data", flipped},
            {"a huge size", hugeSize},
        };
        for (const auto& d : damaged) {
            SCOPED_TRACE(d.what);
            if (d.data == bytes)
                continue; // no size box in this format
            const QString file = dir.filePath(QStringLiteral("bad.") + QLatin1String(m.ext));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(d.data);
            f.close();
            TPicture picture;
            picture.SetBitmap(GradientBitmap(4, 4));
            try {
                picture.LoadFromFile(file);
                // A flipped byte may fall where the decoder does not look;
                // what it shows then must be the whole picture.
                EXPECT_EQ(std::string(d.what), "damaged data");
                EXPECT_EQ(picture.Width(), 64);
            } catch (const Exception& e) {
                EXPECT_FALSE(e.message().isEmpty());
                EXPECT_EQ(picture.Width(), 4);
            }
        }
    }
}

} // namespace
