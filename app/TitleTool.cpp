// SPDX-License-Identifier: MIT
#include "TitleTool.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>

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
    const QSize size = label->PictureSize();
    w_.document().Change([&](TPicture& p) {
        DrawTitleOn(p, label->Caption(), settings(), TPoint{place.Left, place.Top}, size);
    });
    // The title set shows as it is in the picture, not under the label's.
    label->SetTextShown(false);
    w_.pictureView->Invalidate();
}

namespace {
// QLineEdit's own margin between its left edge and its text.
constexpr int kEditorTextInset = 2;
} // namespace

void TitleTool::edit()
{
    QLineEdit* editor = w_.titleEditor;
    TMovingLabel* label = w_.titleLabel;
    if (editor->isVisible()) {
        label->SetCaption(Trim(editor->text()) + QLatin1Char(' '));
        editor->hide();
        return;
    }
    label->SetTextShown(true);
    // The editor keeps its text a fixed margin in from its left edge: it
    // starts that much further left, so the text stays where the label shows it.
    editor->setGeometry(label->geometry().adjusted(-kEditorTextInset, 0, 0, 0));
    QFont font = label->ShownFont().ToQFont();
    if (label->DevicePixelFont()) {
        // As large as the label shows it.
        const double ratio = label->devicePixelRatioF();
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() / ratio))));
        else if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() / ratio);
    }
    editor->setFont(font);
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Text, ColorToQColor(label->Font().Color()));
    editor->setPalette(pal);
    editor->setText(Trim(label->Caption()));
    fitEditor();
    editor->show();
    editor->raise();
    // Typing goes to the title, not to the tool bar's buttons.
    editor->activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
}

void TitleTool::followView(double scale) { w_.titleLabel->SetShownScale(scale); }

void TitleTool::showLabel() { w_.titleLabel->SetTextShown(true); }

void TitleTool::fitEditor()
{
    QLineEdit* editor = w_.titleEditor;
    const QFontMetrics metrics(editor->font());
    // The text, the editor's own margins and the cursor, and room for the
    // next letter, so that nothing scrolls out of sight while typing; as
    // far as the window reaches, never narrower than the label.
    const QMargins margins = editor->textMargins();
    const int wanted = metrics.horizontalAdvance(editor->text()) + margins.left() + margins.right() + 2 * 2 +
                       metrics.averageCharWidth() + 2;
    const int room = std::max(1, editor->parentWidget()->width() - editor->x());
    editor->resize(std::min(room, std::max(w_.titleLabel->width() + kEditorTextInset, wanted)), editor->height());
}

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
    showLabel();
}

void TitleTool::changeFontSize(int delta)
{
    TFont font = w_.titleLabel->Font();
    font.SetSize(font.Size() + delta);
    w_.titleLabel->SetFont(font);
    showLabel();
}

void TitleTool::takeSwatchColour()
{
    TFont font = w_.titleLabel->Font();
    font.SetColor(w_.titleColourSwatch->BrushColor());
    w_.titleLabel->SetFont(font);
    showLabel();
}
