// SPDX-License-Identifier: MIT
// The tool bar in one table: every control's name (the window's member and
// the control's object name), kind, place, glyph or caption, hint and the
// window's handler it runs. The window builds the bar from it; the tests
// find the controls by it, and `mervane --tool-bar-layout` prints where
// each sits for the real-window tests.
#pragma once

#include <span>
#include <string_view>

#include <QRect>

#include "Glyphs.h"
#include "platform/Colors.h"

class MainWindow;
class QWidget;

enum class ToolKind {
    GlyphButton, // a flat button showing a glyph
    Button,      // a push button with a caption
    Swatch,      // a colour swatch to pick a colour with
    Choice,      // one of the radio buttons choosing the tool
    Tick,        // a check box
    Number,      // a number field with arrows
};

struct ToolBarControl {
    const char* name;
    ToolKind kind;
    QRect place; // in the tool bar
    const char* caption = nullptr; // Button, Choice, Tick; a GlyphButton's name for screen readers
    Glyph glyph = Glyph::Menu;     // GlyphButton
    const char* hint = "";
    // Run when clicked, toggled or changed; none for a swatch (the colour
    // picker takes its mouse).
    void (MainWindow::*handler)() = nullptr;
    // Number: its range and first value; Swatch: its first colour;
    // Choice, Tick: 1 when it starts checked.
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    // A Number field's double click.
    void (MainWindow::*doubleClick)() = nullptr;
    bool hintWindow = true; // false: the hint shows in the status line only
    bool enabled = true;
    bool rightToLeft = false; // the glyph towards the right edge
};

// The controls from left to right.
std::span<const ToolBarControl> ToolBarControls();

// The control of that name (an unknown name is a programming error: it throws).
const ToolBarControl& ToolBarControlNamed(std::string_view name);

// Makes one control in the bar as the table says, without its handlers.
QWidget* MakeToolBarControl(const ToolBarControl& control, QWidget* toolBar);

// Prints "name x y width height" a line for every control (the hidden
// --tool-bar-layout option).
void PrintToolBarLayout();
