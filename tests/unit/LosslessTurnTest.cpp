// SPDX-License-Identifier: MIT
// Quarter turns of a JPEG into a JPEG by mervane-convert: done on the DCT
// blocks they lose nothing (four turns give back the very pixels), they
// look like the decoded picture turned, they carry the source's profile
// and metadata by the rules of a save, and a picture whose sides are not
// whole blocks, a damaged file, or one stored sideways is decoded and
// turned as any other picture, at its full size.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <turbojpeg.h>

#include "BitmapCheck.h"
#include "ProfileSupport.h"
#include "ScanScriptJpeg.h"
#include "TestSupport.h"
#include "imaging/Commands.h"
#include "imaging/PixelRoutines.h"
#include "platform/Picture.h"
#include "platform/codecs/read/PhotoReading.h"
#include "platform/Writers.h"
#include "tools/convert/LosslessTurn.h"

namespace {

int runTool(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral(CONVERT_TOOL), args);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

// Loaded as mervane-convert loads it.
void load(TPicture& picture, const QString& file)
{
    picture.LoadFromFile(file);
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic()));
}

TBitmap decoded(const QString& file)
{
    TPicture picture;
    load(picture, file);
    TBitmap b = picture.Bitmap();
    b.SetPixelFormat(TPixelFormat::pf24bit);
    return b;
}

// The decoded source, turned as the window turns it.
TBitmap turnedPixels(const QString& file, Turn turn)
{
    TPicture picture;
    load(picture, file);
    TurnPicture(picture, turn);
    TBitmap b = picture.Bitmap();
    b.SetPixelFormat(TPixelFormat::pf24bit);
    return b;
}

PhotoInfo photoOf(const QString& file)
{
    const QByteArray bytes = FileBytes(file);
    return ReadJpegPhoto(ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
}

// A JPEG of our writer (colour, 2 x 2 chroma blocks: 16-pixel MCUs) with a
// colour profile, and a comment marker after the start of image.
QString jpegWithComment(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    const QString file = dir.filePath(name);
    SaveOptions options;
    options.photo.icc = WideGamutProfile();
    WritePictureFile(NoiseBitmap(width, height, uint32_t(width)), file, options);
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QByteArray bytes = f.readAll();
    f.close();
    const QByteArray text = "a comment";
    QByteArray comment("\xFF\xFE", 2);
    comment += char(0);
    comment += char(text.size() + 2);
    bytes.insert(2, comment + text);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return file;
}

// The same file stored sideways: an EXIF block with orientation 6 after
// the start of image.
QString storedSideways(const QTemporaryDir& dir)
{
    const QString file = jpegWithComment(dir, QStringLiteral("sideways.jpg"), 64, 48);
    QByteArray bytes = FileBytes(file);
    const QByteArray tiff("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    QByteArray app1("\xFF\xE1\0\0Exif\0\0", 10);
    app1[3] = char(2 + 6 + tiff.size());
    bytes.insert(2, app1 + tiff);
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return file;
}

// The turned blocks decode to the turned pixels but for the decoder's
// rounding and chroma smoothing, which are not the same across as down.
// (Decoding, turning and encoding again is off by up to 40 on this picture.)
constexpr int kJpegTolerance = 4;

struct TjHandle {
    tjhandle h;
    explicit TjHandle(tjhandle handle) : h(handle) {}
    ~TjHandle() { tjDestroy(h); }
};

// A JPEG made by TurboJPEG from a noisy gradient, in the given chroma
// sampling (TJSAMP_*), progressive or not.
QByteArray tjJpeg(int width, int height, int sampling, bool progressive)
{
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                rgb[(std::size_t(y) * width + x) * 3 + c] = uint8_t(x * (3 + c) + y * (5 - c) + (seed >> 27));
            }
    TjHandle tj(tjInitCompress());
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int flags = progressive ? TJFLAG_PROGRESSIVE : 0;
    if (tjCompress2(tj.h, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, sampling, 90, flags) != 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(jpeg), qsizetype(size));
    tjFree(jpeg);
    return bytes;
}

// TurboJPEG's own lossless turn, refusing to cut blocks off (and, with
// flags, a damaged file); empty where it refuses.
QByteArray tjTurned(const QByteArray& jpeg, int quarterTurns, int flags = 0)
{
    static const TJXOP ops[] = {TJXOP_NONE, TJXOP_ROT90, TJXOP_ROT180, TJXOP_ROT270};
    TjHandle tj(tjInitTransform());
    tjtransform transform{};
    transform.op = ops[quarterTurns];
    transform.options = TJXOPT_PERFECT;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int status = tjTransform(tj.h, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                   static_cast<unsigned long>(jpeg.size()), 1, &out, &size, &transform, flags);
    QByteArray bytes;
    if (status == 0)
        bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    return bytes;
}

struct TjPixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

TjPixels tjDecoded(const QByteArray& jpeg)
{
    TjHandle tj(tjInitDecompress());
    TjPixels p;
    int sampling = 0, colourspace = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());
    if (tjDecompressHeader3(tj.h, data, size, &p.width, &p.height, &sampling, &colourspace) != 0)
        return {};
    const bool cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    p.rgb.resize(std::size_t(p.width) * p.height * (cmyk ? 4 : 3));
    if (tjDecompress2(tj.h, data, size, p.rgb.data(), p.width, 0, p.height, cmyk ? TJPF_CMYK : TJPF_RGB, 0) != 0)
        return {};
    return p;
}

