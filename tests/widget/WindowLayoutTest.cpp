// SPDX-License-Identifier: MIT
// The window's layout: the tool bar in a narrow window, tool tips clear
// of the status line.
#include <QHelpEvent>
#include <QToolTip>

#include "WindowFixture.h"
#include "app/ToolBar.h"

using WindowLayout = WindowTest;

// Each width is checked on the same window, so the bar has to wrap again from whatever layout the
// width before it left.
TEST_F(WindowLayout, EveryToolBarControlStaysInReachInANarrowWindow)
{
    MainWindow& f = open();
    f.toggleToolBar();
    ASSERT_TRUE(f.toolBarUnfolded());
    struct Case {
        int clientWidth;
        int rows;
    } cases[] = {{764, 1}, {762, 1}, {748, 1}, {600, 2}, {420, 2}, {400, 3}, {300, 3}, {200, 6}};
    for (const Case& c : cases) {
        f.SetClientSize(c.clientWidth, 448);
        QApplication::processEvents();
        SCOPED_TRACE(c.clientWidth);
        // Rows are 38 pixels high: at 600 wide two rows make 76, at 200 six make 228.
        EXPECT_EQ(f.toolBar->height(), c.rows * 38);
        const QRect client(0, 0, f.ClientWidth(), f.ClientHeight());
        EXPECT_TRUE(client.contains(f.toolBar->geometry()));
        std::vector<QRect> places;
        for (const ToolBarControl& tc : ToolBarControls()) {
            const QWidget* w = f.toolBar->findChild<QWidget*>(QLatin1String(tc.name));
            EXPECT_TRUE(f.toolBar->rect().contains(w->geometry())) << tc.name;
            // Wrapping moves a control but never shrinks it.
            EXPECT_EQ(w->size(), tc.place.size()) << tc.name;
            // While one row is enough, every control sits exactly where the table puts it.
            if (c.rows == 1)
                EXPECT_EQ(w->geometry(), tc.place) << tc.name;
            places.push_back(w->geometry());
        }
        // No control lies over another that the one row keeps apart.
        const auto table = ToolBarControls();
        // Compares each pair once. Controls whose places overlap in the table itself are left out,
        // since they may share a spot.
        for (std::size_t i = 0; i < places.size(); ++i)
            for (std::size_t j = i + 1; j < places.size(); ++j)
                if (!table[i].place.intersects(table[j].place))
                    EXPECT_FALSE(places[i].intersects(places[j])) << table[i].name << " " << table[j].name;
        // The status line has to move down as rows are added.
        EXPECT_EQ(f.statusLine->y(), f.toolBar->y() + f.toolBar->height());
    }
    f.toggleToolBar();
    // Folded, the bar is back to one small piece whatever the number of rows before.
    EXPECT_EQ(f.toolBar->size(), QSize(35, 38));
}

TEST_F(WindowLayout, AToolTipNeverCoversTheStatusLine)
{
    MainWindow& f = open();
    f.toggleToolBar();
    QWidget* button = f.resizeButton;
    // Sent directly, so the hint appears without a real pointer over the button.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    const QString hint = f.statusLine->Caption();
    ASSERT_FALSE(hint.isEmpty());
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 12), button->mapToGlobal(QPoint(10, 12)));
    QApplication::sendEvent(button, &help);
    QApplication::processEvents();
    // Qt's tip label is a private class, so it is found by class name among the top-level widgets.
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    ASSERT_TRUE(tip);
    // The tip is a window of its own, so both rectangles are compared in global coordinates.
    const QRect statusRow(f.mapToGlobal(QPoint(0, f.statusLine->y())), QSize(f.width(), f.statusLine->height()));
    EXPECT_FALSE(tip->geometry().intersects(statusRow)) << tip->geometry().y() << " " << statusRow.y();
    EXPECT_EQ(f.statusLine->Caption(), hint);
    // Keeps the tip from staying up after this test.
    QToolTip::hideText();
}
