// SPDX-License-Identifier: MIT
#include "CropTool.h"

#include <algorithm>

#include "FocusOverlay.h"
#include "MainWindow.h"
#include "imaging/PixelRoutines.h"

TRect ViewToImageRect(const TRect& rect, const TPictureView& view, int horzPosition, int vertPosition)
{
    // The view lies scrolled by the positions under the client area.
    TRect r = rect;
    OffsetRect(r, horzPosition, vertPosition);
    return view.ToPicture(r);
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
bool selectKeyHeld(Qt::KeyboardModifiers keys) { return keys & (Qt::AltModifier | Qt::ShiftModifier); }
} // namespace

void CropTool::drawFocusRect(const TRect& rect)
{
    if (!overlay_)
        overlay_ = new FocusOverlay(w_.ClientArea());
    overlay_->toggle(rect);
}

void CropTool::press(Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int y)
{
    if (!selectKeyHeld(keys) || button != Qt::LeftButton)
        return;
    // The selection is measured on the whole picture.
    w_.ensureFullPicture();
    origin_ = TPoint{x - w_.HorzScrollBar().Position(), y - w_.VertScrollBar().Position()};
    selecting_ = true;
    selection_ = Rect(origin_.X, origin_.Y, origin_.X, origin_.Y);
    drawFocusRect(selection_);
}

void CropTool::move(Qt::KeyboardModifiers, int x, int y)
{
    if (!selecting_)
        return;
    drawFocusRect(selection_);
    selection_ = normalised(
        Rect(origin_.X, origin_.Y, x - w_.HorzScrollBar().Position(), y - w_.VertScrollBar().Position()));
    drawFocusRect(selection_);
    const TRect r = ViewToImageRect(selection_, *w_.pictureView, w_.HorzScrollBar().Position(),
                                    w_.VertScrollBar().Position());
    w_.setWindowTitle(QStringLiteral("%1 x %2").arg(r.Width()).arg(r.Height()));
}

void CropTool::release(Qt::MouseButton, Qt::KeyboardModifiers keys, int, int)
{
    if (!selecting_)
        return;
    selecting_ = false;
    drawFocusRect(selection_);
    selection_ = ViewToImageRect(selection_, *w_.pictureView, w_.HorzScrollBar().Position(),
                                 w_.VertScrollBar().Position());
    // Let go of the key first, or nothing selected: nothing is cropped and
    // the caption shows the picture again.
    if (!selectKeyHeld(keys) || selection_.Width() <= 0 || selection_.Height() <= 0) {
        w_.updateView();
        return;
    }
    struct Finally {
        MainWindow& w;
        ~Finally()
        {
            w.pictureView->Invalidate();
            w.setWindowTitle(w.document().FromClipboard() ? MainWindow::tr("Clipboard image") : w.document().Source());
        }
    } finally{w_};
    const TRect selected = selection_;
    w_.document().Change([&](TPicture& p) { p.SetBitmap(*CropBitmap(p.Bitmap(), selected)); });
}
