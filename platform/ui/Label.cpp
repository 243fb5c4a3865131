// SPDX-License-Identifier: MIT
#include "platform/ui/Label.h"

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

void TLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    const QSize text = LabelTextSize(font_, caption_);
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
        return LabelTextSize(font_, caption_);
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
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
    QRect bounds = rect();
    painter.save();
    if (devicePixelFont_) {
        // Drawn in device pixels, the font at its own pixel size.
        const double ratio = devicePixelRatioF();
        painter.scale(1.0 / ratio, 1.0 / ratio);
        bounds = QRect(QPoint(0, 0), (QSizeF(size()) * ratio).toSize());
    }
    int flags = Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::AlignTop;
    flags |= alignment_ == TAlignment::taCenter       ? Qt::AlignHCenter
             : alignment_ == TAlignment::taRightJustify ? Qt::AlignRight
                                                        : Qt::AlignLeft;
    painter.drawText(bounds, flags, caption_);
    painter.restore();
}
