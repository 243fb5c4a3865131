// The annotation tools: tool modes, the context menu, the title tool.
#include "MainWindow.h"

#include <QKeyEvent>

#include "imaging/PixelRoutines.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FileNames.h"
#include "platform/ui/Dialogs.h"

void MainWindow::prepareContextMenu(QWidget* popupComponent)
{
    // TMovingImage is an image control too: the later test decides for it.
    for (QAction* item : contextMenu->actions()) {
        const int tag = item->data().toInt();
        if (dynamic_cast<TImage*>(popupComponent))
            item->setVisible(tag == 1);
        if (dynamic_cast<TMovingLabel*>(popupComponent))
            item->setVisible(tag == 2);
        if (dynamic_cast<TMovingImage*>(popupComponent))
            item->setVisible(tag == 3);
    }
}

void MainWindow::showPopup(QWidget* component, const QPoint& globalPos)
{
    prepareContextMenu(component);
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
    toolBar->resize(toolBar->width() > 35 ? 35 : 735, toolBar->height());
    toolBar->repaint();
}

void MainWindow::wheelStep(int delta)
{
    if (titleLabel->isVisible()) {
        TFont font = titleLabel->Font();
        font.SetSize(font.Size() + delta);
        titleLabel->SetFont(font);
    } else {
        blendPercent->SetValue(blendPercent->Value() + delta);
    }
}

void MainWindow::wheelDown() { wheelStep(-1); }

void MainWindow::wheelUp() { wheelStep(1); }

TitleLook MainWindow::look() const
{
    if (normalTextAction->isChecked())
        return TitleLook::Normal;
    if (raisedTextAction->isChecked())
        return TitleLook::Raised;
    if (sunkenTextAction->isChecked())
        return TitleLook::Sunken;
    return TitleLook::None;
}

void MainWindow::setTitleIntoPicture()
{
    ensureFullPicture();
    if (!checkShownFullSize())
        return;
    const TPoint at{titleLabel->x() + HorzScrollBar().Position(), titleLabel->y() + VertScrollBar().Position()};
    document_->Change(
        [&](TPicture& p) { DrawTitleOn(p, titleLabel->Caption(), titleSettings(), at, titleLabel->size()); });
    pictureView->Invalidate();
}

TitleSettings MainWindow::titleSettings() const
{
    TitleSettings title;
    title.font = titleLabel->Font();
    title.look = look();
    title.frame = titleFrameAction->isChecked();
    return title;
}

void MainWindow::editTitle()
{
    if (titleEditor->isVisible()) {
        titleLabel->SetCaption(Trim(titleEditor->text()) + QLatin1Char(' '));
        titleEditor->hide();
        return;
    }
    titleEditor->setGeometry(titleLabel->geometry());
    titleEditor->setFont(titleLabel->Font().ToQFont());
    QPalette pal = titleEditor->palette();
    pal.setColor(QPalette::Text, ColorToQColor(titleLabel->Font().Color()));
    titleEditor->setPalette(pal);
    titleEditor->setText(Trim(titleLabel->Caption()));
    titleEditor->show();
    titleEditor->raise();
    // Typing goes to the title, not to the tool bar's buttons.
    titleEditor->activateWindow();
    titleEditor->setFocus(Qt::OtherFocusReason);
    titleEditor->selectAll();
}

void MainWindow::cancelTitleEdit() { titleEditor->hide(); }

void MainWindow::titleEditorKey(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        editTitle();
    else if (key == Qt::Key_Escape)
        cancelTitleEdit();
}

void MainWindow::chooseFont()
{
    TFont font = titleLabel->Font();
    if (!Dialogs().ChooseFont(this, font))
        return;
    titleLabel->SetFont(font);
    titleColourSwatch->SetBrushColor(font.Color());
}

void MainWindow::blendPercentChanged() { blend_ = blendPercent->Value(); }
