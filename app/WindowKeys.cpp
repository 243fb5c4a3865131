// SPDX-License-Identifier: MIT
#include "WindowKeys.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

#include "MainWindow.h"

namespace {

using W = MainWindow;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The first entry of a handler is the one its menu item shows.
const WindowKey kKeys[] = {
    {Qt::Key_O, kCtrl, &W::openImage},
    {Qt::Key_S, kCtrlShift, &W::saveAs},
    {Qt::Key_S, kCtrl, &W::quickSave},
    {Qt::Key_F5, kNone, &W::reloadImage},
    {Qt::Key_C, kCtrl, &W::copyPicture},
    {Qt::Key_V, kCtrl, &W::pastePicture},
    {Qt::Key_V, kCtrlShift, &W::pastePicture},
    {Qt::Key_Z, kCtrl, &W::undo},
    {Qt::Key_Z, kCtrlShift, &W::redo},
    {Qt::Key_Y, kCtrl, &W::redo},
    {Qt::Key_R, kCtrl, &W::turnRight},
    {Qt::Key_L, kCtrl, &W::turnLeft},
    {Qt::Key_F11, kNone, &W::toggleFullScreen},
    // A number field takes them for its own steps.
    {Qt::Key_PageDown, kNone, &W::openNextPicture, false, true},
    {Qt::Key_PageUp, kNone, &W::openPreviousPicture, false, true},
    {Qt::Key_Menu, kNone, &W::showPictureMenu},
    {Qt::Key_F10, Qt::ShiftModifier, &W::showPictureMenu},
    {Qt::Key_Plus, kNone, &W::zoomIn, true, true},
    {Qt::Key_Equal, kNone, &W::zoomIn, false, true},
    {Qt::Key_Plus, kCtrl, &W::zoomIn, true},
    {Qt::Key_Equal, kCtrl, &W::zoomIn},
    {Qt::Key_Minus, kNone, &W::zoomOut, false, true},
    {Qt::Key_Minus, kCtrl, &W::zoomOut},
    {Qt::Key_0, kCtrl, &W::zoomToFit},
    {Qt::Key_1, kCtrl, &W::zoomToActual},
    // A number field takes Enter for its value; Escape drops the selection anywhere.
    {Qt::Key_Return, kNone, &W::applyCrop, false, true},
    {Qt::Key_Enter, kNone, &W::applyCrop, false, true},
    {Qt::Key_Escape, kNone, &W::dropCrop},
};

} // namespace

// The span views a static table, so it and the pointers FindWindowKey returns stay valid while the
// program runs.
std::span<const WindowKey> WindowKeys() { return kKeys; }

// The table is searched in order and the first match wins. A key that matches with the wrong
// modifiers does not end the search, which lets Ctrl+S and Ctrl+Shift+S have separate entries.
const WindowKey* FindWindowKey(int key, Qt::KeyboardModifiers modifiers, bool typing)
{
    // Lets the keypad's Plus, Minus and Enter match entries written without the keypad modifier.
    modifiers &= ~Qt::KeypadModifier;
    for (const WindowKey& k : kKeys) {
        if (k.key != key || (k.types && typing))
            continue;
        // The usual mask has all bits set and asks for an exact match. With anyShift the Shift bit
        // is dropped on both sides: Ctrl+Shift+Plus becomes Ctrl and matches the Ctrl+Plus entry.
        const Qt::KeyboardModifiers mask = k.anyShift ? ~Qt::KeyboardModifiers(Qt::ShiftModifier) : ~Qt::KeyboardModifiers();
        if ((modifiers & mask) == (k.modifiers & mask))
            return &k;
    }
    return nullptr;
}

QKeySequence KeyOfHandler(void (MainWindow::*handler)())
{
    // Table order decides what a menu shows: redo gives Ctrl+Shift+Z, not Ctrl+Y, and zoomIn gives
    // the plain Plus.
    for (const WindowKey& k : kKeys)
        if (k.handler == handler)
            return QKeySequence(QKeyCombination(k.modifiers, Qt::Key(k.key)));
    return {};
}

bool TakesText(const QWidget* widget)
{
    // qobject_cast accepts derived classes and gives null for a null widget, so having no focus
    // widget counts as not typing.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}
