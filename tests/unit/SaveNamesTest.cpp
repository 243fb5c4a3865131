// SPDX-License-Identifier: MIT
// Base names and the quick save's numbered names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/SaveNames.h"

TEST(SaveNames, ExtractFileBase)
{
    struct Case {
        const char* name;
        const char* base;
    };
    const Case cases[] = {
        {"/pics/photo.jpg", "photo"},   {"photo", "photo"},           {"/pics.d/photo", "photo"},
        {"/pics/archive.tar.gz", "archive.tar"}, {"/pics/.hidden", ""}, {"/pics/", ""},
        {"a[1].jpg", "a[1]"},           {"C:photo.jpg", "C:photo"},   {"/pics/photo.", "photo"},
        {"", ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ExtractFileBase(QString::fromUtf8(k.name)), QString::fromUtf8(k.base)) << k.name;
}

// Each case runs in a fresh folder holding the files and folders listed.
TEST(SaveNames, UniqueFileName)
{
    struct Case {
        const char* source;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* expected;
    };
    const Case cases[] = {
        {"photo.jpg", {"photo.jpg"}, {}, "photo[1].jpg"},
        {"photo.jpg", {"photo.jpg", "photo[1].jpg", "photo[2].jpg"}, {}, "photo[3].jpg"},
        {"photo.jpg", {}, {}, "photo.jpg"}, // the source itself was deleted
        {"photo.PNG", {"photo.PNG", "photo.png"}, {}, "photo[1].png"},
        {"photo.PNG", {"photo.PNG"}, {}, "photo.png"},
        {"scan.tif", {"scan.tif"}, {}, "scan.jpg"},
        {"scan.tif", {"scan.tif", "scan.jpg"}, {}, "scan[1].jpg"},
        {"a[1].jpg", {"a[1].jpg"}, {}, "a[1][1].jpg"},
        {"noext", {"noext"}, {}, "noext.jpg"},
        {"x.jpeg", {"x.jpeg"}, {}, "x.jpg"},
        {"x.Gif", {"x.Gif"}, {}, "x.gif"},
        {"x.bmp", {"x.bmp"}, {}, "x[1].bmp"},
        {"x.EMF", {"x.EMF", "x.emf"}, {}, "x[1].emf"},
        {"x.pn", {"x.pn"}, {}, "x[1].pn"}, // a piece of a writable extension stays
        {"phone.webp", {"phone.webp"}, {}, "phone.jpg"}, // the quick save writes JPEG for the photo formats
        {"phone.AVIF", {"phone.AVIF"}, {}, "phone.jpg"},
        {"phone.heic", {"phone.heic"}, {}, "phone.jpg"},
        {"d.png", {"d.png"}, {"d[1].png"}, "d[1].png"}, // folders are not files
        {"sub.d/p.jpg", {"sub.d/p.jpg"}, {"sub.d"}, "sub.d/p[1].jpg"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.source);
        QTemporaryDir dir;
        for (const char* d : k.folders)
            QDir(dir.path()).mkpath(QString::fromUtf8(d));
        for (const char* f : k.files) {
            QFile file(dir.filePath(QString::fromUtf8(f)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(UniqueFileName(dir.filePath(QString::fromUtf8(k.source))), dir.filePath(QString::fromUtf8(k.expected)));
    }
}

// A bare file name lies in the current folder.
TEST(SaveNames, BareNameUsesTheCurrentFolder)
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QFile(QStringLiteral("bare.gif")).open(QIODevice::WriteOnly);
    const QString here = QDir::currentPath() + QLatin1Char('/');
    EXPECT_EQ(UniqueFileName(QStringLiteral("bare.gif")), here + QStringLiteral("bare[1].gif"));
    EXPECT_EQ(NumberedFileName(QStringLiteral("bare.tif"), 0), here + QStringLiteral("bare.jpg"));
    EXPECT_EQ(NumberedFileName(QStringLiteral("/p/bare.tif"), 12), QStringLiteral("/p/bare[12].jpg"));
    QDir::setCurrent(old);
}

// Numbered outputs of the command line keep every writable type, the
// quick save only its own.
TEST(SaveNames, NumberedNamesForAnyWritableType)
{
    EXPECT_EQ(NumberedFileName(QStringLiteral("/p/a.webp"), 2, true), QStringLiteral("/p/a[2].webp"));
    EXPECT_EQ(NumberedFileName(QStringLiteral("/p/a.avif"), 0, true), QStringLiteral("/p/a.avif"));
    EXPECT_EQ(NumberedFileName(QStringLiteral("/p/a.heic"), 0, true), QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(NumberedFileName(QStringLiteral("/p/a.webp"), 2), QStringLiteral("/p/a[2].jpg"));
}
