// SPDX-License-Identifier: MIT
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>

#include "platform/PreviewScale.h"

// Draws a picture inside a widget, placed in device pixels so that an unscaled bitmap stays sharp
// at fractional screen scaling. A change of the picture arrives through OnChange, which resizes an
// auto-sized control and then asks for a repaint. DeviceRect works out where the picture goes, and
// paintEvent draws it in one of four ways: by the graphic's own drawing, as a one-to-one copy,
// enlarged straight from the bitmap, or from a scaled look that preview keeps for reuse.
TImage::TImage(QWidget* parent) : QWidget(parent)
{
    picture_.OnChange = [this] { PictureChanged(); };
}

void TImage::SetStretch(bool value)
{
    stretch_ = value;
    Invalidate();
}
void TImage::SetProportional(bool value)
{
    proportional_ = value;
    Invalidate();
}
void TImage::SetCenter(bool value)
{
    center_ = value;
    Invalidate();
}
void TImage::SetAutoSize(bool value)
{
    autoSize_ = value;
    // Passing the current size is enough: SetBounds replaces it by the picture's. Turning the flag
    // off keeps the size.
    if (value)
        SetBounds(x(), y(), width(), height());
}
void TImage::SetTransparent(bool value)
{
    transparent_ = value;
    if (auto* g = picture_.Graphic())
        g->SetTransparent(value);
    Invalidate();
}

void TImage::SetScale(double value)
{
    // Zero, negative and NaN scales fail the test and become 1.0.
    scale_ = value > 0 ? value : 1.0;
    Invalidate();
}

void TImage::SetOpacity(double value)
{
    opacity_ = std::clamp(value, 0.0, 1.0);
    update();
}

void TImage::SetBounds(int left, int top, int w, int h)
{
    if (autoSize_ && picture_.Graphic() && !picture_.Graphic()->Empty()) {
        // The picture's size in device pixels, as the view shows pictures.
        const double ratio = PixelRatio();
        // At ratio 1.5 a picture 301 wide needs 200.67, so 201. The 1e-9 keeps rounding noise in
        // an exact 200 from adding a pixel.
        w = int(std::ceil(picture_.Width() / ratio - 1e-9));
        h = int(std::ceil(picture_.Height() / ratio - 1e-9));
    }
    setGeometry(left, top, w, h);
}

TRect TImage::DeviceRect() const
{
    const int w = picture_.Width(), h = picture_.Height();
    const double ratio = PixelRatio();
    // The device pixels wholly inside the control.
    const int cw = int(std::floor(ClientWidth() * ratio + 1e-9)), ch = int(std::floor(ClientHeight() * ratio + 1e-9));
    int width = w, height = h;
    if (scale_ != 1.0) {
        width = int(std::lround(w * scale_));
        height = int(std::lround(h * scale_));
    }
    // A fit replaces the scaled size. Without stretch_, proportional_ just shrinks a picture
    // larger than the control; with both set, a small picture grows too.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            // The aspect is a double; each product and quotient is formed in
            // extended precision and truncated.
            const double a = double(w) / double(h);
            const long double ax = a;
            if (w > h) {
                // A 400 x 300 picture in 200 x 100 first gets 200 x 150; that is too high, so the
                // height becomes 100 and the width 133, truncated from 133.33.
                width = cw;
                height = int(std::trunc(static_cast<long double>(cw) / ax));
                if (height > ch) {
                    height = ch;
                    width = int(std::trunc(static_cast<long double>(ch) * ax));
                }
            } else {
                height = ch;
                width = int(std::trunc(static_cast<long double>(ch) * ax));
                if (width > cw) {
                    width = cw;
                    height = int(std::trunc(static_cast<long double>(cw) / ax));
                }
            }
        } else {
            width = cw;
            height = ch;
        }
    }
    TRect r = Rect(0, 0, width, height);
    // A picture larger than the control gets a negative offset, so it is cropped on both sides.
    if (center_)
        OffsetRect(r, (cw - width) / 2, (ch - height) / 2);
    return r;
}

