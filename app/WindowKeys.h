// SPDX-License-Identifier: MIT
// The window's keys in one table: which key runs which of the window's
// handlers. The window acts on them from its key filter, the picture's menu
// shows each item's key from it, and the tests walk it.
#pragma once

#include <span>

#include <QKeySequence>

class MainWindow;
class QWidget;

struct WindowKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    void (MainWindow::*handler)();
    // Shift does not matter (a key that needs Shift on some layouts).
    bool anyShift = false;
    // A key that also types: not while the focus is in a field.
    bool types = false;
};

std::span<const WindowKey> WindowKeys();

// The entry for a key press, or none. The keypad's modifier is ignored;
// typing is whether the focus is in a field that takes text.
const WindowKey* FindWindowKey(int key, Qt::KeyboardModifiers modifiers, bool typing);

// The first key of a handler, as a menu shows it (empty when it has none).
QKeySequence KeyOfHandler(void (MainWindow::*handler)());

// Whether a widget takes typed text (a line edit, a number field).
bool TakesText(const QWidget* widget);
