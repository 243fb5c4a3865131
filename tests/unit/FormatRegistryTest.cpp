// SPDX-License-Identifier: MIT
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestSupport.h"
#include "platform/FileNames.h"
#include "platform/Picture.h"
#include "platform/PictureFormats.h"
#include "platform/SizeLimit.h"

// Checks the picture-format lookup from several sides: the open-dialog filter string, finding a
// format by extension, the looser image-file test, and loading through TPicture and
// LoadGraphicFromFile. Extensions lead from a file name to a format, and a name that leads to none
// must end in an Exception while the old picture survives. The last loading test races a second
// thread against the reader, and the file-name helpers are checked at the end.
TEST(FormatRegistry, FilterListsEveryRegistrationMostRecentFirst)
{
    const QString filter = GraphicFilter();
    // The photo formats came last, so they lead; the older order follows unchanged.
    EXPECT_TRUE(filter.startsWith(
        QStringLiteral("All (*.jxl;*.webp;*.avif;*.heif;*.heic;*.png;*.psp;*.cut;*.gif;*.pcd;*.pic;*.cel;*.pbm;")));
    EXPECT_TRUE(filter.contains(QStringLiteral(
        "|JPEG XL images (*.jxl)|*.jxl|WebP images (*.webp)|*.webp|AVIF images (*.avif)|*.avif|HEIF images "
        "(*.heif)|*.heif|HEIF images (*.heic)|*.heic|Portable network graphic images (*.png)|*.png|Paintshop Pro "
        "images (*.psp)|*.psp|")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral("|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf")));
    const int bar = int(filter.indexOf(QLatin1Char('|')));
    // The patterns sit between "All (" (5 characters) and the ")" just before the bar. For "All
    // (*.a)|" the bar is at 9, so mid(5, 3) gives "*.a".
    const QString allPatterns = filter.mid(5, bar - 6);
    EXPECT_EQ(filter.mid(bar + 1, allPatterns.size()), allPatterns);
    EXPECT_EQ(allPatterns.split(QLatin1Char(';')).size(), qsizetype(PictureFormats().size()));
}

// Lookup takes the extension without its dot and in either case, and gives null when no format has
// it.
TEST(FormatRegistry, LatestRegistrationDecides)
{
    EXPECT_STREQ(FindPictureFormat(QStringLiteral("PNG"))->description, "Portable network graphic images");
    EXPECT_STREQ(FindPictureFormat(QStringLiteral("gif"))->description, "CompuServe images");
    EXPECT_STREQ(FindPictureFormat(QStringLiteral("jpg"))->description, "JPG images");
    EXPECT_EQ(FindPictureFormat(QStringLiteral("txt")), nullptr);
}

TEST(FormatRegistry, IsImageFileIsASubstringTest)
{
    struct Case { const char* name; bool expected; };
    // The extension need only occur within a known one: ".jp" is part of ".jpg", and a lone "." is
    // part of them all. ".txt" is part of none, and a dot in a directory name does not count.
    for (const Case& c : {Case{"/pics/photo.jpg", true}, Case{"/pics/photo.JPG", true}, Case{"/pics/photo.jp", true},
                          Case{"/pics/photo.t", true}, Case{"/pics/photo.", true}, Case{"/pics/photo", false},
                          Case{"/pics.d/photo", false}, Case{"/pics/readme.txt", false}, Case{"/pics/a.psd", true},
                          Case{"/pics/a.tiff", true}, Case{"/pics/a.xcf", false}, Case{"/pics/IMG_0001.HEIC", true},
                          Case{"/pics/a.heif", true}, Case{"/pics/a.avif", true}, Case{"/pics/a.webp", true},
                          Case{"/pics/a.jxl", true}})
        EXPECT_EQ(IsImageFile(QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST(FormatRegistry, UnknownExtensionKeepsThePicture)
{
    TPicture picture;
    picture.SetBitmap(GradientBitmap(4, 4));
    // Both names pass IsImageFile, yet neither extension is exactly that of a format, so loading
    // must throw.
    for (const char* name : {"/tmp/photo.jp", "/tmp/photo."}) {
        try {
            picture.LoadFromFile(QString::fromUtf8(name));
            FAIL() << "no error for " << name;
        } catch (const Exception& e) {
            const QString ext = ExtractFileExt(QString::fromUtf8(name)).mid(1);
            EXPECT_EQ(e.message(), QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
        }
        // The 4-pixel bitmap set before must still be there after the failed load.
        EXPECT_EQ(picture.Width(), 4);
    }
}

// Another program may cut a file short while it is being read. Reading must
// end in a picture or a clear error, never in a crash; one round at each of
// a range of moments makes the race likely to be hit.
TEST(FormatRegistry, FileCutShortWhileReadIsAnErrorNotACrash)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("big.bmp"));
    // A 24-bit row takes 12000 bytes, already a multiple of 4, so the pixels come to 48,000,000
    // bytes.
    constexpr int kSide = 4000;
    for (int round = 0; round < 8; ++round) {
        {
            // A 48 MB 24-bit bitmap: a real header, then zero pixels.
            QFile f(name);
            // Truncate clears the 100 bytes left by the round before.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray header(54, '\0');
            // Writes v lowest byte first, as BMP headers need: 4000 becomes A0 0F 00 00.
            auto put = [&](int at, uint32_t v, int bytes) {
                for (int i = 0; i < bytes; ++i)
                    header[at + i] = char(v >> (8 * i));
            };
            const uint32_t pixels = uint32_t(BitmapStride(kSide, 24)) * kSide;
            header[0] = 'B';
            header[1] = 'M';
            put(2, 54 + pixels, 4);
            put(10, 54, 4);
            put(14, 40, 4);
            put(18, kSide, 4);
            put(22, kSide, 4);
            put(26, 1, 2);
            put(28, 24, 2);
            f.write(header);
            ASSERT_TRUE(f.resize(54 + pixels));
        }
        // Started only after the ASSERTs, which return on failure: destroying an unjoined thread
        // would end the program. The delay grows from 0 to 10.5 ms.
        std::thread cutter([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(1500 * round));
            // 100 bytes keep the whole 54-byte header, which still promises the full size.
            QFile::resize(name, 100);
        });
        try {
            const std::unique_ptr<TGraphic> g = LoadGraphicFromFile(name);
            EXPECT_EQ(g->Width(), kSide);
        } catch (const Exception& e) {
            // Cut before the read began: the reader's own words; during
            // it: the file's.
            EXPECT_FALSE(e.message().isEmpty());
        }
        // Must finish before the next round rewrites the same file.
        cutter.join();
    }
}

TEST(FileNames, ExtensionPathAndName)
{
    // Only a dot after the last slash starts an extension.
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a/c.tar.gz")), QStringLiteral(".gz"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b/c.jpg")), QStringLiteral("/a/b/"));
    EXPECT_EQ(ExtractFileName(QStringLiteral("/a/b/c.jpg")), QStringLiteral("c.jpg"));
    // With no extension to replace, the new one is appended.
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/usr/bin/mervane"), QStringLiteral(".dat")), QStringLiteral("/usr/bin/mervane.dat"));
    EXPECT_EQ(Trim(QStringLiteral("  word \t\n")), QStringLiteral("word"));
}
