// SPDX-License-Identifier: MIT
// TImage: a control that shows a picture. It draws the picture into the
// rectangle its fit rule gives (Stretch, Proportional, Center); what is
// shown of a bitmap (a shrunken view of a large one, the see-through look
// of a transparent one) is made once per change of the bitmap or of the
// shown size and kept, never remade at every paint. The control works in
// device pixels: at Scale 1 one picture pixel is one pixel of the screen,
// whatever the screen's scale factor (1.5, 2), and the kept look is made at
// the device size, so the painter never resamples it.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/Picture.h"

class QPainter;
class TBitmap;

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent = nullptr);

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }

    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // The size the picture is shown at where no fit rule shrinks or
    // stretches it (1: one picture pixel a control pixel).
    double Scale() const { return scale_; }
    void SetScale(double value);
    // How much of the picture shows over what lies below (1: all of it).
    double Opacity() const { return opacity_; }
    void SetOpacity(double value);

    // Moves and sizes the control; with AutoSize the size is the picture's
    // in device pixels.
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    // Where the picture is drawn, in device pixels from the control's
    // origin (the fit rule and the centring work on the device size).
    TRect DeviceRect() const;
    // Device pixels per control coordinate (devicePixelRatioF: 1, 1.5, 2).
    double PixelRatio() const { return devicePixelRatioF(); }
    // Where the picture's device rectangle starts, relative to the control's
    // origin in device pixels: at a fractional ratio the control's origin
    // may fall inside a device pixel, and the picture is drawn from the
    // nearest whole one (a shift within half a pixel; 0 at whole ratios).
    QPointF DeviceShift() const;
    // Where the picture is drawn, in control coordinates: the device
    // rectangle rounded outwards.
    TRect DestRect() const;

    // Repaints (the pixels may have changed; what is kept of their looks
    // is keyed on the bitmap's change stamp).
    void Invalidate();
    void Refresh();

    // The control's own reaction to picture changes: resize when AutoSize,
    // then repaint. Owners may replace the picture's OnChange.
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPicture picture_;
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
    bool autoSize_ = false;
    bool transparent_ = false;
    double scale_ = 1.0;
    double opacity_ = 1.0;
    // What was shown of the bitmap, for its last two looks (the newest
    // first), each with the change stamp it was made from: taking back a
    // change brings back the look before it without making it again.
    struct Preview {
        QImage image;
        uint64_t stamp = 0;
    };
    Preview previews_[2];
    // The kept look of the bitmap at the shown size, made when missing.
    const QImage& preview(const TBitmap& bitmap, QSize size);
    // Paints the exposed part of a bitmap shown larger than it is, straight
    // from its pixels, each a block of device pixels (the painter in device
    // pixels, as every paint here).
    void paintEnlarged(QPainter& painter, const TBitmap& bitmap, const QRect& dest, const QRect& part);
};
