// SPDX-License-Identifier: MIT
#include "TitleTool.h"

#include "MainWindow.h"
#include "platform/Colors.h"
#include "platform/FileNames.h"
#include "platform/ui/Dialogs.h"

TitleLook TitleTool::look() const
{
    if (w_.normalTextAction->isChecked())
        return TitleLook::Normal;
    if (w_.raisedTextAction->isChecked())
        return TitleLook::Raised;
    if (w_.sunkenTextAction->isChecked())
        return TitleLook::Sunken;
    return TitleLook::None;
}

TitleSettings TitleTool::settings() const
{
    TitleSettings title;
    title.font = w_.titleLabel->Font();
    title.look = look();
    title.frame = w_.titleFrameAction->isChecked();
    return title;
}

void TitleTool::setIntoPicture()
{
    w_.ensureFullPicture();
    if (!w_.checkPictureShown())
        return;
    TMovingLabel* label = w_.titleLabel;
    // The label shows the font at the view's scale: in picture pixels the
    // title has the font as set, at the label's place.
    const TRect place = w_.pictureUnder(*label);
    w_.document().Change([&](TPicture& p) {
        DrawTitleOn(p, label->Caption(), settings(), TPoint{place.Left, place.Top}, QSize(place.Width(), place.Height()));
    });
    w_.pictureView->Invalidate();
}

void TitleTool::edit()
{
    QLineEdit* editor = w_.titleEditor;
    TMovingLabel* label = w_.titleLabel;
    if (editor->isVisible()) {
        label->SetCaption(Trim(editor->text()) + QLatin1Char(' '));
        editor->hide();
        return;
    }
    editor->setGeometry(label->geometry());
    editor->setFont(label->ShownFont().ToQFont());
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Text, ColorToQColor(label->Font().Color()));
    editor->setPalette(pal);
    editor->setText(Trim(label->Caption()));
    editor->show();
    editor->raise();
    // Typing goes to the title, not to the tool bar's buttons.
    editor->activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
}

void TitleTool::followView(double scale) { w_.titleLabel->SetShownScale(scale); }

void TitleTool::cancelEdit() { w_.titleEditor->hide(); }

void TitleTool::editorKey(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        edit();
    else if (key == Qt::Key_Escape)
        cancelEdit();
}

void TitleTool::chooseFont()
{
    TFont font = w_.titleLabel->Font();
    if (!Dialogs().ChooseFont(&w_, font))
        return;
    w_.titleLabel->SetFont(font);
    w_.titleColourSwatch->SetBrushColor(font.Color());
}

void TitleTool::changeFontSize(int delta)
{
    TFont font = w_.titleLabel->Font();
    font.SetSize(font.Size() + delta);
    w_.titleLabel->SetFont(font);
}

void TitleTool::takeSwatchColour()
{
    TFont font = w_.titleLabel->Font();
    font.SetColor(w_.titleColourSwatch->BrushColor());
    w_.titleLabel->SetFont(font);
}
