// SPDX-License-Identifier: MIT
// TIcon: one image of an icon file, kept as 32-bit pixels with straight
// alpha. Drawn, it blends over what lies below; converted to a bitmap it is
// drawn on white.
#pragma once

#include <QImage>
#include <QPainter>

#include "platform/Bitmap.h"

class TIcon : public TGraphic {
public:
    explicit TIcon(QImage image = QImage()) : image_(std::move(image)) {}
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }
    QString ClassName() const override { return QStringLiteral("TIcon"); }
    void Draw(QPainter& painter, const QRect& dest) const override { painter.drawImage(dest, image_); }
    bool Transparent() const override { return true; }

    const QImage& Image() const { return image_; }

private:
    QImage image_;
};