QPointF TImage::DeviceShift() const
{
    const double ratio = PixelRatio();
    // At a whole ratio the origin is already on a device pixel. At 1.25 an origin of 3 lies at
    // 3.75, so the shift is 0.25.
    if (ratio == std::floor(ratio))
        return QPointF(0, 0);
    // The top-level window starts on a whole device pixel.
    const QPointF origin = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    return QPointF(std::round(origin.x()) - origin.x(), std::round(origin.y()) - origin.y());
}

TRect TImage::DestRect() const
{
    const TRect d = DeviceRect();
    const double ratio = PixelRatio();
    if (ratio == 1.0)
        return d;
    const QPointF shift = DeviceShift();
    auto down = [&](int v, double s) { return int(std::floor((v + s) / ratio + 1e-9)); };
    auto up = [&](int v, double s) { return int(std::ceil((v + s) / ratio - 1e-9)); };
    // Rounded outwards so the result covers each device pixel touched: at ratio 1.5 without a
    // shift, 10 to 110 becomes 6 to 74.
    return Rect(down(d.Left, shift.x()), down(d.Top, shift.y()), up(d.Right, shift.x()), up(d.Bottom, shift.y()));
}

void TImage::Invalidate()
{
    update();
}

void TImage::Refresh()
{
    Invalidate();
    repaint();
}

void TImage::PictureChanged()
{
    if (autoSize_)
        SetBounds(x(), y(), width(), height());
    Invalidate();
}

void TImage::paintEvent(QPaintEvent* event)
{
    const TGraphic* graphic = picture_.Graphic();
    if (!graphic || graphic->Empty())
        return;
    const TRect r = DeviceRect();
    const QRect dest(r.Left, r.Top, r.Width(), r.Height());
    if (dest.isEmpty())
        return;
    QPainter painter(this);
    // The event's rectangle is in widget units, so the clip must be set before the transform
    // changes.
    painter.setClipRect(event->rect());
    // From here on the painter works in device pixels, from the whole
    // device pixel nearest the control's origin: every image below is drawn
    // one of its pixels to one device pixel, never resampled.
    const QTransform toDevice = painter.deviceTransform();
    const double ratio = toDevice.m11() > 0 ? toDevice.m11() : 1.0;
    const QPointF origin = toDevice.map(QPointF(0, 0));
    const QPointF shift(std::round(origin.x()) - origin.x(), std::round(origin.y()) - origin.y());
    // Qt applies the left factor first: a point p is shifted, then divided by the ratio, which the
    // device's own scale undoes, leaving p plus the rounded origin.
    painter.setWorldTransform(QTransform::fromTranslate(shift.x(), shift.y()) *
                              QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
    const QRectF exposed(event->rect().x() * ratio - shift.x(), event->rect().y() * ratio - shift.y(),
                         event->rect().width() * ratio, event->rect().height() * ratio);
    // Rounded outwards to whole pixels; the -1 is there because QRect's second corner lies inside
    // the rectangle.
    const QRect exposedDevice(QPoint(int(std::floor(exposed.left())), int(std::floor(exposed.top()))),
                              QPoint(int(std::ceil(exposed.right())) - 1, int(std::ceil(exposed.bottom())) - 1));
    painter.setOpacity(opacity_);
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
    if (!bitmap) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        graphic->Draw(painter, dest);
        return;
    }
    const QRect part = exposedDevice.intersected(dest);
    if (part.isEmpty())
        return;
    if (!bitmap->Transparent() && dest.width() == bitmap->Width() && dest.height() == bitmap->Height()) {
        const QImage view = bitmap->ImageView();
        if (!view.isNull()) {
            // Only the exposed part is converted for the screen.
            painter.drawImage(QRectF(part), view, QRectF(part.translated(-dest.topLeft())));
            return;
        }
    }
    // Drawing from the source avoids holding an image of the enlarged size. Both sides must grow;
    // a mixed change goes through preview.
    if (!bitmap->Transparent() && dest.width() > bitmap->Width() && dest.height() > bitmap->Height()) {
        paintEnlarged(painter, *bitmap, dest, part);
        return;
    }
    // The source rectangle is in the kept look's own pixels, whatever its
    // device pixel ratio says.
    painter.drawImage(QRectF(part), preview(*bitmap, dest.size()), QRectF(part.translated(-dest.topLeft())));
}

