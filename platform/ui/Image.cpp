// SPDX-License-Identifier: MIT
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>

#include "platform/PreviewScale.h"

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
        w = picture_.Width();
        h = picture_.Height();
    }
    setGeometry(left, top, w, h);
}

TRect TImage::DestRect() const
{
    const int w = picture_.Width(), h = picture_.Height();
    const int cw = ClientWidth(), ch = ClientHeight();
    int width = w, height = h;
    if (scale_ != 1.0) {
        width = int(std::lround(w * scale_));
        height = int(std::lround(h * scale_));
    }
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            // The aspect is a double; each product and quotient is formed in
            // extended precision and truncated.
            const double a = double(w) / double(h);
            const long double ax = a;
            if (w > h) {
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
    if (center_)
        OffsetRect(r, (cw - width) / 2, (ch - height) / 2);
    return r;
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
    const TRect r = DestRect();
    const QRect dest(r.Left, r.Top, r.Width(), r.Height());
    if (dest.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setOpacity(opacity_);
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
    if (!bitmap) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        graphic->Draw(painter, dest);
        return;
    }
    const QRect part = event->rect().intersected(dest);
    if (!bitmap->Transparent() && dest.width() == bitmap->Width() && dest.height() == bitmap->Height()) {
        const QImage view = bitmap->ImageView();
        if (!view.isNull()) {
            // Only the exposed part is converted for the screen.
            painter.drawImage(part.topLeft(), view, part.translated(-dest.topLeft()));
            return;
        }
    }
    if (!bitmap->Transparent() && dest.width() > bitmap->Width() && dest.height() > bitmap->Height()) {
        paintEnlarged(painter, *bitmap, dest, part);
        return;
    }
    painter.drawImage(part.topLeft(), preview(*bitmap, dest.size()), part.translated(-dest.topLeft()));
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
    const int right = std::min(bitmap.Width(), int(std::ceil((part.right() + 1 - dest.left()) / sx)));
    const int bottom = std::min(bitmap.Height(), int(std::ceil((part.bottom() + 1 - dest.top()) / sy)));
    if (right <= left || bottom <= top)
        return;
    const QRectF target(dest.left() + left * sx, dest.top() + top * sy, (right - left) * sx, (bottom - top) * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, view, QRectF(left, top, right - left, bottom - top));
}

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
    } else if (size.width() <= bitmap.Width() && size.height() <= bitmap.Height()) {
        image = ScaleForPreview(bitmap, size.width(), size.height());
    } else {
        image = bitmap.ToImage().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    previews_[0].stamp = stamp;
    return image;
}
