// SPDX-License-Identifier: MIT
// The title tool: the draggable title label, its editor, its looks from
// the picture's menu, its font, and setting it into the picture where the
// label lies.
#pragma once

#include "imaging/Commands.h"

class MainWindow;

class TitleTool {
public:
    explicit TitleTool(MainWindow& window) : w_(window) {}

    // "Set text": draws the title into the picture at the label's place.
    void setIntoPicture();
    // "Edit text", a double click on the label: opens the editor over the
    // label, or, when it is open, takes its text.
    void edit();
    // Enter takes the typed text, Escape leaves the title as it was.
    void editorKey(int key);
    // Closes the editor without taking its text.
    void cancelEdit();
    // "Font": the font dialog, whose colour the title's swatch shows too.
    void chooseFont();
    // One notch of the mouse wheel: the font a point larger or smaller.
    void changeFontSize(int delta);
    // The swatch's colour picked: the title's colour.
    void takeSwatchColour();
    // The view's scale (1: one picture pixel a view pixel): the label shows
    // the title as large as it would be in the picture shown.
    void followView(double scale);
    // The label's text shown again (a title set is hidden by it until the
    // label is moved, edited, or the picture changes otherwise).
    void showLabel();
    // Widens the open editor to its text, so none of it scrolls away.
    void fitEditor();
    // The title's lettering as the controls show it.
    TitleSettings settings() const;

private:
    // The look the menu's radio items choose.
    TitleLook look() const;

    MainWindow& w_;
};
