// SPDX-License-Identifier: MIT
// The reduced decode a large JPEG is first shown from: the smallest DCT
// scale that still covers the picture's size in the view, upright, the whole picture's size from
// the header, and the reader's own errors.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapCheck.h"
#include "TestSupport.h"
#include "platform/Picture.h"
#include "platform/codecs/read/JpegReader.h"
#include "platform/Writers.h"

namespace {

QByteArray jpegOf(const TBitmap& bitmap, const QByteArray& exif = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    WritePictureFile(bitmap, path);
    QByteArray jpeg = FileBytes(path);
    if (!exif.isEmpty()) {
        QByteArray segment("\xFF\xE1", 2);
        segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF)).append(exif);
        jpeg.insert(2, segment);
    }
    return jpeg;
}

ByteView view(const QByteArray& b) { return ByteView(reinterpret_cast<const uint8_t*>(b.constData()), std::size_t(b.size())); }

QByteArray orientation6()
{
    QByteArray b("Exif\0\0II*\0\x08\0\0\0\x01\0", 16);
    b.append("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 16);
    return b;
}

} // namespace

TEST(JpegPreview, SmallestScaleThatCoversTheShownSize)
{
    // 1000 x 600 stored: the scales give 125 x 75, 250 x 150 and 500 x 300.
    const TBitmap stored = GreyBitmap(1000, 600, [](int x, int y) { return (x / 4 + y / 3) % 256; });
    const QByteArray plain = jpegOf(stored);
    const QByteArray sideways = jpegOf(stored, orientation6());
    struct Case {
        bool turned;
        int viewW, viewH;
        long long minPixels;
        int w, h; // the preview; 0 x 0 when there is none
    };
    const Case cases[] = {
        {false, 125, 75, 0, 125, 75},
        {false, 125, 300, 0, 125, 75},   // shown 125 x 75 in a tall view
        {false, 126, 300, 0, 250, 150},  // 1/8 falls a pixel short
        {false, 400, 300, 0, 500, 300},
        {false, 600, 1000, 0, 0, 0},     // nothing down to 1/2 covers
        {false, 1000, 600, 0, 0, 0},     // shown whole
        {false, 125, 75, 600'001, 0, 0}, // too small to be worth it
        {true, 75, 125, 0, 75, 125},     // the view is measured upright
        {true, 100, 500, 0, 150, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turned << " " << c.viewW << "x" << c.viewH);
        const JpegPreview p = DecodeJpegPreview(view(c.turned ? sideways : plain), c.viewW, c.viewH, c.minPixels);
        EXPECT_EQ(p.width, c.turned ? 600 : 1000);
        EXPECT_EQ(p.height, c.turned ? 1000 : 600);
        EXPECT_EQ(p.bitmap.Width(), c.w);
        EXPECT_EQ(p.bitmap.Height(), c.h);
    }
}

TEST(JpegPreview, LooksLikeTheWholePictureUpright)
{
    // Ramps running different ways in each channel: a turn or a mirror the
    // wrong way shows at once.
    TBitmap stored;
    stored.Allocate(800, 480, TPixelFormat::pf24bit);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            uint8_t* p = stored.ScanLine(y) + 3 * x;
            p[0] = uint8_t(x * 255 / 800);
            p[1] = uint8_t(y * 255 / 480);
            p[2] = uint8_t(255 - (x + y) * 255 / 1280);
        }
    const QByteArray sideways = jpegOf(stored, orientation6());
    TBitmap full;
    LoadJpeg(view(sideways), QString())->AssignTo(full);
    const JpegPreview p = DecodeJpegPreview(view(sideways), 100, 200);
    ASSERT_EQ(p.bitmap.Width(), 120);
    ASSERT_EQ(p.bitmap.Height(), 200);
    // Each preview pixel stands for a 4 x 4 block of the whole picture.
    int worst = 0;
    for (int Y = 0; Y < p.bitmap.Height(); ++Y)
        for (int X = 0; X < p.bitmap.Width(); ++X)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(Channel(p.bitmap, X, Y, c) - Channel(full, 4 * X + 2, 4 * Y + 2, c)));
    EXPECT_LE(worst, 6);
}

TEST(JpegPreview, RefusesWhatTheReaderRefusesInItsWords)
{
    const QByteArray jpeg = jpegOf(GradientBitmap(64, 64));
    const QByteArray bad[] = {QByteArray(), jpeg.left(40), QByteArray("not a jpeg at all"),
                              jpeg.left(2) + QByteArray(300, '\xFF')};
    for (const QByteArray& data : bad) {
        QString readerSays, previewSays;
        try {
            LoadJpeg(view(data), QString());
        } catch (const Exception& e) {
            readerSays = QString::fromUtf8(e.what());
        }
        try {
            DecodeJpegPreview(view(data), 8, 8);
        } catch (const Exception& e) {
            previewSays = QString::fromUtf8(e.what());
        }
        EXPECT_FALSE(readerSays.isEmpty());
        EXPECT_EQ(previewSays, readerSays);
    }
}

TEST(JpegPreview, RealFilesGiveTheWholePicturesSizeOrTheReadersError)
{
    REQUIRE_CORPUS();
    const QDir folder(CorpusDir() + QStringLiteral("/real/jpg"));
    const QStringList names = folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = FileBytes(folder.filePath(name));
        std::unique_ptr<TGraphic> whole;
        QString readerSays;
        try {
            whole = LoadJpeg(view(data), name);
        } catch (const Exception& e) {
            readerSays = QString::fromUtf8(e.what());
        }
        try {
            // A view small enough for every file to get a preview.
            const JpegPreview p = DecodeJpegPreview(view(data), 4, 4);
            // Refused only where the reader refuses the header.
            ASSERT_TRUE(whole) << "the reader says: " << readerSays.toStdString();
            EXPECT_EQ(p.width, whole->Width());
            EXPECT_EQ(p.height, whole->Height());
            if (!p.bitmap.Empty())
                EXPECT_EQ(p.bitmap.Width() < p.bitmap.Height(), whole->Width() < whole->Height());
        } catch (const Exception& e) {
            // Refused by both, in the same words.
            EXPECT_FALSE(whole) << "the preview refuses a file the reader takes: " << e.what();
            EXPECT_EQ(QString::fromUtf8(e.what()), readerSays);
        }
    }
}
