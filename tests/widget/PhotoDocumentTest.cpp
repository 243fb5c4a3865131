// SPDX-License-Identifier: MIT
// The window's document keeps the source photo's profile and metadata beside
// the working picture: through the picture commands and undo, never for a
// pasted picture, and the Metadata setting decides what a save keeps.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "ProfileSupport.h"
#include "WindowFixture.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/read/PhotoReading.h"
#include "platform/Writers.h"

namespace {

// A profile LittleCMS takes for an RGB profile, as the readers require;
// made once, so that every call gives the same bytes.
QByteArray rgbProfile()
{
    static const QByteArray icc = WideGamutProfile();
    return icc;
}

// Little-endian IFD0: Make "MervCam" and orientation 6.
QByteArray cameraExif()
{
    QByteArray b("II*\0\x08\0\0\0\x02\0", 10);
    b.append("\x0F\x01\x02\0\x08\0\0\0\x26\0\0\0", 12); // Make, ASCII, 8 bytes at 38
    b.append("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12); // Orientation 6
    b.append("\0\0\0\0", 4);
    b.append("MervCam\0", 8);
    return b;
}

QByteArray withSegment(const QByteArray& jpeg, char marker, const QByteArray& body)
{
    QByteArray s("\xFF", 1);
    s.append(marker).append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    return jpeg.left(2) + s + jpeg.mid(2);
}

PhotoInfo photoOf(const QString& file)
{
    const QByteArray bytes = FileBytes(file);
    return ReadJpegPhoto(ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
}

} // namespace

class PhotoDocument : public WindowTest {
protected:
    QString phonePhoto()
    {
        const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
        WritePictureFile(GradientBitmap(48, 32), plain);
        QByteArray jpeg = FileBytes(plain);
        jpeg = withSegment(jpeg, '\xE2', QByteArray("ICC_PROFILE\0\x01\x01", 14) + rgbProfile());
        jpeg = withSegment(jpeg, '\xE1', QByteArray("Exif\0\0", 6) + cameraExif());
        const QString name = dir.filePath(QStringLiteral("phone.jpg"));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
        return name;
    }
};

TEST_F(PhotoDocument, ProfileAndMetadataTravelWithThePictureNotWithAPaste)
{
    MainWindow& f = open({phonePhoto()});
    EXPECT_EQ(f.pictureView->Picture().Width(), 32) << "orientation 6 opens upright";
    EXPECT_EQ(f.pictureView->Picture().Height(), 48);
    f.turnRight(); // a command makes a new bitmap: the photo stays with the document
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    const PhotoInfo saved = photoOf(dir.filePath(QStringLiteral("phone[1].jpg")));
    EXPECT_EQ(saved.icc, rgbProfile());
    EXPECT_TRUE(saved.exif.contains("MervCam"));
    EXPECT_EQ(ExifOrientation(saved.exif), 1);

    // A pasted picture has no profile or metadata; undo brings them back.
    f.copyAction->trigger();
    f.pasteAction->trigger();
    dialogs.saveAnswers = {dir.filePath(QStringLiteral("pasted.jpg"))};
    f.saveAction->trigger();
    EXPECT_TRUE(photoOf(dir.filePath(QStringLiteral("pasted.jpg"))).Empty());
    // Undo brings back the photo with its source: the quick save writes beside it.
    f.undoAction->trigger();
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(photoOf(dir.filePath(QStringLiteral("phone[2].jpg"))).icc, rgbProfile());
}

TEST_F(PhotoDocument, MetadataSettingStripsAllButTheProfile)
{
    const QString photo = phonePhoto();
    QFile settings(settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[X]\nMetadata=strip\n");
    settings.close();
    MainWindow& f = open({photo});
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    const PhotoInfo saved = photoOf(dir.filePath(QStringLiteral("phone[1].jpg")));
    EXPECT_EQ(saved.icc, rgbProfile());
    EXPECT_TRUE(saved.exif.isEmpty());
    f.close();
    form.reset();
    EXPECT_TRUE(FileBytes(settingsFile()).contains("Metadata=strip"));
}
