// SPDX-License-Identifier: MIT
// The watermark tool: the draggable watermark image, a text watermark
// made from the title, a watermark file, and blending it into the picture
// where its control lies by the blend percent. Its control shows it at the
// size it will have in the picture shown: its own size, or a share of the
// picture's width; placed where dragged or by one of nine anchors.
#pragma once

#include <optional>
#include <vector>

#include <QSize>
#include <QString>

#include "imaging/Defaults.h"
#include "imaging/Placement.h"

class MainWindow;
class QAction;
class QMenu;

// The margin of an anchored watermark from the edges it touches.
constexpr int kDefaultMarkMargin = 20;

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

    // The watermark's width in percent of the picture's (0: its own size).
    int sizePercent() const { return sizePercent_; }
    void setSizePercent(int percent);
    // Anchored at column and row (0..2 each), or where dragged (nullopt).
    void setAnchor(std::optional<std::pair<int, int>> cell);
    // The place as the settings keep it: "right-20,bottom-20", or empty
    // for where dragged.
    QString placeText() const;
    // The size and place from the settings (the place as placeText gives it).
    void takeSettings(int sizePercent, const QString& place);
    // The control was dragged: it stays where dropped, and shows again.
    void dragged();
    // The control shows the watermark again (after an undo, a redo or an
    // open), or only its outline under the pointer (once it is set).
    void showPreview();
    void hidePreview();
    // The view's scale and the picture's size: the control shows the
    // watermark as it would be in the picture shown.
    void followView(double scale, QSize pictureSize);

    // The items of the watermark's menu for its size and place.
    void buildMenu(QMenu& menu, int group);

private:
    // The watermark's size in picture pixels.
    QSize markSize() const;
    // Sizes and, when anchored, places the control; ticks the menu items.
    void layout();

    MainWindow& w_;
    int blend_ = kDefaultBlendPercent;
    int sizePercent_ = 0;
    std::optional<Position> anchor_;
    int margin_ = kDefaultMarkMargin;
    bool previewShown_ = true;
    double scale_ = 1.0;
    QSize pictureSize_;
    std::vector<std::pair<QAction*, int>> sizeItems_;
    std::vector<std::pair<QAction*, int>> placeItems_; // -1: where dragged, else column + 3 * row
};
