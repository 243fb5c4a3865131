// SPDX-License-Identifier: MIT
#include "PictureView.h"

#include <algorithm>
#include <cmath>

TPictureView::TPictureView(QWidget* parent) : TImage(parent) { SetCenter(true); }

namespace {
// Products in extended precision, rounded half to even.
int scaled(double v, double s) { return int(std::llrint(static_cast<long double>(v) * static_cast<long double>(s))); }
} // namespace

TRect TPictureView::ToPicture(const QRectF& rect) const
{
    const TRect shown = DeviceRect();
    const int w = Picture().Width(), h = Picture().Height();
    if (shown.Width() <= 0 || shown.Height() <= 0 || w <= 0 || h <= 0)
        return Rect(0, 0, 0, 0);
    const double sx = double(w) / double(shown.Width());
    const double sy = double(h) / double(shown.Height());
    // Control coordinates to the device pixels the picture is drawn in.
    const double ratio = PixelRatio();
    const QPointF shift = DeviceShift();
    const double left = shown.Left + shift.x(), top = shown.Top + shift.y();
    // The device pixel a point falls in: at a fractional ratio the pointer
    // comes rounded to control coordinates, and a control coordinate lying
    // between two device pixels stands for the first of them (within a
    // device pixel of the pointer either way).
    auto device = [&](double v, double origin) { return std::floor(v * ratio - origin + 1e-9); };
    // Past the far edges is kept: a crop there takes white beyond the picture.
    auto x = [&](double v) { return std::max(0, scaled(device(v, left), sx)); };
    auto y = [&](double v) { return std::max(0, scaled(device(v, top), sy)); };
    return Rect(x(rect.left()), y(rect.top()), x(rect.right()), y(rect.bottom()));
}

TRect TPictureView::ToPicture(const TRect& rect) const
{
    return ToPicture(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)));
}

TPoint TPictureView::ToPicture(QPointF at) const
{
    const TRect r = ToPicture(QRectF(at, at));
    return TPoint{std::min(r.Left, std::max(0, Picture().Width() - 1)),
                  std::min(r.Top, std::max(0, Picture().Height() - 1))};
}

TPoint TPictureView::ToPicture(int x, int y) const { return ToPicture(QPointF(x, y)); }

TPoint TPictureView::FromPicture(int x, int y) const
{
    const TRect shown = DeviceRect();
    const double ratio = PixelRatio();
    const QPointF shift = DeviceShift();
    const int w = Picture().Width(), h = Picture().Height();
    const double dx = w > 0 ? double(x) * shown.Width() / w : 0;
    const double dy = h > 0 ? double(y) * shown.Height() / h : 0;
    return TPoint{scaled(shown.Left + shift.x() + dx, 1.0 / ratio), scaled(shown.Top + shift.y() + dy, 1.0 / ratio)};
}

int TPictureView::ScrollWidth() const { return int(std::ceil(ViewWidth() / PixelRatio() - 1e-9)); }
int TPictureView::ScrollHeight() const { return int(std::ceil(ViewHeight() / PixelRatio() - 1e-9)); }
