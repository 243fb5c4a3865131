// SPDX-License-Identifier: MIT
#include "ToolBar.h"

#include <cstdio>
#include <stdexcept>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "MainWindow.h"
#include "imaging/Defaults.h"
#include "platform/ui/HintTracker.h"
#include "platform/ui/Shape.h"
#include "platform/ui/SpinEdit.h"

namespace {

using K = ToolKind;
using W = MainWindow;

// clang-format off
const ToolBarControl kControls[] = {
    {.name = "toolBarToggle", .kind = K::GlyphButton, .place = {5, 7, 25, 25}, .glyph = Glyph::Menu,
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Open and close menu bar"), .handler = &W::toggleToolBar, .hintWindow = false, .rightToLeft = true},
    {.name = "fontButton", .kind = K::Button, .place = {38, 7, 41, 25}, .caption = QT_TRANSLATE_NOOP("ToolBar", "Font"),
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Select font for the text tool"), .handler = &W::chooseFont},
    {.name = "titleColourSwatch", .kind = K::Swatch, .place = {85, 10, 19, 19},
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Drag cursor anywhere to select font colour or set when selecting font"), .value = int(kDefaultTitleColour)},
    {.name = "titleToolChoice", .kind = K::Choice, .place = {107, 11, 45, 17}, .caption = QT_TRANSLATE_NOOP("ToolBar", "Text"),
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Show text tool"), .handler = &W::showChosenTool, .value = 1},
    {.name = "watermarkToolChoice", .kind = K::Choice, .place = {151, 13, 58, 13}, .caption = QT_TRANSLATE_NOOP("ToolBar", "W'mark"),
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Show watermark tool"), .handler = &W::showChosenTool},
    {.name = "blendPercent", .kind = K::Number, .place = {215, 8, 46, 22}, .hint = QT_TRANSLATE_NOOP("ToolBar", "Watermark transparency"),
     .handler = &W::blendPercentChanged, .minimum = 0, .maximum = 100, .value = kDefaultBlendPercent, .enabled = false},
    {.name = "fitViewBox", .kind = K::Tick, .place = {267, 11, 47, 16}, .caption = QT_TRANSLATE_NOOP("ToolBar", "View"),
     .hint = QT_TRANSLATE_NOOP("ToolBar", "View the whole image in current window "), .handler = &W::fitViewChanged, .value = 1},
    {.name = "turnLeftButton", .kind = K::GlyphButton, .place = {315, 7, 25, 25}, .glyph = Glyph::RotateLeft,
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Rotate image left"), .handler = &W::turnLeft},
    {.name = "turnRightButton", .kind = K::GlyphButton, .place = {342, 7, 25, 25}, .glyph = Glyph::RotateRight,
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Rotate image right"), .handler = &W::turnRight, .rightToLeft = true},
    {.name = "resizeButton", .kind = K::Button, .place = {370, 7, 43, 25}, .caption = QT_TRANSLATE_NOOP("ToolBar", "Resize"),
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Resize image to selected dimension. "), .handler = &W::resizePicture},
    {.name = "resizeLimit", .kind = K::Number, .place = {417, 8, 52, 22},
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Maximum resize dimension - 0(zero) will resize to current view size - Dblclick to set to zero"),
     .minimum = 0, .maximum = 10000, .value = 800, .doubleClick = &W::clearResizeLimit},
    {.name = "frameButton", .kind = K::GlyphButton, .place = {474, 7, 25, 25}, .glyph = Glyph::Frame,
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Add a frame around image of selected frame size"), .handler = &W::addFrame},
    {.name = "frameWithBottomBandButton", .kind = K::GlyphButton, .place = {501, 7, 25, 25},
     .glyph = Glyph::FrameBottom, .hint = QT_TRANSLATE_NOOP("ToolBar", "Add a frame with an additional text space at bottom"),
     .handler = &W::addFrameWithBottomBand},
    {.name = "frameWithTopBandButton", .kind = K::GlyphButton, .place = {528, 7, 25, 25}, .glyph = Glyph::FrameTop,
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Add a frame with an additional text space at top"), .handler = &W::addFrameWithTopBand},
    {.name = "frameWidth", .kind = K::Number, .place = {557, 8, 43, 22}, .hint = QT_TRANSLATE_NOOP("ToolBar", "Frame width in pixels"),
     .minimum = 1, .maximum = 30, .value = kDefaultFrameWidth},
    {.name = "frameColourSwatch", .kind = K::Swatch, .place = {603, 10, 22, 19},
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Drag cursor to select frame colour"), .value = int(kDefaultFrameColour)},
    {.name = "borderColourSwatch", .kind = K::Swatch, .place = {624, 10, 20, 19},
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Drag cursor to select frame border line colour"), .value = int(kDefaultBorderColour)},
    {.name = "watchClipboardBox", .kind = K::Tick, .place = {652, 11, 37, 17}, .caption = QT_TRANSLATE_NOOP("ToolBar", "CB"),
     .hint = QT_TRANSLATE_NOOP("ToolBar", "Watch clipboard for images"), .handler = &W::watchClipboardChanged},
    {.name = "undoButton", .kind = K::GlyphButton, .place = {696, 7, 25, 25}, .glyph = Glyph::Undo,
     .hint = QT_TRANSLATE_NOOP("ToolBar", "UNDO last change"), .handler = &W::undo, .rightToLeft = true},
    {.name = "resizeDialogButton", .kind = K::GlyphButton, .place = {723, 7, 25, 25}, .caption = QT_TRANSLATE_NOOP("ToolBar", "Size"),
     .glyph = Glyph::Size, .hint = QT_TRANSLATE_NOOP("ToolBar", "Resize image to a chosen size"), .handler = &W::openResizeDialog},
};
// clang-format on

} // namespace

// Builds the tool bar's controls from one constant table that holds their kind, place, texts,
// start value and handlers. Callers walk the table or look up an entry by name, then pass it to
// MakeToolBarControl, which returns the finished widget. The handlers are not connected here, so
// the caller has to do that from the same entry. Captions and hints lie in the table untranslated
// and are translated as each widget is made, so the translator must be installed before then.
std::span<const ToolBarControl> ToolBarControls() { return kControls; }

// Compares the names one by one, case included. The reference points into the constant table and
// stays valid while the program runs. An unknown name throws, so a misspelt one shows at once and
// callers need no check for a missing entry.
const ToolBarControl& ToolBarControlNamed(std::string_view name)
{
    for (const ToolBarControl& c : kControls)
        if (name == c.name)
            return c;
    throw std::invalid_argument("no tool bar control named " + std::string(name));
}

// The new widget is a child of toolBar, which deletes it. Start values are set before the caller
// has the pointer, so no handler can be connected yet and none runs because of them.
QWidget* MakeToolBarControl(const ToolBarControl& c, QWidget* toolBar)
{
    // The context "ToolBar" must match the one in the table's QT_TRANSLATE_NOOP marks, or the
    // translation is not found.
    const QString caption = c.caption ? QCoreApplication::translate("ToolBar", c.caption) : QString();
    QWidget* w = nullptr;
    // The entry's value is read by kind: a colour for a swatch, checked or not for a choice or
    // tick, the number itself for a number box. A new kind needs its own case, since w stays null
    // without one and is used right after the switch.
    switch (c.kind) {
    case ToolKind::GlyphButton: {
        auto* b = new QToolButton(toolBar);
        // The button is drawn flat until the mouse is over it.
        b->setAutoRaise(true);
        b->setIcon(MakeGlyph(c.glyph));
        // Shown as the glyph alone; the caption names it to screen readers.
        if (c.caption)
            b->setText(caption);
        // Reached by Tab, never focused by a click (the title editor keeps it).
        b->setFocusPolicy(Qt::TabFocus);
        w = b;
        break;
    }
    case ToolKind::Button:
        w = new QPushButton(caption, toolBar);
        break;
    case ToolKind::Swatch: {
        auto* s = new TShape(toolBar);
        s->SetBrushColor(TColor(c.value));
        // Without tracking, Qt sends a widget mouse moves only while a button is held down.
        s->setMouseTracking(true);
        w = s;
        break;
    }
    case ToolKind::Choice: {
        auto* r = new QRadioButton(caption, toolBar);
        // Radio buttons with the same parent exclude each other by default: the title choice
        // starts checked with value 1, and checking the watermark choice clears it.
        r->setChecked(c.value != 0);
        w = r;
        break;
    }
    case ToolKind::Tick: {
        auto* t = new QCheckBox(caption, toolBar);
        // Ticks are independent of each other: the view box starts ticked, the clipboard box does
        // not.
        t->setChecked(c.value != 0);
        w = t;
        break;
    }
    case ToolKind::Number:
        // The limits come from the entry: the frame width, for example, runs from 1 to 30.
        w = new TSpinEdit(c.minimum, c.maximum, c.value, toolBar);
        break;
    }
    // The widget carries its entry's name, so it can be found among the tool bar's children and
    // traced back to the table.
    w->setObjectName(QLatin1String(c.name));
    // Places are fixed pixels within the tool bar, with no layout to move neighbours. The font
    // button at 38 is 41 wide and ends before 79, clear of the swatch at 85; widening an entry
    // means checking the next one.
    w->setGeometry(c.place);
    // The blend percent box is disabled in the table and takes no input until other code enables
    // it.
    w->setEnabled(c.enabled);
    // Set only where the entry asks for it; the other widgets go on inheriting the tool bar's
    // direction.
    if (c.rightToLeft)
        w->setLayoutDirection(Qt::RightToLeft);
    // An entry without a hint passes an empty text, as translate is not called on a null pointer.
    HintTracker::SetHint(w, c.hint ? QCoreApplication::translate("ToolBar", c.hint) : QString(), c.hintWindow);
    return w;
}

// Prints one line per control, its name and then x, y, width and height, such as "fontButton 38 7
// 41 25". The numbers come from the table and not from live widgets, so no window is needed.
void PrintToolBarLayout()
{
    for (const ToolBarControl& c : kControls)
        std::printf("%s %d %d %d %d\n", c.name, c.place.x(), c.place.y(), c.place.width(), c.place.height());
}
