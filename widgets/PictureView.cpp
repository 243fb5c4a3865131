// SPDX-License-Identifier: MIT
#include "PictureView.h"

#include <algorithm>
#include <cmath>

TPictureView::TPictureView(QWidget* parent) : TImage(parent) { SetCenter(true); }

namespace {
// Products in extended precision, rounded half to even.
int scaled(int v, double s) { return int(std::llrint(static_cast<long double>(v) * static_cast<long double>(s))); }
} // namespace

TRect TPictureView::ToPicture(const TRect& rect) const
{
    const TRect shown = ViewRect();
    const int w = Picture().Width(), h = Picture().Height();
    if (shown.Width() <= 0 || shown.Height() <= 0 || w <= 0 || h <= 0)
        return Rect(0, 0, 0, 0);
    const double sx = double(w) / double(shown.Width());
    const double sy = double(h) / double(shown.Height());
    // Past the far edges is kept: a crop there takes white beyond the picture.
    auto x = [&](int v) { return std::max(0, scaled(v - shown.Left, sx)); };
    auto y = [&](int v) { return std::max(0, scaled(v - shown.Top, sy)); };
    return Rect(x(rect.Left), y(rect.Top), x(rect.Right), y(rect.Bottom));
}

TPoint TPictureView::ToPicture(int x, int y) const
{
    const TRect r = ToPicture(Rect(x, y, x, y));
    return TPoint{std::min(r.Left, std::max(0, Picture().Width() - 1)),
                  std::min(r.Top, std::max(0, Picture().Height() - 1))};
}

TPoint TPictureView::FromPicture(int x, int y) const
{
    const TRect shown = ViewRect();
    const int w = Picture().Width(), h = Picture().Height();
    if (w <= 0 || h <= 0)
        return TPoint{shown.Left, shown.Top};
    return TPoint{shown.Left + scaled(x, double(shown.Width()) / w), shown.Top + scaled(y, double(shown.Height()) / h)};
}
