// SPDX-License-Identifier: MIT
// The window and the files around its picture: where the dialogs start,
// "Recent", the folder's next and previous picture, the kept window
// place and "Stay on top".
#include <QFile>
#include <QScreen>

#include "WindowFixture.h"
#include "app/FolderSequence.h"
#include "app/Settings.h"
#include "app/WindowPlace.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"

using WindowFiles = WindowTest;

namespace {
QString readKey(const QString& file, const char* key)
{
    return IniFile(file).ReadString(QStringLiteral("X"), QString::fromLatin1(key), QStringLiteral("<none>"));
}
} // namespace

// The dialogs object records what the window passes to each dialog, so the test reads the start
// folder, name and suffix from there.
TEST_F(WindowFiles, DialogsStartInThePicturesFolderWithItsName)
{
    const QString a = writeBmp(QStringLiteral("street.bmp"), GradientBitmap(40, 30));
    MainWindow& f = open();
    f.openImage(); // nothing shown yet: where the dialog was last
    // A null and an empty QString compare equal, so this accepts either as "no folder".
    EXPECT_EQ(dialogs.lastOpenDir, QString());
    f.loadImage(a);
    f.openImage();
    EXPECT_EQ(dialogs.lastOpenDir, dir.path() + QLatin1Char('/'));
    f.saveAction->trigger();
    EXPECT_EQ(dialogs.lastSaveDir, dir.path() + QLatin1Char('/'));
    // The proposed name keeps the picture's own extension; the suffix is passed separately and is
    // jpg even for a BMP.
    EXPECT_EQ(dialogs.lastSaveName, QStringLiteral("street.bmp"));
    EXPECT_EQ(dialogs.lastSaveSuffix, QStringLiteral("jpg"));
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral(" - street.bmp")));
}

