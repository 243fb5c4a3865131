// Quarter turns of a JPEG into a JPEG by mervane-convert: done on the DCT
// blocks they lose nothing (four turns give back the very pixels), they
// look like the decoded picture turned, they carry the source's profile
// and metadata by the rules of a save, and a picture whose sides are not
// whole blocks, a damaged file, or one stored sideways is decoded and
// turned as any other picture, at its full size.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "ProfileSupport.h"
#include "TestSupport.h"
#include "complib/Commands.h"
#include "complib/bitmapstuff.h"
#include "platform/Picture.h"
#include "platform/codecs/PhotoReading.h"
#include "platform/codecs/Writers.h"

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
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic(), true));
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
TBitmap turnedPixels(const QString& file, bool right)
{
    TPicture picture;
    load(picture, file);
    TurnPicture(picture, right);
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

} // namespace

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
    EXPECT_TRUE(SamePixels(decoded(right), turnedPixels(source, true), kJpegTolerance));
    // The profile is kept; a comment is not, as in any saved photo.
    EXPECT_EQ(photoOf(right).icc, icc);
    EXPECT_FALSE(FileBytes(right).contains("a comment"));
    ASSERT_EQ(runTool({"--rotate", "left", "--in-place-numbered", source}), 0);
    const QString left = dir.filePath(QStringLiteral("photo[1].jpg"));
    EXPECT_TRUE(SamePixels(decoded(left), turnedPixels(source, false), kJpegTolerance));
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
        ASSERT_EQ(runTool({"--rotate", "right", source, turned}), 0);
        TPicture expected;
        load(expected, source);
        TurnPicture(expected, true);
        // Exactly what the decoding route writes.
        const QString reference = dir.filePath(QStringLiteral("reference.jpg"));
        SaveOptions options;
        options.photo = photoOf(source);
        WritePictureFile(expected.Bitmap(), reference, options);
        EXPECT_EQ(FileBytes(turned), FileBytes(reference));
        EXPECT_EQ(decoded(turned).Width(), decoded(source).Height());
    }
}
