// SPDX-License-Identifier: MIT
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>

TLabel::TLabel(QWidget* parent) : QWidget(parent) {}

void TLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    AdjustBounds();
    update();
}

void TLabel::SetFont(const TFont& font)
{
    font_ = font;
    AdjustBounds();
    update();
}

void TLabel::SetAlignment(TAlignment a)
{
    alignment_ = a;
    update();
}

void TLabel::SetTransparent(bool value)
{
    transparent_ = value;
    setAttribute(Qt::WA_TranslucentBackground, value);
    update();
}

void TLabel::SetColor(TColor color)
{
    color_ = color;
    update();
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    AdjustBounds();
}

void TLabel::SetShownScale(double scale)
{
    if (!(scale > 0) || scale == shownScale_)
        return;
    shownScale_ = scale;
    AdjustBounds();
    update();
}

TFont TLabel::ShownFont() const
{
    if (shownScale_ == 1.0)
        return font_;
    TFont shown = font_;
    const int height = std::max(1, int(std::lround(std::abs(font_.Height()) * shownScale_)));
    shown.SetHeight(font_.Height() < 0 ? -height : height);
    return shown;
}

void TLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    const QSize text = shownTextSize();
    if (!devicePixelFont_) {
        resize(text);
        return;
    }
    const double ratio = devicePixelRatioF();
    resize(int(std::ceil(text.width() / ratio - 1e-9)), int(std::ceil(text.height() / ratio - 1e-9)));
}

void TLabel::SetDevicePixelFont(bool value)
{
    devicePixelFont_ = value;
    AdjustBounds();
    update();
}

QSize TLabel::DeviceSize() const
{
    if (devicePixelFont_ && autoSize_)
        return shownTextSize();
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

bool TLabel::scalesDrawing() const { return devicePixelFont_ && shownScale_ != 1.0; }

QSize TLabel::shownTextSize() const
{
    if (!scalesDrawing())
        return LabelTextSize(ShownFont(), caption_);
    const QSizeF text = QSizeF(LabelTextSize(font_, caption_)) * shownScale_;
    return QSize(int(std::ceil(text.width() - 1e-9)), int(std::ceil(text.height() - 1e-9)));
}

QSize TLabel::PictureSize() const
{
    // Drawn scaled from the font as set: the text's own size, not the
    // device size rounded up and scaled back.
    if (scalesDrawing() && autoSize_)
        return LabelTextSize(font_, caption_);
    const QSize d = DeviceSize();
    return QSize(std::max(1, int(std::lround(d.width() / shownScale_))), std::max(1, int(std::lround(d.height() / shownScale_))));
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLabel(painter);
}

void TLabel::paintLabel(QPainter& painter)
{
    if (!transparent_)
        painter.fillRect(rect(), ColorToQColor(color_));
    // Over a picture shown scaled, the text is the font as set drawn at
    // that scale: a font rounded to whole pixels would make the lettering
    // a few percent larger or smaller than the title set from it.
    const TFont font = scalesDrawing() ? font_ : ShownFont();
    painter.setFont(font.ToQFont());
    painter.setPen(isEnabled() ? ColorToQColor(font_.Color()) : ColorToQColor(clGrayText));
    QRect bounds = rect();
    painter.save();
    if (devicePixelFont_) {
        // Drawn in device pixels, the font at its own pixel size.
        const double ratio = devicePixelRatioF();
        const double scale = scalesDrawing() ? shownScale_ : 1.0;
        painter.scale(scale / ratio, scale / ratio);
        bounds = QRect(QPoint(0, 0), (QSizeF(size()) * ratio / scale).toSize());
    }
    // The text starts on a whole pixel, as text drawn into a picture does:
    // centring by Qt would start it on a fraction when the spare width is
    // odd, and the lettering would not match the title set from it.
    const int spare = bounds.width() - LabelTextSize(font, caption_).width();
    const int left = alignment_ == TAlignment::taCenter         ? spare / 2
                     : alignment_ == TAlignment::taRightJustify ? spare
                                                                : 0;
    painter.drawText(bounds.adjusted(left, 0, 0, 0), Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::AlignTop | Qt::AlignLeft,
                     caption_);
    painter.restore();
}
