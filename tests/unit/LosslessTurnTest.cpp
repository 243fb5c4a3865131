// Quarter turns of a JPEG into a JPEG by mervane-convert: done on the DCT
// blocks they lose nothing (four turns give back the very pixels), they
// look like the decoded picture turned, they keep the source's markers,
// and a picture whose sides are not whole blocks, or a damaged file, is
// decoded and turned as any other picture, at its full size.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "TestSupport.h"
#include "complib/Commands.h"
#include "complib/bitmapstuff.h"
#include "platform/Picture.h"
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

// A JPEG of our writer (colour, 2 x 2 chroma blocks: 16-pixel MCUs) with a
// comment marker after the start of image.
QString jpegWithComment(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    const QString file = dir.filePath(name);
    WritePictureFile(NoiseBitmap(width, height, uint32_t(width)), file);
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QByteArray bytes = f.readAll();
    f.close();
    const QByteArray text = "kept by the turn";
    QByteArray comment("\xFF\xFE", 2);
    comment += char(0);
    comment += char(text.size() + 2);
    bytes.insert(2, comment + text);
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

    // Both ways, alone and in batches (numbered names beside the source).
    const QString right = dir.filePath(QStringLiteral("right.jpg"));
    ASSERT_EQ(runTool({"--rotate", "right", source, right}), 0);
    EXPECT_TRUE(SamePixels(decoded(right), turnedPixels(source, true), kJpegTolerance));
    EXPECT_TRUE(FileBytes(right).contains("kept by the turn"));
    ASSERT_EQ(runTool({"--rotate", "left", "--in-place-numbered", source}), 0);
    const QString left = dir.filePath(QStringLiteral("photo[1].jpg"));
    EXPECT_TRUE(SamePixels(decoded(left), turnedPixels(source, false), kJpegTolerance));
    EXPECT_TRUE(FileBytes(left).contains("kept by the turn"));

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
    for (const QString& source : {partial, damaged}) {
        SCOPED_TRACE(source.toStdString());
        const QString turned = dir.filePath(QStringLiteral("turned.jpg"));
        ASSERT_EQ(runTool({"--rotate", "right", source, turned}), 0);
        TPicture expected;
        load(expected, source);
        TurnPicture(expected, true);
        // Exactly what the decoding route writes.
        const QString reference = dir.filePath(QStringLiteral("reference.jpg"));
        WritePictureFile(expected.Bitmap(), reference);
        EXPECT_EQ(FileBytes(turned), FileBytes(reference));
        EXPECT_EQ(decoded(turned).Width(), decoded(source).Height());
    }
}
