// SPDX-License-Identifier: MIT
// TLabel: a line of text drawn as a standard label: "&" marks an
// accelerator ("&&" shows one "&", "&x" underlines x), auto-size to the
// text, alignment within the bounds, optionally transparent.
#pragma once

#include <QWidget>

#include "platform/Font.h"

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TLabel : public QWidget {
public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    // The text is drawn and measured at the font's size times this scale
    // (a label over a picture shown smaller or larger than its pixels);
    // Font() stays as set.
    double ShownScale() const { return shownScale_; }
    void SetShownScale(double scale);
    // The font as drawn: Font() at the shown scale, at least one pixel high.
    TFont ShownFont() const;

    int ClientHeight() const { return height(); }
    int ClientWidth() const { return width(); }

    // Sizes the label to its text when AutoSize is on.
    void AdjustBounds();

    // The font's pixels are device pixels: on a scaled screen the text is
    // drawn as large as a picture shown at 100 % gets it (a title label).
    bool DevicePixelFont() const { return devicePixelFont_; }
    void SetDevicePixelFont(bool value);
    // The label's size in device pixels (with a device pixel font and
    // AutoSize, the text's own size in the font's pixels).
    QSize DeviceSize() const;
    // The label's size in the pixels of the picture under it: its device
    // size at the shown scale undone.
    QSize PictureSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The standard label drawing: background unless transparent, then the text.
    void paintLabel(class QPainter& painter);

private:
    // A device pixel font over a picture shown scaled: drawn at the font's
    // own size through a scaled painter.
    bool scalesDrawing() const;
    // The text's size as drawn, in the pixels the font is drawn in.
    QSize shownTextSize() const;

    QString caption_;
    TFont font_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool transparent_ = false;
    TColor color_ = clBtnFace;
    bool autoSize_ = true;
    bool devicePixelFont_ = false;
    double shownScale_ = 1.0;
};
