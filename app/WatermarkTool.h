// SPDX-License-Identifier: MIT
// The watermark tool: the draggable watermark image, a text watermark
// made from the title, a watermark file, and blending it into the picture
// where its control lies by the blend percent.
#pragma once

#include "imaging/Defaults.h"

class MainWindow;

class WatermarkTool {
public:
    explicit WatermarkTool(MainWindow& window) : w_(window) {}

    // "Create watermark": the title's lettering on white, and the tool shown.
    void createFromTitle();
    // "New watermark": a file chosen in the open dialog.
    void chooseFile();
    // "Reload watermark": the watermark's file read again.
    void reload();
    // "Set watermark": blends the watermark into the picture.
    void setIntoPicture();
    // The blend percent as its field shows it.
    int blend() const { return blend_; }
    void blendPercentChanged();

private:
    MainWindow& w_;
    int blend_ = kDefaultBlendPercent;
};
