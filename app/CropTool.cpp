// SPDX-License-Identifier: MIT
#include "CropTool.h"

#include <algorithm>
#include <cmath>

#include <QRectF>

#include "CropBar.h"
#include "CropOverlay.h"
#include "MainWindow.h"
#include "platform/ui/Dialogs.h"

TRect ViewToImageRect(const TRect& rect, const TPictureView& view, int horzPosition, int vertPosition)
{
    // The view lies scrolled by the positions under the client area.
    TRect r = rect;
    OffsetRect(r, horzPosition, vertPosition);
    return view.ToPicture(r);
}

namespace {
// Alt+drag selects, and Shift+drag too: many window managers take Alt+drag
// for moving the window, so there Alt never reaches the picture.
bool selectKeyHeld(Qt::KeyboardModifiers keys) { return keys & (Qt::AltModifier | Qt::ShiftModifier); }
} // namespace

TPoint CropTool::edgeAt(QPointF at) const
{
    const TRect r = w_.pictureView->ToPicture(QRectF(at, at));
    return TPoint{r.Left, r.Top};
}

TRect CropTool::shownInView() const
{
    const TRect& s = selection_.rect();
    const TPoint a = w_.pictureView->FromPicture(s.Left, s.Top);
    const TPoint b = w_.pictureView->FromPicture(s.Right, s.Bottom);
    return Rect(a.X, a.Y, b.X, b.Y);
}

bool CropTool::inside(int x, int y) const
{
    if (!active_)
        return false;
    const TRect r = shownInView();
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

void CropTool::showSelection()
{
    QWidget* client = w_.ClientArea();
    if (!overlay_)
        overlay_ = new CropOverlay(client);
    TRect shown = shownInView();
    OffsetRect(shown, -w_.HorzScrollBar().Position(), -w_.VertScrollBar().Position());
    overlay_->showSelection(shown);
    const TRect& r = selection_.rect();
    w_.setWindowTitle(QStringLiteral("%1 x %2").arg(r.Width()).arg(r.Height()));
    if (drag_ == Drag::New)
        return; // the bar comes with the selection made
    if (!bar_) {
        bar_ = new CropBar(client);
        bar_->setAspect(aspect_);
        bar_->onAspectChanged = [this] { Guarded(&w_, [&] { setAspect(bar_->aspect()); }); };
        bar_->onFieldTyped = [this](CropField f, int v) { Guarded(&w_, [&] { setField(f, v); }); };
        bar_->onCrop = [this] { Guarded(&w_, [&] { apply(); }); };
        bar_->onCancel = [this] { Guarded(&w_, [&] { drop(); }); };
    }
    bar_->showSelection(r, selection_.pictureWidth(), selection_.pictureHeight());
    // At the foot of the client area: clear of the tool bar and the status
    // line in the middle, and of the title's usual place at the top.
    bar_->fitTo(client->width());
    bar_->move(0, std::max(0, client->height() - bar_->height()));
    bar_->show();
    bar_->raise();
}

void CropTool::endSelection()
{
    active_ = false;
    drag_ = Drag::None;
    if (overlay_)
        overlay_->hideSelection();
    if (bar_)
        bar_->hide();
}

void CropTool::press(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPointF at)
{
    if (button != Qt::LeftButton)
        return;
    if (selectKeyHeld(keys)) {
        // The selection is measured on the whole picture.
        w_.ensureFullPicture();
        const TPicture& picture = w_.pictureView->Picture();
        selection_ = CropSelection(picture.Width(), picture.Height());
        selection_.setRatio(RatioOf(aspect_, picture.Width(), picture.Height()));
        selection_.begin(CropHandle::None, edgeAt(at));
        active_ = true;
        drag_ = Drag::New;
        if (bar_)
            bar_->hide();
        showSelection();
        return;
    }
    if (!active_)
        return;
    const CropHandle handle = HandleAt(shownInView(), TPoint{int(std::lround(at.x())), int(std::lround(at.y()))}, CropOverlay::kHandleRadius + 1);
    if (handle == CropHandle::None)
        return;
    selection_.begin(handle, edgeAt(at));
    drag_ = Drag::Adjust;
}

void CropTool::move(Qt::KeyboardModifiers, QPointF at)
{
    if (drag_ == Drag::None)
        return;
    selection_.dragTo(edgeAt(at));
    showSelection();
}

void CropTool::release(Qt::MouseButton, Qt::KeyboardModifiers keys, QPointF)
{
    if (drag_ == Drag::None)
        return;
    const bool made = drag_ == Drag::New;
    drag_ = Drag::None;
    // Let go of the key first, or nothing selected: nothing stays selected
    // and the caption shows the picture again.
    if ((made && !selectKeyHeld(keys)) || selection_.empty()) {
        drop();
        return;
    }
    showSelection();
}

void CropTool::drop()
{
    if (!active_)
        return;
    endSelection();
    w_.updateView();
}

void CropTool::apply()
{
    if (!active_)
        return;
    const TRect selected = selection_.rect();
    endSelection();
    if (selection_.empty()) {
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
    w_.ensureFullPicture();
    w_.document().Change([&](TPicture& p) { CropPicture(p, selected); });
}

void CropTool::setField(CropField field, int value)
{
    if (!active_)
        return;
    selection_.setField(field, value);
    showSelection();
}

void CropTool::setAspect(const CropAspect& aspect)
{
    aspect_ = aspect;
    if (bar_ && !(bar_->aspect() == aspect))
        bar_->setAspect(aspect);
    if (!active_)
        return;
    selection_.setRatio(RatioOf(aspect_, selection_.pictureWidth(), selection_.pictureHeight()));
    showSelection();
}

void CropTool::viewChanged()
{
    if (!active_)
        return;
    const TPicture& picture = w_.pictureView->Picture();
    if (picture.Width() != selection_.pictureWidth() || picture.Height() != selection_.pictureHeight()) {
        // Another picture, or this one turned or resized: the selection
        // measured the one before.
        endSelection();
        return;
    }
    showSelection();
}
