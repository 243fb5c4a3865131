// SPDX-License-Identifier: MIT
// Tool modes: which tool shows, the tool bar folded or not, the picture's
// menu by the control it opens over, the mouse wheel, and a double click
// that brings the shown tool to the picture.
#include "MainWindow.h"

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
    toolBar->resize(toolBar->width() > 35 ? 35 : 762, toolBar->height());
    toolBar->repaint();
}

void MainWindow::wheelStep(int delta)
{
    if (titleLabel->isVisible())
        titleTool_.changeFontSize(delta);
    else
        blendPercent->SetValue(blendPercent->Value() + delta);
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
