// SPDX-License-Identifier: MIT
// TJPEGImage: a decoded JPEG file. It is not a bitmap: the working picture
// converts it with GraphicToBitmap, which takes the decoded 24-bit pixels
// without copying them.
#pragma once

#include "platform/Bitmap.h"

class TJPEGImage : public TGraphic {
public:
    explicit TJPEGImage(TBitmap decoded = TBitmap()) : decoded_(std::move(decoded)) {}
    int Width() const override { return decoded_.Width(); }
    int Height() const override { return decoded_.Height(); }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    QString ClassName() const override { return QStringLiteral("TJPEGImage"); }
    void Draw(QPainter& painter, const QRect& dest) const override { decoded_.Draw(painter, dest); }
    void AssignTo(TBitmap& target) const override { target = decoded_; }

    const TBitmap& Decoded() const { return decoded_; }

private:
    TBitmap decoded_;
};
