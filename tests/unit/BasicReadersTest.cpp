// The BMP, JPEG, PNG, GIF and icon readers: every corpus file of their
// folders against its reference decode, hostile and truncated inputs, and
// the pixel formats the readers deliver.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <map>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CorpusSupport.h"
#include "TestSupport.h"
#include "complib/bitmapstuff/Primitives.h"
#include "platform/Colors.h"
#include "platform/Icon.h"
#include "platform/JpegImage.h"
#include "platform/Picture.h"
#include "platform/PictureFormats.h"

namespace {

// Known-good files whose decode legitimately differs from the reference.
struct Deviation {
    int tolerance; // largest channel difference accepted; -1: size and load only
    const char* reason;
};
const std::map<QString, Deviation>& Deviations()
{
    static const std::map<QString, Deviation> table = {
    };
    return table;
}

struct Family {
    const char* name;
    QStringList folders;
    int tolerance; // lossless formats 0
};

std::ostream& operator<<(std::ostream& os, const Family& f) { return os << f.name; }

ByteView View(const QByteArray& bytes)
{
    return ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

std::unique_ptr<TGraphic> LoadBytes(const QByteArray& bytes, const QString& ext)
{
    const PictureFormat* format = FindPictureFormat(ext);
    if (!format)
        throw Exception("no reader");
    return format->load(View(bytes), QStringLiteral("test.") + ext);
}

// The picture as the program shows it: the working bitmap, with a
// transparent colour left out (shown as white by the comparison).
TBitmap Shown(const TGraphic& graphic)
{
    TBitmap bitmap = *GraphicToBitmap(&graphic, true);
    if (bitmap.Transparent() && !bitmap.Empty()) {
        const TColor key = bitmap.TransparentColor() & 0xFFFFFF;
        bitmap.SetPixelFormat(TPixelFormat::pf32bit);
        for (int y = 0; y < bitmap.Height(); ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x)
                if (RGBColor(row[4 * x + 2], row[4 * x + 1], row[4 * x]) == key)
                    row[4 * x + 3] = 0;
        }
    }
    return bitmap;
}

class CorpusReaders : public ::testing::TestWithParam<Family> {};

TEST_P(CorpusReaders, MatchReferencesAndSurviveBrokenFiles)
{
    if (!CorpusAvailable())
        GTEST_SKIP() << "corpus not present";
    const Family& family = GetParam();
    int good = 0, others = 0, othersLoaded = 0;
    for (const CorpusEntry& e : CorpusFiles(family.folders)) {
        const QString name = QFileInfo(e.path).fileName();
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<TGraphic> graphic;
        QString error;
        try {
            graphic = LoadGraphicFromFile(e.path);
        } catch (const Exception& ex) {
            error = ex.message();
        }
        if (e.status != QLatin1String("known-good")) {
            ++others;
            othersLoaded += graphic != nullptr;
            std::cout << "  [" << e.status.toStdString() << "] " << name.toStdString() << ": "
                      << (graphic ? QStringLiteral("loaded %1 x %2").arg(graphic->Width()).arg(graphic->Height())
                                  : QStringLiteral("refused: ") + error)
                             .toStdString()
                      << "\n";
            continue;
        }
        ++good;
        ASSERT_TRUE(graphic) << error.toStdString();
        if (e.refPng.isEmpty())
            continue;
        const auto deviation = Deviations().find(name);
        const int tolerance = deviation == Deviations().end() ? family.tolerance : deviation->second.tolerance;
        const QImage reference(e.refPng);
        ASSERT_FALSE(reference.isNull()) << e.refPng.toStdString();
        const PixelDifference d = CompareWithReference(Shown(*graphic), reference, std::max(tolerance, 0));
        EXPECT_TRUE(d.sizeMatches) << graphic->Width() << " x " << graphic->Height() << " against "
                                   << reference.width() << " x " << reference.height();
        if (tolerance >= 0)
            EXPECT_EQ(d.differing, 0) << "largest difference " << d.maxDifference;
        if (d.maxDifference)
            std::cout << "  [diff] " << name.toStdString() << ": max " << d.maxDifference << ", " << d.differing
                      << " pixels over " << tolerance << "\n";
    }
    for (const QString& folder : family.folders)
        for (const QString& path : GeneratedFiles(folder)) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_NO_THROW(LoadGraphicFromFile(path));
        }
    std::cout << "  " << family.name << ": " << good << " known-good files match; " << othersLoaded << " of "
              << others << " other files load, the rest are refused\n";
}

INSTANTIATE_TEST_SUITE_P(
    Families, CorpusReaders,
    ::testing::Values(Family{"Bmp", {"bmp", "dib", "rle"}, 0}, Family{"Jpeg", {"jpg", "jpeg", "jpe", "jfif"}, 0},
                      Family{"Png", {"png"}, 0}, Family{"Gif", {"gif"}, 0}, Family{"Ico", {"ico"}, 0}),
    [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

} // namespace
