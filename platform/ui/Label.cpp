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
    resize(LabelTextSize(ShownFont(), caption_));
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
    painter.setFont(ShownFont().ToQFont());
    painter.setPen(isEnabled() ? ColorToQColor(font_.Color()) : ColorToQColor(clGrayText));
    // The text starts on a whole pixel, as text drawn into a picture does:
    // centring by Qt would start it on a fraction when the spare width is
    // odd, and the lettering would not match the title set from it.
    const int spare = width() - LabelTextSize(ShownFont(), caption_).width();
    const int left = alignment_ == TAlignment::taCenter         ? spare / 2
                     : alignment_ == TAlignment::taRightJustify ? spare
                                                                : 0;
    painter.drawText(rect().adjusted(left, 0, 0, 0), Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::AlignTop | Qt::AlignLeft,
                     caption_);
}
