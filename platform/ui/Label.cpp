// SPDX-License-Identifier: MIT
#include "platform/ui/Label.h"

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

void TLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    resize(LabelTextSize(font_, caption_));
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
    painter.setFont(font_.ToQFont());
    painter.setPen(isEnabled() ? ColorToQColor(font_.Color()) : ColorToQColor(clGrayText));
    int flags = Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::AlignTop;
    flags |= alignment_ == TAlignment::taCenter       ? Qt::AlignHCenter
             : alignment_ == TAlignment::taRightJustify ? Qt::AlignRight
                                                        : Qt::AlignLeft;
    painter.drawText(rect(), flags, caption_);
}