// A progressive colour JPEG whose every AC coefficient of every component
// comes in 1 + refinements scans (successive approximation): 1 + 189 x
// (1 + refinements) scans in all.
QByteArray manyScansJpeg(int refinements)
{
    constexpr int side = 16;
    return ScriptedJpeg(side, side, RefinementScans([&](int) { return refinements; }), false,
                        [&](int y, unsigned char* row) {
                            for (int i = 0; i < side * 3; ++i)
                                row[i] = uint8_t(i * 5 + y * 11);
                        });
}

// The lossless turn of the file, or an empty array where it refuses; also
// checks that a refusal writes nothing.
QByteArray turnedFile(const QString& file, int quarterTurns)
{
    QByteArray written;
    int writes = 0;
    const bool turned = TurnJpegLosslessly(file, quarterTurns, MetadataPolicy::Keep,
                                           [&](const unsigned char* data, std::size_t size) {
                                               ++writes;
                                               written = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
                                           });
    EXPECT_EQ(writes, turned ? 1 : 0);
    return turned ? written : QByteArray();
}

QString saved(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString file = dir.filePath(name);
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return file;
}

} // namespace

// Every sampling libjpeg writes, progressive or not, by every turn: the
// turned file decodes to exactly the pixels of TurboJPEG's lossless turn,
// and is refused exactly where TurboJPEG's perfect turn is (a side that is
// not whole MCUs moving to the left or top). The sizes that are not whole
// MCUs are those where the partial blocks stay at the right or bottom edge
// for some turns.
TEST(LosslessTurn, MatchesTurboJpegTransform)
{
    struct Case {
        const char* name;
        int sampling, width, height;
        bool progressive;
    };
    const Case cases[] = {
        {"4:4:4", TJSAMP_444, 48, 32, false},
        {"4:2:0", TJSAMP_420, 48, 32, false},
        {"4:2:2", TJSAMP_422, 48, 32, false},
        {"4:4:0", TJSAMP_440, 48, 32, false},
        {"grey", TJSAMP_GRAY, 48, 32, false},
        {"progressive 4:2:0", TJSAMP_420, 48, 32, true},
        {"4:2:0 partial width", TJSAMP_420, 44, 32, false},
        {"4:2:2 partial height", TJSAMP_422, 48, 29, false},
        {"progressive 4:4:0 partial both", TJSAMP_440, 45, 27, true},
        {"grey partial both", TJSAMP_GRAY, 30, 21, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QByteArray source = tjJpeg(c.width, c.height, c.sampling, c.progressive);
        ASSERT_FALSE(source.isEmpty()) << c.name;
        const QString file = saved(dir, QStringLiteral("source.jpg"), source);
        for (int turn = 0; turn < 4; ++turn) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << turn * 90 << " degrees");
            const QByteArray expected = tjTurned(source, turn);
            const QByteArray ours = turnedFile(file, turn);
            ASSERT_EQ(ours.isEmpty(), expected.isEmpty());
            if (ours.isEmpty())
                continue;
            const TjPixels a = tjDecoded(ours), b = tjDecoded(expected);
            ASSERT_GT(a.width, 0);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            EXPECT_TRUE(a.rgb == b.rgb);
        }
    }
}

// Real files (restart markers, CMYK, odd sampling, damage of every kind):
// the turn is made, and decodes to exactly TurboJPEG's pixels, wherever
// TurboJPEG makes it without a warning, but for files stored sideways.
TEST(LosslessTurn, CorpusFilesMatchTurboJpegTransform)
{
    REQUIRE_CORPUS();
    QDirIterator files(CorpusDir() + QStringLiteral("/real"), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                       QDir::Files, QDirIterator::Subdirectories);
    int turned = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        const QByteArray source = FileBytes(file);
        const bool sideways = ExifOrientation(photoOf(file).exif) > 1;
        for (int turn = 1; turn < 4; ++turn) {
            SCOPED_TRACE(testing::Message() << file.toStdString() << ", " << turn * 90 << " degrees");
            const QByteArray expected = tjTurned(source, turn, TJFLAG_STOPONWARNING);
            const QByteArray ours = turnedFile(file, turn);
            ASSERT_EQ(ours.isEmpty(), expected.isEmpty() || sideways);
            if (ours.isEmpty())
                continue;
            ++turned;
            const TjPixels a = tjDecoded(ours), b = tjDecoded(expected);
            ASSERT_GT(a.width, 0);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            EXPECT_TRUE(a.rgb == b.rgb);
        }
    }
    EXPECT_GT(turned, 0);
}

