// SPDX-License-Identifier: MIT
// Many pictures in a row in one window: every command, a save and an undo
// each time. Memory must stay flat once the history holds what its budget
// allows, and no temporary file may be left.
#include <QDir>
#include <QFile>

#include "WindowFixture.h"

namespace {

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

} // namespace

using LongRun = WindowTest;

TEST_F(LongRun, ThreeHundredPicturesKeepMemoryFlat)
{
    QStringList sources;
    for (int i = 0; i < 3; ++i)
        sources << writeBmp(QStringLiteral("p%1.bmp").arg(i), GradientBitmap(240 + 16 * i, 180 - 8 * i));
    // A history of 2 MiB is full after a few rounds.
    QFile settings(settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[X]\nHistoryMB=2\n");
    settings.close();
    MainWindow& f = open();
    f.fitViewBox->click(); // full size, so titles and watermarks may be set
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    long settled = 0;
    for (int round = 0; round < 300; ++round) {
        f.loadImage(sources[round % 3]);
        f.sharpenAction->trigger();
        f.contrastUpAction->trigger();
        f.contrastDownAction->trigger();
        f.turnRightButton->click();
        f.turnLeftButton->click();
        f.frameButton->click();
        f.frameWithBottomBandButton->click();
        f.frameWithTopBandButton->click();
        f.resizeLimit->SetValue(200);
        f.resizeButton->click();
        f.setTitleAction->trigger();
        f.watermarkToolChoice->click();
        f.watermarkImage->SetBounds(0, 0, 0, 0);
        f.setWatermarkAction->trigger();
        f.titleToolChoice->click();
        QTest::mouseClick(f.pictureView, Qt::LeftButton, Qt::AltModifier, QPoint(10, 10));
        f.undoAction->trigger();
        dialogs.saveAnswers = {out + QStringLiteral("/r%1.png").arg(round % 5)};
        f.saveAction->trigger();
        f.undoAction->trigger();
        QApplication::processEvents();
        if (round == 30)
            settled = residentKiB();
    }
    const long grown = residentKiB() - settled;
#ifndef __SANITIZE_ADDRESS__
    // (The address sanitizer keeps freed memory aside; leaks are its own report.)
    EXPECT_LT(grown, 8 * 1024) << "resident memory grew by " << grown << " KiB";
#endif
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 5);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4); // and the settings
}