void TImage::paintEnlarged(QPainter& painter, const TBitmap& bitmap, const QRect& dest, const QRect& part)
{
    QImage view = bitmap.ImageView();
    if (view.isNull())
        view = preview(bitmap, QSize(bitmap.Width(), bitmap.Height()));
    const double sx = double(dest.width()) / bitmap.Width();
    const double sy = double(dest.height()) / bitmap.Height();
    // Whole picture pixels covering the exposed part, so neighbouring
    // exposures meet without a seam.
    const int left = std::max(0, int(std::floor((part.left() - dest.left()) / sx)));
    const int top = std::max(0, int(std::floor((part.top() - dest.top()) / sy)));
    // The + 1 turns QRect's inclusive right edge into an end. At four times the size, exposed
    // pixels 10 to 21 need picture pixels from 2 up to 6, drawn from 8 up to 24 within dest.
    const int right = std::min(bitmap.Width(), int(std::ceil((part.right() + 1 - dest.left()) / sx)));
    const int bottom = std::min(bitmap.Height(), int(std::ceil((part.bottom() + 1 - dest.top()) / sy)));
    if (right <= left || bottom <= top)
        return;
    const QRectF target(dest.left() + left * sx, dest.top() + top * sy, (right - left) * sx, (bottom - top) * sy);
    // Nearest-pixel drawing shows each picture pixel as a plain block, without blending into its
    // neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, view, QRectF(left, top, right - left, bottom - top));
}

// Two looks are kept, the latest in slot 0, so alternating between two sizes needs no rescaling. A
// hit needs the same change stamp and size. On a miss the older look is swapped into slot 0 and
// overwritten. The returned reference holds until the next call.
const QImage& TImage::preview(const TBitmap& bitmap, QSize size)
{
    const uint64_t stamp = bitmap.ChangeStamp();
    if (previews_[1].stamp == stamp && previews_[1].image.size() == size)
        std::swap(previews_[0], previews_[1]);
    if (previews_[0].stamp == stamp && previews_[0].image.size() == size)
        return previews_[0].image;
    std::swap(previews_[0], previews_[1]);
    QImage& image = previews_[0].image;
    if (bitmap.Transparent()) {
        // The see-through look, drawn once into a layer of the shown size.
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter layer(&image);
        layer.setRenderHint(QPainter::SmoothPixmapTransform, true);
        bitmap.Draw(layer, QRect(QPoint(0, 0), size));
    } else if (bitmap.PixelFormat() == TPixelFormat::pf32bit) {
        // Its alpha kept, as at full size: a shrunken watermark shows its
        // clear parts clear, as it blends.
        image = size.width() <= bitmap.Width() && size.height() <= bitmap.Height()
                    ? ScaleForPreviewWithAlpha(bitmap, size.width(), size.height())
                    : bitmap.ToImage().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else if (size.width() <= bitmap.Width() && size.height() <= bitmap.Height()) {
        image = ScaleForPreview(bitmap, size.width(), size.height());
    } else {
        // An opaque bitmap gets here when one side grows and the other does not; paintEnlarged
        // handles growth of both.
        image = bitmap.ToImage().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // Made at the device size: it says so to anyone drawing it by its size.
    image.setDevicePixelRatio(PixelRatio());
    previews_[0].stamp = stamp;
    return image;
}