TEST_F(WindowFiles, RecentListsTheLastTenOpensAndIsKept)
{
    MainWindow& f = open();
    EXPECT_FALSE(f.recentMenu->isEnabled());
    QStringList files;
    // Twelve files for ten places, so the two oldest, p0 and p1, must drop out.
    for (int i = 0; i < 12; ++i)
        files << writeBmp(QStringLiteral("p%1.bmp").arg(i), GradientBitmap(20 + i, 10));
    for (const QString& name : files)
        f.loadImage(name);
    f.loadImage(files[5]); // again: to the front, not twice
    // The first round leaves p11 down to p2. Opening p5 again moves it to the front, giving p5,
    // p11, p10, p9, p8, p7, p6, p4, p3, p2: still ten, with p2 last.
    ASSERT_EQ(f.recentMenu->actions().size(), 10);
    EXPECT_EQ(f.recentMenu->actions().first()->text(), files[5]);
    EXPECT_EQ(f.recentMenu->actions().at(1)->text(), files[11]);
    EXPECT_EQ(f.recentMenu->actions().last()->text(), files[2]);
    EXPECT_EQ(f.recentFiles().count(files[5]), 1);

    // A refused open is not listed.
    const QString bad = dir.filePath(QStringLiteral("bad.bmp"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(bad).open(QIODevice::WriteOnly);
    EXPECT_ANY_THROW(f.loadImage(bad));
    EXPECT_FALSE(f.recentFiles().contains(bad));

    f.close();
    // The keys count from 1 with the newest first, so Recent1 is the menu's first entry and
    // Recent10 its last.
    EXPECT_EQ(readKey(settingsFile(), "Recent1"), files[5]);
    EXPECT_EQ(readKey(settingsFile(), "Recent10"), files[2]);

    // A file gone since says so and leaves the list; choosing one opens it.
    QFile::remove(files[11]);
    MainWindow& g = open();
    // p11 is already deleted but still counts here: a missing file is noticed when it is chosen,
    // not when the list is read.
    ASSERT_EQ(g.recentFiles().size(), 10);
    g.recentMenu->actions().at(1)->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.first().contains(QStringLiteral("no longer exists")));
    EXPECT_EQ(g.recentFiles().size(), 9);
    // With p11 gone the list starts p5, p10, p9, so index 2 is p9. Without the removal it would be
    // p10.
    g.recentMenu->actions().at(2)->trigger();
    EXPECT_EQ(g.imageFile(), files[9]);
    EXPECT_EQ(g.recentFiles().first(), files[9]);
}

TEST_F(WindowFiles, FilesWithoutTheNewKeysKeepWorking)
{
    QFile old(settingsFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // An ini file with an empty Recent3 and only one of the window's place keys; StayOnTop is
    // absent.
    old.write("[X]\nText=Old\nTransp=44\nRecent3=\nWindowLeft=12\n");
    // Closing flushes the text to disk before the window reads it.
    old.close();
    MainWindow& f = open();
    EXPECT_EQ(f.blend(), 44);
    // An empty RecentN value makes no entry.
    EXPECT_TRUE(f.recentFiles().isEmpty());
    // Without a StayOnTop key the option is on, and both the menu's tick and the real window flag
    // must say so.
    EXPECT_TRUE(f.stayOnTopAction->isChecked());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QSize(f.ClientWidth(), f.ClientHeight()), QSize(764, 448)); // a place kept only in part is none
}

TEST_F(WindowFiles, PlaceAndStayOnTopAreKept)
{
    MainWindow& f = open();
    f.resize(600, 400);
    f.move(30, 40);
    // The option starts ticked, so one trigger turns it off.
    f.stayOnTopAction->trigger();
    EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a top-level widget when its window flags change, so the window has to be shown
    // again after the switch.
    EXPECT_TRUE(f.isVisible());
    f.close();
    EXPECT_EQ(readKey(settingsFile(), "StayOnTop"), QStringLiteral("0"));
    EXPECT_EQ(readKey(settingsFile(), "WindowWidth"), QStringLiteral("600"));

    MainWindow& g = open();
    EXPECT_EQ(g.size(), QSize(600, 400));
    EXPECT_EQ(g.pos(), QPoint(30, 40));
    EXPECT_FALSE(g.stayOnTopAction->isChecked());
    EXPECT_FALSE(g.windowFlags() & Qt::WindowStaysOnTopHint);
    g.showMaximized();
    // Lets the change to the maximised state arrive before the window is closed and its place is
    // written.
    QApplication::processEvents();
    g.close();
    EXPECT_EQ(readKey(settingsFile(), "WindowMaximized"), QStringLiteral("1"));
    // The normal place is what is kept while maximised.
    EXPECT_EQ(readKey(settingsFile(), "WindowWidth"), QStringLiteral("600"));
    MainWindow& h = open();
    EXPECT_TRUE(h.isMaximized());
}

TEST_F(WindowFiles, APlaceOffEveryScreenIsIgnored)
{
    IniFile ini(settingsFile());
    // The element type is deduced from the first entry, the only one that names std::pair; the
    // others convert to it.
    for (auto [key, value] : {std::pair{"WindowLeft", -5000}, {"WindowTop", 9000}, {"WindowWidth", 500},
                              {"WindowHeight", 300}})
        ini.WriteInteger(QStringLiteral("X"), QString::fromLatin1(key), value);
    MainWindow& f = open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Where the window goes instead is left open; it only has to touch the primary screen.
    EXPECT_TRUE(screen.intersects(f.frameGeometry()));
    // Only the position is dropped. The kept size still applies.
    EXPECT_EQ(f.size(), QSize(500, 300));
}

TEST(WindowPlace, OnScreensOrNone)
{
    // Two screens side by side: the second covers x 1280 to 2079 and is only 600 high.
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 800, 600)};
    struct Case {
        QRect place;
        // A null QRect means the place is refused. Fitting to a screen limits the size and leaves
        // the corner alone: 1000 x 900 at (1500, 50) becomes 800 x 600 at the same point. At x =
        // -650 a width of 700 leaves 50 pixels visible, which is enough; at -670 it leaves 30,
        // which is not.
        QRect expected;
    } cases[] = {
        {QRect(100, 100, 700, 400), QRect(100, 100, 700, 400)},
        {QRect(1500, 50, 700, 400), QRect(1500, 50, 700, 400)},   // the second screen
        {QRect(1500, 50, 1000, 900), QRect(1500, 50, 800, 600)},  // made to fit it
        {QRect(-650, 10, 700, 400), QRect(-650, 10, 700, 400)},   // 50 pixels of its top on screen
        {QRect(-670, 10, 700, 400), QRect()},                     // too little to grab
        {QRect(100, 1020, 700, 400), QRect()},                    // its top below the screen
        {QRect(100, -20, 700, 400), QRect()},                     // its title bar above
        {QRect(2100, 0, 700, 400), QRect()},                      // right of every screen
        {QRect(100, 100, 0, 400), QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceOnScreens(c.place, screens), c.expected) << c.place.x() << "," << c.place.y();
    // With no screens at all, even a valid place is refused.
    EXPECT_EQ(PlaceOnScreens(QRect(0, 0, 10, 10), {}), QRect());
}

