// SPDX-License-Identifier: MIT
// The save options: the dialog's choices reach the file written and the
// quick save, are kept in the settings file, and the options panel
// estimates the size in the background.
#include <atomic>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSpinBox>

#include "WindowFixture.h"
#include "app/Settings.h"
#include "platform/IniFile.h"
#include "platform/SaveSize.h"
#include "platform/Writers.h"
#include "platform/ui/SaveOptionsPanel.h"

namespace {

// Follows the save choices from the dialog into the written file, on to the next save and the
// quick save, and at closing into the settings file. The window tests queue file names and choices
// in dialogs, then compare the length of each written file with a fresh encode of the same pixels,
// which tells them the quality used. The settings lines are also read without a window. The last
// test runs the options panel alone, with a size function that counts its calls and sleeps in
// place of encoding.
std::uint64_t sizeAt(const TBitmap& b, int quality)
{
    SaveOptions o;
    o.quality = quality;
    return EncodedPictureSize(b, QStringLiteral("a.jpg"), o);
}

} // namespace

class SaveChoicesTest : public WindowTest {
protected:
    MainWindow& withNoise()
    {
        // Kept so that a test can encode the same pixels itself and compare the sizes.
        source = NoisyBitmap(300, 200);
        return open({writeBmp(QStringLiteral("photo.png"), source)});
    }
    qint64 fileSize(const char* name) const { return QFileInfo(dir.filePath(QString::fromLatin1(name))).size(); }
    TBitmap source;
};

TEST_F(SaveChoicesTest, TheChosenQualityIsWrittenKeptAndUsedByTheQuickSave)
{
    MainWindow& f = withNoise();
    dialogs.saveAnswers = {dir.filePath(QStringLiteral("q30.jpg"))};
    dialogs.saveChoiceAnswers = {SaveChoices{.quality = 30, .metadata = MetadataPolicy::Strip}};
    f.saveAction->trigger();
    // lastSaveChoices holds what the window offered, not the answer given, so the first save still
    // shows the defaults and the next one shows 30.
    EXPECT_EQ(dialogs.lastSaveChoices.quality, 80); // as the settings start
    EXPECT_EQ(dialogs.lastSaveChoices.metadata, MetadataPolicy::Keep);
    EXPECT_EQ(std::uint64_t(fileSize("q30.jpg")), sizeAt(source, 30));
    EXPECT_EQ(dialogs.lastSaveEstimate, sizeAt(source, 30)); // a small picture is encoded whole

    // The quick save of a PNG source keeps PNG; saved as a JPEG beside it,
    // the picture then quick-saves as JPEG at the quality chosen.
    dialogs.saveAnswers = {dir.filePath(QStringLiteral("shot.jpg"))};
    f.saveAction->trigger();
    EXPECT_EQ(dialogs.lastSaveChoices.quality, 30); // offered again
    EXPECT_EQ(dialogs.lastSaveChoices.metadata, MetadataPolicy::Strip);
    // Loading the saved file makes it the source, so the quick save takes its name and format from
    // shot.jpg and writes shot[1].jpg.
    f.loadImage(dir.filePath(QStringLiteral("shot.jpg")));
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    const QString quick = dir.filePath(QStringLiteral("shot[1].jpg"));
    ASSERT_TRUE(QFile::exists(quick));
    // JPEG loses detail, so the pixels read back from shot.jpg differ from source. The expected
    // size has to come from these decoded pixels, since they are what the quick save encodes.
    TPicture shot;
    shot.LoadFromFile(dir.filePath(QStringLiteral("shot.jpg")));
    TBitmap shotPixels;
    shotPixels.Assign(*shot.Graphic());
    SaveOptions q30;
    q30.quality = 30;
    EXPECT_EQ(std::uint64_t(QFileInfo(quick).size()), EncodedPictureSize(shotPixels, QStringLiteral("a.jpg"), q30));

    // The settings are written on closing, so the file can be checked only after this.
    ASSERT_TRUE(f.close());
    const IniFile ini(settingsFile());
    EXPECT_EQ(ini.ReadString(QStringLiteral("X"), QStringLiteral("Quality"), {}), QStringLiteral("30"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("X"), QStringLiteral("Metadata"), {}), QStringLiteral("strip"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("X"), QStringLiteral("MaxKB"), {}), QStringLiteral("0"));
}

