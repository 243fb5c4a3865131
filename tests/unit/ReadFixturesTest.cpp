// SPDX-License-Identifier: MIT
// One small picture of every readable format, kept in the tree
// (fixtures/read/<ext>/x.<ext>), read and compared with the decode it must
// give (x.png beside it, read by Qt). The sample corpus tests go further;
// these run in any checkout.
#include <algorithm>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "CorpusSupport.h"
#include "imaging/Primitives.h"
#include "platform/PictureFormats.h"

namespace {

// The lossy formats' expected pictures are their reference decoders'
// (libjpeg, libheif), which decode exactly as ours do.
constexpr const char* kFixtures[] = {"bmp", "jpg", "png", "gif", "tif", "fax", "psd", "psp", "sgi", "ico", "wmf", "emf",
                                     "webp", "avif", "heic", "jxl", "ppm", "tga", "pcx", "eps", "rla", "cel", "cut"};

// Photo CD image packs hold a 768 x 512 base picture at a fixed place: no
// file of the format is small. The corpus tests read one.
constexpr const char* kWithoutFixture[] = {"Photo CD"};

QString fixture(const char* extension, const char* name)
{
    return FixtureDir() + QStringLiteral("/read/%1/%2").arg(QLatin1String(extension), QLatin1String(name));
}

} // namespace

TEST(ReadFixtures, EveryFormatReadsItsFixture)
{
    for (const char* extension : kFixtures) {
        SCOPED_TRACE(extension);
        const QString file = fixture(extension, "x.") + QLatin1String(extension);
        const QImage expected(fixture(extension, "x.png"));
        ASSERT_FALSE(expected.isNull());
        std::unique_ptr<TGraphic> graphic;
        try {
            graphic = LoadGraphicFromFile(file);
        } catch (const Exception& e) {
            FAIL() << e.message().toStdString();
        }
        const std::unique_ptr<TBitmap> bitmap = GraphicToBitmap(graphic.get());
        const PixelDifference d = CompareWithReference(*bitmap, expected);
        ASSERT_TRUE(d.sizeMatches) << bitmap->Width() << " x " << bitmap->Height();
        EXPECT_EQ(d.differing, 0) << "largest difference " << d.maxDifference;
        // A format with a signature is told by it, whatever the name.
        const FormatDescriptor* format = FindPictureFormat(QLatin1String(extension))->format;
        if (format->signature) {
            const FileContents contents = ReadWholeFile(file);
            EXPECT_EQ(LoaderBySignature(contents.View()), format->load);
        }
    }
}

TEST(ReadFixtures, EveryReadableFormatHasOne)
{
    for (const FormatDescriptor& format : FormatDescriptors()) {
        if (std::find_if(std::begin(kWithoutFixture), std::end(kWithoutFixture),
                         [&](const char* name) { return qstrcmp(name, format.name) == 0; }) != std::end(kWithoutFixture))
            continue;
        const bool covered = std::any_of(std::begin(kFixtures), std::end(kFixtures), [&](const char* extension) {
            return FindPictureFormat(QLatin1String(extension))->format == &format;
        });
        EXPECT_TRUE(covered) << format.name << " has no fixture in fixtures/read";
    }
}
