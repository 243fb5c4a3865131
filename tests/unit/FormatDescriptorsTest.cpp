// SPDX-License-Identifier: MIT
// The format descriptors are the one list of formats: the lists derived
// from them keep their texts, and the manual pages, written by hand, name
// the same formats.
#include <set>

#include <gtest/gtest.h>

#include <QFile>

#include "platform/PictureFormats.h"

namespace {

// A manual page's source as one line of text: "\-" unescaped, line breaks
// and runs of blanks made single blanks.
QString manualPage(const char* name)
{
    QFile file(QStringLiteral(MAN_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    return text.simplified();
}

} // namespace

TEST(FormatDescriptors, OpenDialogEntriesAreNumberedWithoutGapsAndBelongToTheirFormat)
{
    std::set<int> orders;
    std::size_t count = 0;
    for (const FormatDescriptor& f : FormatDescriptors())
        for (const FormatName& n : f.names) {
            EXPECT_TRUE(orders.insert(n.order).second) << "order " << n.order << " given twice";
            ++count;
        }
    ASSERT_EQ(orders.size(), count);
    EXPECT_EQ(*orders.rbegin(), int(count) - 1);
    ASSERT_EQ(PictureFormats().size(), count);
    for (const PictureFormat& p : PictureFormats()) {
        ASSERT_NE(p.format, nullptr) << p.extension;
        EXPECT_EQ(p.load, p.format->load) << p.extension;
    }
}

TEST(FormatDescriptors, EveryWritableFormatIsInTheSaveDialogOnce)
{
    std::set<int> positions;
    int writable = 0;
    for (const FormatDescriptor& f : FormatDescriptors()) {
        if (!f.Writable())
            continue;
        ++writable;
        EXPECT_TRUE(f.write || f.writePhoto) << f.name;
        EXPECT_NE(f.saveDescription, nullptr) << f.name;
        EXPECT_TRUE(positions.insert(f.saveDialogPosition).second) << f.name;
        // Every extension it is written under is one it is read under too.
        for (const QString& ext : f.SaveExtensions())
            EXPECT_EQ(FindPictureFormat(ext.mid(1))->format, &f) << f.name << " " << ext.toStdString();
    }
    EXPECT_EQ(int(SaveDialogFormats().size()), writable);
    EXPECT_EQ(*positions.begin(), 1);
    EXPECT_EQ(*positions.rbegin(), writable);
}

// The lists made from the descriptors, as users and scripts know them.
TEST(FormatDescriptors, DerivedListsKeepTheirTexts)
{
    EXPECT_EQ(SaveDialogFilter(),
              QStringLiteral(
                  "All (*.gif,*.jpg,*.png,*.bmp,*.emf,*.webp,*.avif)|*.gif;*.jpg;*.png;*.bmp;*.emf;*.webp;*.avif|GIF "
                  "Image (*.gif)|*.gif|JPEG Image (*.jpg)|*.jpg|PNG Image (*.png)|*.png|Windows Bitmap "
                  "(*.bmp)|*.bmp|Enhanced Metafile (*.emf)|*.emf|WebP Image (*.webp)|*.webp|AVIF Image "
                  "(*.avif)|*.avif"));
    EXPECT_EQ(WritableExtensions().join(QLatin1Char(' ')),
              QStringLiteral(".bmp .jpg .jpeg .jpe .jfif .png .gif .emf .webp .avif"));
    EXPECT_EQ(MainWritableExtensions().join(QLatin1Char(' ')), QStringLiteral(".bmp .jpg .png .gif .emf .webp .avif"));
    EXPECT_EQ(QuickSaveExtensions().join(QLatin1Char(' ')), QStringLiteral(".bmp .jpg .png .gif .emf"));
    EXPECT_EQ(SavedFormatNames(), QStringLiteral("GIF, JPEG, PNG, BMP, EMF, WebP or AVIF"));
}

// The signature of each format that has one is told apart from every
// other format's: a sample header of each is claimed by its own reader.
TEST(FormatDescriptors, SignaturesClaimTheirOwnFormat)
{
    struct Case {
        const char* extension;
        QByteArray header;
    };
    const QByteArray bmpInfo = QByteArray("BM", 2) + QByteArray(12, '\0') + QByteArray("\x28\0\0\0", 4);
    const Case cases[] = {
        {"bmp", bmpInfo},
        {"jpg", QByteArray("\xFF\xD8\xFF\xE0", 4)},
        {"png", QByteArray("\x89PNG\r\n\x1A\n", 8)},
        {"gif", QByteArray("GIF89a")},
        {"tif", QByteArray("MM\0*", 4)},
        {"psd", QByteArray("8BPS")},
        {"psp", QByteArray("Paint Shop Pro Image File\n")},
        {"sgi", QByteArray("\x01\xDA\x01\x01", 4)},
        {"ico", QByteArray("\0\0\1\0\1\0", 6)},
        {"webp", QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)},
        {"avif", QByteArray("\0\0\0\x1C" "ftypavif", 12)},
        {"heic", QByteArray("\0\0\0\x18" "ftypheic", 12)},
        {"jxl", QByteArray("\xFF\x0A", 2)},
        {"ppm", QByteArray("P6\n")},
    };
    for (const Case& c : cases) {
        const ByteView data(reinterpret_cast<const uint8_t*>(c.header.constData()), std::size_t(c.header.size()));
        EXPECT_EQ(LoaderBySignature(data), FindPictureFormat(QLatin1String(c.extension))->load) << c.extension;
    }
    EXPECT_EQ(LoaderBySignature(ByteView()), nullptr);
}

// The manual pages are written by hand; the formats their descriptions name
// must be the descriptors'.
TEST(FormatDescriptors, ManualPagesNameTheFormats)
{
    const QString window = manualPage("mervane.1.in");
    EXPECT_TRUE(window.contains(QStringLiteral("save it as %1, or copy").arg(SavedFormatNames())));
    EXPECT_TRUE(window.contains(QStringLiteral("are read, of the formats %1.").arg(ReadFormatNames())))
        << ReadFormatNames().toStdString();

    const QString convert = manualPage("mervane-convert.1.in");
    EXPECT_TRUE(convert.contains(QStringLiteral("opens, of the formats %1)").arg(ReadFormatNames())));
    // ".I .bmp for BMP; .IR .jpg , .IR .jpeg , .I .jpe or .I .jfif for JPEG; ..."
    QStringList byExtension;
    for (const FormatDescriptor& f : FormatDescriptors()) {
        if (!f.Writable())
            continue;
        const QStringList exts = f.SaveExtensions();
        QStringList words;
        for (qsizetype i = 0; i < exts.size(); ++i) {
            if (i + 2 < exts.size())
                words << QStringLiteral(".IR %1 ,").arg(exts[i]);
            else if (i + 2 == exts.size())
                words << QStringLiteral(".I %1 or").arg(exts[i]);
            else
                words << QStringLiteral(".I %1 for %2;").arg(exts[i], QLatin1String(f.name));
        }
        byExtension << words.join(QLatin1Char(' '));
    }
    EXPECT_TRUE(convert.contains(QStringLiteral("by its extension: %1 no extension for JPEG.").arg(byExtension.join(QLatin1Char(' ')))));
}