TEST_F(SaveChoicesTest, ATargetSizeGivesTheBestQualityThatFitsOrAMessage)
{
    MainWindow& f = withNoise();
    const std::uint64_t at60 = sizeAt(source, 60);
    // A KB is 1000 bytes here and the division rounds down: a size of 45678 at quality 60 gives a
    // limit of 45 KB, or 45000 bytes, which quality 60 itself just misses.
    const int maxKB = int(at60 / 1000);
    // Names and choices pair up in order, one of each for every save below.
    dialogs.saveAnswers = {dir.filePath(QStringLiteral("fit.jpg")), dir.filePath(QStringLiteral("none.jpg")),
                           dir.filePath(QStringLiteral("lossless.png"))};
    dialogs.saveChoiceAnswers = {SaveChoices{.maxKB = maxKB}, SaveChoices{.maxKB = 1}, SaveChoices{.maxKB = 1}};
    f.saveAction->trigger();
    const qint64 fit = fileSize("fit.jpg");
    EXPECT_LE(fit, maxKB * 1000);
    // One quality step higher must already be too large, otherwise the quality found was not the
    // best that fits.
    EXPECT_GT(sizeAt(source, HighestQualityWithin(source, QStringLiteral("a.jpg"), {}, maxKB * 1000).quality + 1),
              std::uint64_t(maxKB) * 1000);
    // Also keeps the file from being needlessly small: with a limit of 45 KB it must take more
    // than 40500 bytes.
    EXPECT_GT(fit, maxKB * 1000 * 9 / 10);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    f.saveAction->trigger(); // 1 KB cannot be reached: said, nothing written
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.jpg"))));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("The picture cannot be saved in 1 KB: at the lowest quality it takes ")))
        << dialogs.messages[0].toStdString();

    f.saveAction->trigger(); // PNG has no quality: the size does not apply
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("lossless.png"))));
    // Still the one message from the save before.
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST(SaveSettings, QualityMetadataAndSizeRead)
{
    struct Case {
        const char* lines;
        int quality;
        MetadataPolicy metadata;
        int maxKB;
    };
    using M = MetadataPolicy;
    // Numbers out of range, such as a quality of 0 or 101 or a size of -3, give the default and
    // not the nearest limit. The metadata word is read without regard to case or surrounding
    // blanks, and an unknown word means Keep.
    const Case cases[] = {
        {"", 80, M::Keep, 0},
        {"Quality=55\nMetadata=strip\nMaxKB=500\n", 55, M::Strip, 500},
        {"Metadata=ALL\n", 80, M::KeepLocation, 0},
        {"Metadata=whatever\nQuality=0\nMaxKB=-3\n", 80, M::Keep, 0},
        {"Quality=101\n", 80, M::Keep, 0},
        {"Quality=1\nMetadata= Strip \n", 1, M::Strip, 0},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.dat"));
    for (const Case& c : cases) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("[X]\n") + c.lines);
        // Closed before reading, so that no bytes are left in the buffer.
        out.close();
        const WindowSettings s = ReadSettings(IniFile(file), WindowSettings{});
        EXPECT_EQ(s.quality, c.quality) << c.lines;
        EXPECT_EQ(s.metadata, c.metadata) << c.lines;
        EXPECT_EQ(s.maxKB, c.maxKB) << c.lines;
    }
}

TEST(SaveOptionsPanelTest, TheSizeFollowsTheLastChangeInTheBackground)
{
    // Atomic because the panel calls the size function on a background thread while the test reads
    // these values.
    std::atomic<int> calls{0};
    std::atomic<int> lastQuality{0};
    SaveOptionsPanel panel(SaveChoices{}, [&](const QString& name, const SaveChoices& c) {
        ++calls;
        lastQuality = c.quality;
        QThread::msleep(30); // an encode
        // Makes the expected texts easy to work out: quality 80 gives 80000 bytes, or 80 KB, for a
        // JPEG, and quality 95 gives 190 KB for a WebP.
        return std::uint64_t(name.endsWith(QLatin1String(".webp")) ? 2 : 1) * 1000 * std::uint64_t(c.quality);
    });
    panel.setFileName(QStringLiteral("a.jpg"));
    auto* quality = panel.findChild<QSpinBox*>(QStringLiteral("saveQuality"));
    auto* maxKB = panel.findChild<QSpinBox*>(QStringLiteral("saveMaxKB"));
    auto* location = panel.findChild<QCheckBox*>(QStringLiteral("removeLocation"));
    auto* all = panel.findChild<QCheckBox*>(QStringLiteral("removeMetadata"));
    ASSERT_TRUE(quality && maxKB && location && all);
    EXPECT_TRUE(location->isChecked());
    EXPECT_FALSE(all->isChecked());

    // Returns the time taken. A text that does not come ends the wait at 2000 ms, which then fails
    // the caller's limit of 500. The wait has to run the event loop, so that a finished estimate
    // can reach the panel.
    auto waitFor = [&](const QString& text) {
        QElapsedTimer clock;
        clock.start();
        while (panel.sizeText() != text && clock.elapsed() < 2000)
            QTest::qWait(10);
        return clock.elapsed();
    };
    EXPECT_LT(waitFor(QStringLiteral("About 80 KB")), 500);
    const int before = calls;
    // Fifteen changes about 5 ms apart, while one estimate takes 30 ms. The panel has to drop the
    // values in between and still end with the last one.
    for (int q = 81; q <= 95; ++q) { // the arrows held down
        quality->setValue(q);
        QTest::qWait(5);
    }
    EXPECT_LT(waitFor(QStringLiteral("About 95 KB")), 500);
    EXPECT_LE(calls - before, 3); // not one encode a step
    EXPECT_EQ(lastQuality, 95);

    panel.setFileName(QStringLiteral("b.webp"));
    EXPECT_LT(waitFor(QStringLiteral("About 190 KB")), 500);
    quality->setValue(100);
    EXPECT_LT(waitFor(QStringLiteral("About 200 KB")), 500);

    maxKB->setValue(500); // the quality is then the one that fits
    EXPECT_FALSE(quality->isEnabled());
    EXPECT_EQ(panel.sizeText(), QStringLiteral("The best quality within 500 KB"));
    panel.setFileName(QStringLiteral("d.png")); // no quality, no size to fit
    EXPECT_FALSE(quality->isEnabled());
    EXPECT_FALSE(maxKB->isEnabled());

    // Removing all metadata covers the location too, so that box is disabled meanwhile. With both
    // boxes clear, the location is kept.
    all->setChecked(true);
    EXPECT_FALSE(location->isEnabled());
    EXPECT_EQ(panel.choices().metadata, MetadataPolicy::Strip);
    all->setChecked(false);
    location->setChecked(false);
    EXPECT_EQ(panel.choices().metadata, MetadataPolicy::KeepLocation);
    // The name is still a PNG and both fields are disabled, yet the size and quality entered
    // earlier stay in the choices.
    EXPECT_EQ(panel.choices().maxKB, 500);
    EXPECT_EQ(panel.choices().quality, 100);
}
