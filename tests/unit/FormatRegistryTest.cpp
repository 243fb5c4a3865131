#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/FileNames.h"
#include "platform/Picture.h"
#include "platform/PictureFormats.h"

TEST(FormatRegistry, FilterListsEveryRegistrationMostRecentFirst)
{
    const QString filter = GraphicFilter();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All (*.png;*.psp;*.cut;*.gif;*.pcd;*.pic;*.cel;*.pbm;")));
    EXPECT_TRUE(filter.contains(QStringLiteral(
        "|Portable network graphic images (*.png)|*.png|Paintshop Pro images (*.psp)|*.psp|")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral("|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf")));
    const int bar = int(filter.indexOf(QLatin1Char('|')));
    const QString allPatterns = filter.mid(5, bar - 6);
    EXPECT_EQ(filter.mid(bar + 1, allPatterns.size()), allPatterns);
    EXPECT_EQ(allPatterns.split(QLatin1Char(';')).size(), qsizetype(PictureFormats().size()));
}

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
    for (const Case& c : {Case{"/pics/photo.jpg", true}, Case{"/pics/photo.JPG", true}, Case{"/pics/photo.jp", true},
                          Case{"/pics/photo.t", true}, Case{"/pics/photo.", true}, Case{"/pics/photo", false},
                          Case{"/pics.d/photo", false}, Case{"/pics/readme.txt", false}, Case{"/pics/a.psd", true},
                          Case{"/pics/a.tiff", true}, Case{"/pics/a.xcf", false}})
        EXPECT_EQ(IsImageFile(QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST(FormatRegistry, UnknownExtensionKeepsThePicture)
{
    TPicture picture;
    picture.SetBitmap(GradientBitmap(4, 4));
    for (const char* name : {"/tmp/photo.jp", "/tmp/photo."}) {
        try {
            picture.LoadFromFile(QString::fromUtf8(name));
            FAIL() << "no error for " << name;
        } catch (const Exception& e) {
            const QString ext = ExtractFileExt(QString::fromUtf8(name)).mid(1);
            EXPECT_EQ(e.message(), QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
        }
        EXPECT_EQ(picture.Width(), 4);
    }
}

TEST(FileNames, ExtensionPathAndName)
{
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a/c.tar.gz")), QStringLiteral(".gz"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b/c.jpg")), QStringLiteral("/a/b/"));
    EXPECT_EQ(ExtractFileName(QStringLiteral("/a/b/c.jpg")), QStringLiteral("c.jpg"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/usr/bin/mervane"), QStringLiteral(".dat")), QStringLiteral("/usr/bin/mervane.dat"));
    EXPECT_EQ(Trim(QStringLiteral("  word \t\n")), QStringLiteral("word"));
}
