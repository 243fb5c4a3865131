// SPDX-License-Identifier: MIT
// Colour picking where the screen cannot be read, and the desktop portal
// that stands in for screen reads there.
#include <QSignalSpy>

#include "WindowFixture.h"
#include "platform/Colors.h"
#include "platform/ui/ScreenColour.h"

namespace {

// Points the portal client at a bus name no one owns for the test's life.
struct NoPortal {
    NoPortal() { PortalColourPick::ServiceName = QStringLiteral("org.mervane.Test.NoPortal"); }
    ~NoPortal() { PortalColourPick::ServiceName = QStringLiteral("org.freedesktop.portal.Desktop"); }
};

} // namespace

class ColourPick : public WindowTest {};

TEST_F(ColourPick, NoPortalAnswersAndSaysSoOnce)
{
    NoPortal none;
    PortalColourPick pick;
    int colours = 0;
    QStringList reasons;
    pick.OnColour = [&](const QColor&) { ++colours; };
    pick.OnUnavailable = [&](const QString& reason) { reasons << reason; };
    pick.Start(QString());
    QTRY_COMPARE_WITH_TIMEOUT(reasons.size(), 1, 6000);
    EXPECT_FALSE(pick.Waiting());
    EXPECT_TRUE(pick.Unavailable());
    EXPECT_EQ(colours, 0);
    QTest::qWait(50);
    EXPECT_EQ(reasons.size(), 1);
}

TEST_F(ColourPick, WindowPixelsAreWhatTheWindowDraws)
{
    TBitmap red;
    red.SetSize(200, 150);
    red.Canvas().Brush.Color = clRed;
    red.Canvas().FillRect(TRect(0, 0, 200, 150));
    MainWindow& f = open({writeBmp(QStringLiteral("red.bmp"), red)});
    const TRect shown = f.pictureView->ViewRect();
    const QPoint inPicture = f.pictureView->mapTo(&f, QPoint(shown.Left + 100, shown.Top + 100));
    EXPECT_EQ(ScreenColour::WindowPixel(&f, inPicture), QColor(255, 0, 0));
    EXPECT_EQ(ScreenColour::WindowPixel(&f, QPoint(-1, 5)), std::nullopt);
    EXPECT_EQ(ScreenColour::WindowPixel(&f, QPoint(f.width(), 5)), std::nullopt);
}
