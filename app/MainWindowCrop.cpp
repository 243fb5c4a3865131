// Selection and crop: Alt+drag or Shift+drag over the picture draws the
// dotted rectangle; letting go with the key held crops to the rectangle
// between the two corners, whichever way it was dragged.
#include "MainWindow.h"

#include <algorithm>
#include <cmath>

#include "FocusOverlay.h"
#include "imaging/PixelRoutines.h"
#include "platform/Canvas.h"

TRect ViewToImageRect(const TRect& rect, const TPictureView& view, int horzPosition, int vertPosition)
{
    if (view.ViewWidth() == 0 || view.ViewHeight() == 0)
        return Rect(0, 0, 0, 0);
    const double sx = double(view.Picture().Width()) / double(view.ViewWidth());
    const double sy = double(view.Picture().Height()) / double(view.ViewHeight());
    // Products in extended precision, rounded half to even.
    auto scale = [](int v, double s) { return int(std::llrint(static_cast<long double>(v) * static_cast<long double>(s))); };
    return Rect(scale(rect.Left, sx) + horzPosition, scale(rect.Top, sy) + vertPosition,
                scale(rect.Right, sx) + horzPosition, scale(rect.Bottom, sy) + vertPosition);
}

void MainWindow::drawFocusRect(const TRect& rect)
{
    if (!overlay_)
        overlay_ = new FocusOverlay(ClientArea());
    overlay_->toggle(rect);
}

namespace {
// The rectangle between two corners, left above right.
TRect normalised(const TRect& r)
{
    return Rect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                std::max(r.Top, r.Bottom));
}

// Alt+drag selects, and Shift+drag too: many window managers take Alt+drag
// for moving the window, so there Alt never reaches the picture.
bool selectKeyHeld(Qt::KeyboardModifiers shift) { return shift & (Qt::AltModifier | Qt::ShiftModifier); }
} // namespace

void MainWindow::pictureMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    downX_ = x;
    downY_ = y;
    if (!selectKeyHeld(shift) || button != Qt::LeftButton)
        return;
    // The selection is measured on the whole picture.
    ensureFullPicture();
    selectOrigin_ = TPoint{x - HorzScrollBar().Position(), y - VertScrollBar().Position()};
    selecting_ = true;
    selectRect_ = Rect(selectOrigin_.X, selectOrigin_.Y, selectOrigin_.X, selectOrigin_.Y);
    drawFocusRect(selectRect_);
}

void MainWindow::pictureMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (!selecting_)
        return;
    drawFocusRect(selectRect_);
    selectRect_ = normalised(
        Rect(selectOrigin_.X, selectOrigin_.Y, x - HorzScrollBar().Position(), y - VertScrollBar().Position()));
    drawFocusRect(selectRect_);
    const TRect r = ViewToImageRect(selectRect_, *pictureView, HorzScrollBar().Position(), VertScrollBar().Position());
    setCaption(QStringLiteral("%1 x %2").arg(r.Width()).arg(r.Height()));
}

void MainWindow::pictureMouseUp(Qt::MouseButton, Qt::KeyboardModifiers shift, int, int)
{
    if (!selecting_)
        return;
    selecting_ = false;
    drawFocusRect(selectRect_);
    selectRect_ = ViewToImageRect(selectRect_, *pictureView, HorzScrollBar().Position(), VertScrollBar().Position());
    // Let go of the key first, or nothing selected: nothing is cropped and
    // the caption shows the picture again.
    if (!selectKeyHeld(shift) || selectRect_.Width() <= 0 || selectRect_.Height() <= 0) {
        updateView();
        return;
    }
    struct Finally {
        MainWindow* f;
        ~Finally()
        {
            f->pictureView->Invalidate();
            f->setCaption(f->document_->Source());
        }
    } finally{this};
    const TRect selected = selectRect_;
    document_->Change([&](TPicture& p) { p.SetBitmap(*CropBitmap(p.Bitmap(), selected)); });
}

void MainWindow::pictureDoubleClick()
{
    const int x = downX_ - HorzScrollBar().Position();
    const int y = downY_ - VertScrollBar().Position();
    if (titleLabel->isVisible())
        titleLabel->move(x, y);
    else
        watermarkImage->SetBounds(x, y, watermarkImage->width(), watermarkImage->height());
}