// What the lossless turn cannot take is left to the decoding path, and
// nothing is written: a file cut short, one with a damaged scan, one that
// is not a JPEG at all, and one of more than a thousand scans.
TEST(LosslessTurn, RefusesDamagedAndHostileFiles)
{
    QTemporaryDir dir;
    // 946 scans are many but fine; 1891 are too many.
    EXPECT_FALSE(turnedFile(saved(dir, QStringLiteral("scans.jpg"), manyScansJpeg(4)), 1).isEmpty());
    EXPECT_TRUE(turnedFile(saved(dir, QStringLiteral("scans.jpg"), manyScansJpeg(9)), 1).isEmpty());

    const QByteArray source = tjJpeg(64, 48, TJSAMP_420, false);
    ASSERT_FALSE(turnedFile(saved(dir, QStringLiteral("whole.jpg"), source), 1).isEmpty());
    QByteArray scrambled = source;
    // Markers in the middle of the scan data.
    for (qsizetype i = scrambled.size() / 2; i < scrambled.size() / 2 + 40; i += 2) {
        scrambled[i] = char(0xFF);
        scrambled[i + 1] = char(0xD0 + (i & 7));
    }
    const QByteArray notJpeg = QByteArray("\xFF\xD8\xFF", 3) + "not a picture";
    for (const QByteArray& bytes : {source.left(source.size() * 2 / 3), scrambled, notJpeg})
        EXPECT_TRUE(turnedFile(saved(dir, QStringLiteral("bad.jpg"), bytes), 1).isEmpty());
}

TEST(LosslessTurn, WholeBlocksTurnWithoutLoss)
{
    QTemporaryDir dir;
    const QString source = jpegWithComment(dir, QStringLiteral("photo.jpg"), 64, 48);
    const TBitmap original = decoded(source);
    const QByteArray icc = photoOf(source).icc;
    ASSERT_FALSE(icc.isEmpty());

    // Both ways, alone and in batches (numbered names beside the source).
    const QString right = dir.filePath(QStringLiteral("right.jpg"));
    ASSERT_EQ(runTool({"--rotate", "right", source, right}), 0);
    EXPECT_TRUE(SamePixels(decoded(right), turnedPixels(source, Turn::Right), kJpegTolerance));
    // The profile and the comment are kept, as in any saved photo.
    EXPECT_EQ(photoOf(right).icc, icc);
    EXPECT_TRUE(FileBytes(right).contains("a comment"));
    ASSERT_EQ(runTool({"--rotate", "left", "--in-place-numbered", source}), 0);
    const QString left = dir.filePath(QStringLiteral("photo[1].jpg"));
    EXPECT_TRUE(SamePixels(decoded(left), turnedPixels(source, Turn::Left), kJpegTolerance));
    EXPECT_EQ(photoOf(left).icc, icc);

    // Three more turns in every way of giving them bring back the very
    // pixels: nothing was decoded and encoded again.
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_EQ(runTool({"--rotate", "right", "--rotate", "right", "--rotate", "left", "--rotate", "right", "-o", out, right}), 0);
    const QString twice = out + QStringLiteral("/right.jpg");
    ASSERT_EQ(runTool({"--rotate", "right", twice, dir.filePath(QStringLiteral("round.jpeg"))}), 0);
    EXPECT_TRUE(SamePixels(decoded(dir.filePath(QStringLiteral("round.jpeg"))), original));
    ASSERT_EQ(runTool({"--rotate", "left", "--rotate", "left", "--rotate", "left", left,
                       dir.filePath(QStringLiteral("back.jpg"))}),
              0);
    EXPECT_TRUE(SamePixels(decoded(dir.filePath(QStringLiteral("back.jpg"))), original));
}

TEST(LosslessTurn, OtherPicturesAreDecodedAndTurnedWhole)
{
    QTemporaryDir dir;
    const QString partial = jpegWithComment(dir, QStringLiteral("partial.jpg"), 61, 45);
    const QString damaged = jpegWithComment(dir, QStringLiteral("damaged.jpg"), 64, 48);
    {
        QFile f(damaged);
        f.resize(f.size() * 2 / 3);
    }
    // Stored sideways: the turn starts from the upright picture.
    const QString sideways = storedSideways(dir);
    ASSERT_EQ(ExifOrientation(photoOf(sideways).exif), 6);
    for (const QString& source : {partial, damaged, sideways}) {
        SCOPED_TRACE(source.toStdString());
        const QString turned = dir.filePath(QStringLiteral("turned.jpg"));
        // A damaged file is refused unless asked for what could be read,
        // which is written and still reported.
        if (source == damaged)
            EXPECT_EQ(runTool({"--rotate", "right", source, turned}), 1);
        ASSERT_EQ(runTool({"--rotate", "right", "--allow-damaged", source, turned}), source == damaged ? 1 : 0);
        TPicture expected;
        load(expected, source);
        TurnPicture(expected, Turn::Right);
        // Exactly what the decoding route writes.
        const QString reference = dir.filePath(QStringLiteral("reference.jpg"));
        SaveOptions options;
        options.photo = photoOf(source);
        WritePictureFile(expected.Bitmap(), reference, options);
        EXPECT_EQ(FileBytes(turned), FileBytes(reference));
        EXPECT_EQ(decoded(turned).Width(), decoded(source).Height());
    }
}
