// SPDX-License-Identifier: MIT
#include <functional>

#include <QMenu>

#include "WindowFixture.h"
#include "app/ToolBar.h"
#include "app/WindowKeys.h"

using Keys = WindowTest;

namespace {
// The tests open a 30 x 20 picture, so a width of 20 tells that a quarter turn was made and 30
// that none was. The direction of the turn does not show in it.
int pictureWidth(MainWindow& f) { return f.pictureView->Picture().Width(); }
} // namespace

// Each key does its command, pressed on the window as a user would.
TEST_F(Keys, EachKeyRunsItsCommand)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Asked once, after the key press. Cases that count dialog calls use the second argument;
        // the others leave it unnamed.
        std::function<bool(MainWindow&, ScriptedDialogService&)> done;
    };
    const Case cases[] = {
        {"Ctrl+O opens", Qt::Key_O, Qt::ControlModifier, [](MainWindow&, auto& d) { return d.openCalls == 1; }},
        {"Ctrl+Shift+S asks where", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
         [](MainWindow&, auto& d) { return d.saveCalls == 1; }},
        {"Ctrl+S saves at once", Qt::Key_S, Qt::ControlModifier,
         [](MainWindow& f, auto& d) { return d.saveCalls == 0 && f.statusLine->Caption().startsWith("Saved"); }},
        {"Ctrl+R turns right", Qt::Key_R, Qt::ControlModifier, [](MainWindow& f, auto&) { return pictureWidth(f) == 20; }},
        {"Ctrl+L turns left", Qt::Key_L, Qt::ControlModifier, [](MainWindow& f, auto&) { return pictureWidth(f) == 20; }},
        {"F11 fills the screen", Qt::Key_F11, Qt::NoModifier, [](MainWindow& f, auto&) { return f.isFullScreen(); }},
        {"Menu opens the picture's menu", Qt::Key_Menu, Qt::NoModifier,
         [](MainWindow& f, auto&) { return f.contextMenu->isVisible() && f.newImageAction->isVisible(); }},
        {"Shift+F10 too", Qt::Key_F10, Qt::ShiftModifier,
         [](MainWindow& f, auto&) { return f.contextMenu->isVisible() && !f.setTitleAction->isVisible(); }},
        {"Plain R does nothing", Qt::Key_R, Qt::NoModifier, [](MainWindow& f, auto&) { return pictureWidth(f) == 30; }},
        {"Ctrl+Alt+R does nothing", Qt::Key_R, Qt::ControlModifier | Qt::AltModifier,
         [](MainWindow& f, auto&) { return pictureWidth(f) == 30; }},
    };
    const QString photo = writeBmp(QStringLiteral("photo.bmp"), GradientBitmap(30, 20));
    for (const Case& c : cases) {
        // Reset before the window opens, so openCalls and saveCalls count from zero for each key.
        // The Ctrl+S case wants saveCalls at 0 and runs right after the case that raises it to 1.
        dialogs = ScriptedDialogService{};
        // Each key needs the picture as it is in the file: Ctrl+R leaves it 20 wide, and Ctrl+L
        // proves its own turn only when it starts from 30.
        MainWindow& f = open({photo});
        QTest::keyClick(&f, Qt::Key(c.key), c.modifiers);
        EXPECT_TRUE(c.done(f, dialogs)) << c.name;
        // Two of the cases leave the menu up, and an open popup could take the next key press.
        f.contextMenu->hide();
    }
}

TEST_F(Keys, F5ReadsTheFileAgain)
{
    MainWindow& f = open({writeBmp(QStringLiteral("photo.bmp"), GradientBitmap(30, 20))});
    // Turned first, so that a width of 30 after F5 shows the picture was read again and not just
    // left alone.
    QTest::keyClick(&f, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(pictureWidth(f), 20);
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_EQ(pictureWidth(f), 30);
    QTest::keyClick(&f, Qt::Key_F11);
    QTest::keyClick(&f, Qt::Key_F11);
    EXPECT_FALSE(f.isFullScreen());
}

TEST_F(Keys, MenuItemsShowTheirRealKeys)
{
    MainWindow& f = open();
    QStringList shown;
    for (QAction* a : f.contextMenu->actions())
        if (!a->shortcut().isEmpty())
            shown << a->text() + QLatin1Char('=') + a->shortcut().toString();
    // "Save" opens the dialog: the quick save's Ctrl+S is not its key.
    EXPECT_EQ(shown.join(QLatin1Char(',')),
              QStringLiteral("New image=Ctrl+O,Reload image=F5,Copy=Ctrl+C,Paste=Ctrl+V,UNDO=Ctrl+Z,Redo=Ctrl+Shift+Z,"
                             "Fit=Ctrl+0,100 %=Ctrl+1,Zoom in=+,Zoom out=-"));
    // And every shown key does what its item does.
    for (QAction* a : f.contextMenu->actions()) {
        if (a->shortcut().isEmpty())
            continue;
        // A shortcut can hold several key presses in a row; the first is split into key and
        // modifiers, as the lookup takes them. Ctrl+Shift+Z becomes Z with both modifiers.
        const QKeyCombination k = a->shortcut()[0];
        EXPECT_TRUE(FindWindowKey(k.key(), k.keyboardModifiers(), false)) << a->text().toStdString();
    }
}

TEST_F(Keys, TypingInAFieldKeepsItsKeys)
{
    // Keys that type are the field's own; the window's Ctrl keys still work.
    EXPECT_FALSE(FindWindowKey(Qt::Key_Minus, Qt::NoModifier, true));
    EXPECT_TRUE(FindWindowKey(Qt::Key_Minus, Qt::NoModifier, false));
    // With Ctrl held the key types nothing, so the lookup finds it even when the last argument
    // says a field is being typed in.
    EXPECT_TRUE(FindWindowKey(Qt::Key_Minus, Qt::ControlModifier, true));
    EXPECT_TRUE(FindWindowKey(Qt::Key_Plus, Qt::ShiftModifier, false)); // Shift+= on many layouts
    // F5 types no character either, and the keypad modifier does not hide the match.
    EXPECT_TRUE(FindWindowKey(Qt::Key_F5, Qt::KeypadModifier, true));
}

TEST_F(Keys, TabReachesEveryToolBarControl)
{
    MainWindow& f = open();
    f.toolBarToggle->setFocus(Qt::TabFocusReason);
    QStringList reached;
    QWidget* w = f.toolBarToggle;
    // The body runs before the step, so the toggle itself is counted. The focus chain is a ring
    // that also holds widgets Tab skips and the inner parts of controls, hence the filter for
    // direct children that take Tab. The walk ends at the title editor, or after 40 steps if it is
    // not met.
    for (int i = 0; i < 40 && w != f.titleEditor; ++i, w = w->nextInFocusChain())
        if (w->parentWidget() == f.toolBar && (w->focusPolicy() & Qt::TabFocus) && !reached.contains(w->objectName()))
            reached << w->objectName();
    QStringList expected;
    // The table's order is the expected Tab order too, as the two lists are compared entry by
    // entry.
    for (const ToolBarControl& c : ToolBarControls())
        if (c.kind != ToolKind::Swatch) // picked with the mouse only
            expected << QLatin1String(c.name);
    EXPECT_EQ(reached, expected);
}