TEST(FolderSequence, SortsAsAFileManager)
{
    // Mixed case and numbers of different length, plus three names that must be filtered out: a
    // text file, one without an extension and one with an incomplete extension.
    const QStringList sorted = SortPictureNames({QStringLiteral("photo 10.jpg"), QStringLiteral("notes.txt"),
                                                 QStringLiteral("Photo 2.png"), QStringLiteral("photo 9.JPG"),
                                                 QStringLiteral("a.bmp"), QStringLiteral("photo 1.jpg"),
                                                 QStringLiteral("B.gif"), QStringLiteral("noext"),
                                                 QStringLiteral("x.jp")});
    // Letter case doesn't count, so B.gif follows a.bmp, and digits compare as numbers, so 9 comes
    // before 10.
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("a.bmp"), QStringLiteral("B.gif"), QStringLiteral("photo 1.jpg"),
                                   QStringLiteral("Photo 2.png"), QStringLiteral("photo 9.JPG"),
                                   QStringLiteral("photo 10.jpg")}));
}

TEST_F(WindowFiles, PageDownAndUpStepThroughTheFolder)
{
    // Listed in the order expected from the folder: s10 comes after s2, where a plain text sort
    // would put it before.
    QStringList names{QStringLiteral("s1.bmp"), QStringLiteral("s2.bmp"), QStringLiteral("s10.bmp")};
    for (int i = 0; i < names.size(); ++i)
        writeBmp(names[i], GradientBitmap(30 + i, 20));
    QFile(dir.filePath(QStringLiteral("s3.bmp"))).open(QIODevice::WriteOnly); // refused: empty
    QFile(dir.filePath(QStringLiteral("s4.txt"))).open(QIODevice::WriteOnly); // not a picture
    MainWindow& f = open({dir.filePath(QStringLiteral("s1.bmp"))});
    // Sends the key to the picture, lets pending events run and returns the name of the picture
    // then open, so a refused step returns the old name.
    auto press = [&](Qt::Key key) {
        QTest::keyClick(f.pictureView, key);
        QApplication::processEvents();
        return ExtractFileName(f.imageFile());
    };
    EXPECT_EQ(press(Qt::Key_PageDown), QStringLiteral("s2.bmp"));
    // s3.bmp is refused: nothing changes, the error says why ...
    EXPECT_EQ(press(Qt::Key_PageDown), QStringLiteral("s2.bmp"));
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("s2.bmp")));
    // ... and the next press goes on past it.
    EXPECT_EQ(press(Qt::Key_PageDown), QStringLiteral("s10.bmp"));
    // At the end the picture stays and the status line says why; the sequence does not wrap round
    // to s1.
    EXPECT_EQ(press(Qt::Key_PageDown), QStringLiteral("s10.bmp"));
    EXPECT_EQ(f.statusLine->Caption(), QStringLiteral("This is the folder's last picture"));
    EXPECT_EQ(press(Qt::Key_PageUp), QStringLiteral("s10.bmp"));
    EXPECT_EQ(dialogs.errors.size(), 2); // s3.bmp again, on the way back
    EXPECT_EQ(press(Qt::Key_PageUp), QStringLiteral("s2.bmp"));
    // A number field keeps the keys for its own steps.
    f.toggleToolBar();
    f.frameWidth->setFocus();
    const int width = f.frameWidth->Value();
    QTest::keyClick(f.frameWidth, Qt::Key_PageUp);
    EXPECT_EQ(ExtractFileName(f.imageFile()), QStringLiteral("s2.bmp"));
    EXPECT_NE(f.frameWidth->Value(), width);
    // Each open is a step back.
    f.undo();
    // The pictures opened were s1, s2, s10 and s2 again, so one undo leads back to s10, even
    // though the number field was changed in between.
    EXPECT_EQ(ExtractFileName(f.imageFile()), QStringLiteral("s10.bmp"));
}
