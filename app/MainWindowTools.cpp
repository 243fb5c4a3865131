// SPDX-License-Identifier: MIT
// Tool modes: which tool shows, the tool bar folded or not, the picture's
// menu by the control it opens over, the mouse wheel, and a double click
// that brings the shown tool to the picture.
#include "MainWindow.h"

#include "ToolBar.h"
#include "ToolBarRows.h"
#include "ToolTipPlace.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>

void MainWindow::prepareContextMenu(MenuGroup group)
{
    for (QAction* item : contextMenu->actions())
        item->setVisible(item->data().toInt() == int(group));
}

void MainWindow::showPopup(MenuGroup group, const QPoint& globalPos)
{
    prepareContextMenu(group);
    contextMenu->popup(globalPos);
}

void MainWindow::showChosenTool()
{
    watermarkImage->setVisible(watermarkToolChoice->isChecked());
    blendPercent->setEnabled(watermarkToolChoice->isChecked());
    titleLabel->setVisible(!watermarkImage->isVisible());
}

void MainWindow::toggleToolBar()
{
    toolBarUnfolded_ = !toolBarUnfolded_;
    layoutToolBar();
    updateView();
    toolBar->repaint();
}

void MainWindow::layoutToolBar()
{
    // Folded, only the folding button shows, in the first row's place.
    std::vector<QRect> row;
    for (const ToolBarControl& c : ToolBarControls())
        row.push_back(c.place);
    const ToolBarRows rows = WrapToolBar(row, toolBarUnfolded_ ? ClientWidth() : kUnfoldedToolBarWidth);
    std::size_t i = 0;
    for (const ToolBarControl& c : ToolBarControls())
        if (QWidget* w = toolBar->findChild<QWidget*>(QLatin1String(c.name), Qt::FindDirectChildrenOnly))
            w->setGeometry(rows.places[i++]);
    toolBar->resize(toolBarUnfolded_ ? rows.size : QSize(kFoldedToolBarWidth, kToolBarRowHeight));
}

void MainWindow::wheelStep(int delta)
{
    if (titleLabel->isVisible())
        titleTool_.changeFontSize(delta);
    else
        blendPercent->SetValue(blendPercent->Value() + delta);
}

void MainWindow::wheel(QWidget* over, const QWheelEvent& event)
{
    // One handler call per notch, towards the user being "down".
    wheelRemainder_ += event.angleDelta().y() != 0 ? event.angleDelta().y() : event.angleDelta().x();
    int notches = 0;
    for (; wheelRemainder_ <= -120; wheelRemainder_ += 120)
        --notches;
    for (; wheelRemainder_ >= 120; wheelRemainder_ -= 120)
        ++notches;
    if (notches == 0)
        return;
    auto within = [over](const QWidget* w) { return w->isVisible() && (w == over || w->isAncestorOf(over)); };
    if (event.modifiers() & Qt::ControlModifier) {
        const QPoint at = ClientArea()->mapFromGlobal(event.globalPosition().toPoint());
        for (; notches > 0; --notches)
            zoom_.step(1, at);
        for (; notches < 0; ++notches)
            zoom_.step(-1, at);
    } else if (within(titleLabel) || within(watermarkImage)) {
        for (; notches > 0; --notches)
            wheelStep(1);
        for (; notches < 0; ++notches)
            wheelStep(-1);
    } else if (zoom_.scrollable()) {
        zoom_.scroll(notches, (event.modifiers() & Qt::ShiftModifier) || event.angleDelta().y() == 0);
    }
}

void MainWindow::pictureDoubleClick()
{
    // Where it was clicked, kept on the picture: a click in the margin
    // places it at the picture's edge, where it will be set.
    TPoint at{downX_, downY_};
    if (pictureView->Picture().Width() > 0) {
        const TPoint pixel = pictureView->ToPicture(downX_, downY_);
        at = pictureView->FromPicture(pixel.X, pixel.Y);
    }
    const int x = at.X - HorzScrollBar().Position();
    const int y = at.Y - VertScrollBar().Position();
    if (titleLabel->isVisible())
        titleLabel->move(x, y);
    else
        watermarkImage->SetBounds(x, y, watermarkImage->width(), watermarkImage->height());
}

bool MainWindow::showToolTip(QWidget* control, const QHelpEvent& event)
{
    // Without a tip of its own the control's parent is asked.
    if (control->toolTip().isEmpty())
        return false;
    QToolTip::showText(event.globalPos(), control->toolTip(), control);
    // The status line's whole row: its text may be of any length.
    const QRect statusRow(mapToGlobal(QPoint(0, statusLine->y())), QSize(width(), statusLine->height()));
    for (QWidget* tip : QApplication::topLevelWidgets())
        if (tip->inherits("QTipLabel") && tip->isVisible())
            tip->move(ToolTipClearOf(tip->geometry(), statusRow, tip->screen()->availableGeometry()));
    return true;
}
