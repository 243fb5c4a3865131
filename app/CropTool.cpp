// SPDX-License-Identifier: MIT
#include "CropTool.h"

#include <algorithm>
#include <cmath>

#include "FocusOverlay.h"
#include "MainWindow.h"
#include "imaging/PixelRoutines.h"

TRect ViewToImageRect(const QRectF& rect, const TPictureView& view, int horzPosition, int vertPosition)
{
    // The view lies scrolled by the positions under the client area.
    return view.ToPicture(rect.translated(horzPosition, vertPosition));
}

TRect ViewToImageRect(const TRect& rect, const TPictureView& view, int horzPosition, int vertPosition)
{
    return ViewToImageRect(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)), view,
                           horzPosition, vertPosition);
}

namespace {
// The rectangle drawn for a selection, on whole control coordinates.
TRect outline(const QRectF& r)
{
    return Rect(int(std::lround(r.left())), int(std::lround(r.top())), int(std::lround(r.right())),
                int(std::lround(r.bottom())));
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

void CropTool::press(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPointF at)
{
    if (!selectKeyHeld(keys) || button != Qt::LeftButton)
        return;
    // The selection is measured on the whole picture.
    w_.ensureFullPicture();
    origin_ = at - QPointF(w_.HorzScrollBar().Position(), w_.VertScrollBar().Position());
    selecting_ = true;
    selected_ = QRectF(origin_, origin_);
    selection_ = outline(selected_);
    drawFocusRect(selection_);
}

void CropTool::move(Qt::KeyboardModifiers, QPointF at)
{
    if (!selecting_)
        return;
    drawFocusRect(selection_);
    selected_ = QRectF(origin_, at - QPointF(w_.HorzScrollBar().Position(), w_.VertScrollBar().Position()))
                    .normalized();
    selection_ = outline(selected_);
    drawFocusRect(selection_);
    const TRect r = ViewToImageRect(selected_, *w_.pictureView, w_.HorzScrollBar().Position(),
                                    w_.VertScrollBar().Position());
    w_.setWindowTitle(QStringLiteral("%1 x %2").arg(r.Width()).arg(r.Height()));
}

void CropTool::release(Qt::MouseButton, Qt::KeyboardModifiers keys, QPointF)
{
    if (!selecting_)
        return;
    selecting_ = false;
    drawFocusRect(selection_);
    selection_ = ViewToImageRect(selected_, *w_.pictureView, w_.HorzScrollBar().Position(),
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
            w.setWindowTitle(w.document().Source());
        }
    } finally{w_};
    const TRect selected = selection_;
    w_.document().Change([&](TPicture& p) { p.SetBitmap(*CropBitmap(p.Bitmap(), selected)); });
}
