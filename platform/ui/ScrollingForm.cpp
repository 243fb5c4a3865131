// SPDX-License-Identifier: MIT
#include "platform/ui/ScrollingForm.h"

#include <algorithm>

#include <QResizeEvent>
#include <QScrollBar>

// Keeps a client area, two scroll bars and the scroll positions in step. A new range or window
// size goes through layout(), which picks the visible bars, sizes the client area and has
// scrollTo() clamp both positions. Bar movements and SetPosition() go to scrollTo() directly,
// which shifts the children by the change in position.
void TControlScrollBar::SetRange(int range)
{
    range_ = std::max(0, range);
    form_.layout();
}

void TControlScrollBar::SetPosition(int position) { form_.scrollTo(orientation_, position); }

TScrollingForm::TScrollingForm(QWidget* parent) : QWidget(parent)
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_->hide();
    vbar_->hide();
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) { scrollTo(Qt::Horizontal, v); });
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) { scrollTo(Qt::Vertical, v); });
}

int TScrollingForm::ClientWidth() const { return client_->width(); }
int TScrollingForm::ClientHeight() const { return client_->height(); }

void TScrollingForm::SetClientSize(int width, int height)
{
    // isVisibleTo() rather than isVisible(), so that a needed bar counts even before the form
    // itself is shown.
    resize(width + 2 * border_ + (vbar_->isVisibleTo(this) ? vbar_->sizeHint().width() : 0),
           height + 2 * border_ + (hbar_->isVisibleTo(this) ? hbar_->sizeHint().height() : 0));
    // A hidden widget gets its resize event only when shown, and an unchanged size sends none, so
    // lay out now.
    layout();
}

void TScrollingForm::SetClientAligned(QWidget* child)
{
    aligned_ = child;
    alignClient();
}

void TScrollingForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layout();
}

void TScrollingForm::layout()
{
    // Ignores calls that arrive while the geometry below is half set.
    if (laying_)
        return;
    laying_ = true;
    const QSize oldClient = client_->size();
    const int w = std::max(0, width() - 2 * border_);
    const int h = std::max(0, height() - 2 * border_);
    const int barW = vbar_->sizeHint().width();
    const int barH = hbar_->sizeHint().height();
    // A bar is needed when its range exceeds the client size, which the
    // other bar may shrink.
    bool needH = horz_.range_ > w;
    // Judged first without the other bar, then again with it. With w and h 100, bars 16 thick and
    // ranges 90 across and 120 down, the vertical bar leaves 84 across, so 90 needs a horizontal
    // bar too.
    bool needV = vert_.range_ > h;
    needH = horz_.range_ > w - (needV ? barW : 0);
    needV = vert_.range_ > h - (needH ? barH : 0);
    const int cw = std::max(0, w - (needV ? barW : 0));
    const int ch = std::max(0, h - (needH ? barH : 0));
    client_->setGeometry(border_, border_, cw, ch);
    hbar_->setVisible(needH);
    vbar_->setVisible(needV);
    if (needH)
        hbar_->setGeometry(border_, border_ + ch, cw, barH);
    if (needV)
        vbar_->setGeometry(border_ + cw, border_, barW, ch);
    // setRange() may change a bar's value; blocked, that cannot scroll the children before both
    // ranges are set.
    const QSignalBlocker bh(hbar_), bv(vbar_);
    hbar_->setRange(0, std::max(0, horz_.range_ - cw));
    hbar_->setPageStep(std::max(1, cw));
    hbar_->setSingleStep(16);
    vbar_->setRange(0, std::max(0, vert_.range_ - ch));
    vbar_->setPageStep(std::max(1, ch));
    vbar_->setSingleStep(16);
    laying_ = false;
    // Setting a range clamps the position into the new span.
    scrollTo(Qt::Horizontal, horz_.position_);
    scrollTo(Qt::Vertical, vert_.position_);
    alignClient();
    // Comes last, when bars, positions and the aligned child already fit the new size.
    if (client_->size() != oldClient)
        FormResize();
}

void TScrollingForm::scrollTo(Qt::Orientation o, int position)
{
    TControlScrollBar& bar = o == Qt::Horizontal ? horz_ : vert_;
    const int client = o == Qt::Horizontal ? ClientWidth() : ClientHeight();
    // Range 500 in a client of 200 allows 0 to 300; a range that fits allows only 0.
    position = std::clamp(position, 0, std::max(0, bar.range_ - client));
    const int delta = position - bar.position_;
    if (delta == 0)
        return;
    bar.position_ = position;
    for (QObject* child : client_->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // The aligned child is placed by alignClient() instead, and overlays stay where they are.
        if (!widget || widget == aligned_ || widget->property("fixedOverlay").toBool())
            continue;
        widget->move(o == Qt::Horizontal ? widget->pos() - QPoint(delta, 0) : widget->pos() - QPoint(0, delta));
    }
    QScrollBar* qbar = o == Qt::Horizontal ? hbar_ : vbar_;
    {
        const QSignalBlocker block(qbar);
        qbar->setValue(position);
    }
    alignClient();
    Scrolled();
}

void TScrollingForm::alignClient()
{
    if (!aligned_)
        return;
    // With range 500, client 200 and position 120, the child starts at -120 and is 500 wide.
    aligned_->setGeometry(-horz_.position_, -vert_.position_, std::max(horz_.range_, ClientWidth()),
                          std::max(vert_.range_, ClientHeight()));
}
