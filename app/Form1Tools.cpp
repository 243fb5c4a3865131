// SPDX-License-Identifier: MIT
// The annotation tools: tool modes, the context menu, the title tool.
#include "Form1.h"

#include <QKeyEvent>

#include "complib/bitmapstuff.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FileNames.h"
#include "platform/ui/Dialogs.h"

// The tag in each action's data picks the kind of control it belongs to. A component of none of
// the three types leaves every item as the last popup set it.
void TForm1::PopupMenu3Popup(QWidget* popupComponent)
{
    // Tmovingimage is an image control too: the later test decides for it.
    for (QAction* item : PopupMenu3->actions()) {
        const int tag = item->data().toInt();
        if (dynamic_cast<TImage*>(popupComponent))
            item->setVisible(tag == 1);
        if (dynamic_cast<TMovinglabel*>(popupComponent))
            item->setVisible(tag == 2);
        if (dynamic_cast<Tmovingimage*>(popupComponent))
            item->setVisible(tag == 3);
    }
}

// Items are filtered first, because popup() shows the menu and returns at once.
void TForm1::showPopup(QWidget* component, const QPoint& globalPos)
{
    PopupMenu3Popup(component);
    PopupMenu3->popup(globalPos);
}

void TForm1::ToolBtn1Click()
{
    movingimage1->setVisible(ToolBtn2->isChecked());
    SpinEdit1->setEnabled(ToolBtn2->isChecked());
    // The title takes the opposite of the watermark's visibility; wheelStep and Image1DblClick
    // read it to tell which one to act on.
    Movinglabel1->setVisible(!movingimage1->isVisible());
}

void TForm1::SpeedButton1Click()
{
    // The width itself is the state: 735 folds to 35, and 35 opens to 735 again.
    Panel1->resize(Panel1->width() > 35 ? 35 : 735, Panel1->height());
    Panel1->repaint();
}

void TForm1::wheelStep(int delta)
{
    if (Movinglabel1->isVisible()) {
        TFont font = Movinglabel1->Font();
        font.SetSize(font.Size() + delta);
        Movinglabel1->SetFont(font);
    } else {
        SpinEdit1->SetValue(SpinEdit1->Value() + delta);
    }
}

void TForm1::FormMouseWheelDown() { wheelStep(-1); }

void TForm1::FormMouseWheelUp() { wheelStep(1); }

TitleLook TForm1::look() const
{
    if (Normalfont1->isChecked())
        return TitleLook::Normal;
    if (Raisefont1->isChecked())
        return TitleLook::Raised;
    if (Sinkfont1->isChecked())
        return TitleLook::Sunken;
    return TitleLook::None;
}

void TForm1::Settext1Click()
{
    // This comes before the size check, since a reduced preview could fit the view where the whole
    // picture does not.
    EnsureFullPicture();
    if (!CheckShownFullSize())
        return;
    // Label position plus scroll gives the picture pixel, one to one: x 40 with the scroll at 25
    // is 65. This holds only at full size.
    const TPoint at{Movinglabel1->x() + HorzScrollBar().Position(), Movinglabel1->y() + VertScrollBar().Position()};
    document_->Change(
        [&](TPicture& p) { DrawTitleOn(p, Movinglabel1->Caption(), titleSettings(), at, Movinglabel1->size()); });
    Image1->Invalidate();
}

TitleSettings TForm1::titleSettings() const
{
    TitleSettings title;
    title.font = Movinglabel1->Font();
    title.look = look();
    title.frame = Addframe1->isChecked();
    return title;
}

// Works as a toggle: the first call opens the editor over the title, the next takes its text and
// closes it.
void TForm1::Edittext1Click()
{
    if (Edit1->isVisible()) {
        // The caption ends in one space, as in LoadSettings; opening the editor trims it off, so
        // spaces never pile up.
        Movinglabel1->SetCaption(Trim(Edit1->text()) + QLatin1Char(' '));
        Edit1->hide();
        return;
    }
    Edit1->setGeometry(Movinglabel1->geometry());
    Edit1->setFont(Movinglabel1->Font().ToQFont());
    QPalette pal = Edit1->palette();
    pal.setColor(QPalette::Text, ColorToQColor(Movinglabel1->Font().Color()));
    Edit1->setPalette(pal);
    Edit1->setText(Trim(Movinglabel1->Caption()));
    Edit1->show();
    Edit1->raise();
    // Typing goes to the title, not to the tool bar's buttons.
    Edit1->activateWindow();
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

// The caption is untouched, and the next opening refills the editor from it, so the typed text is
// dropped.
void TForm1::Edit1Cancel() { Edit1->hide(); }

void TForm1::Edit1KeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Edittext1Click();
    else if (key == Qt::Key_Escape)
        Edit1Cancel();
}

void TForm1::Button1Click()
{
    TFont font = Movinglabel1->Font();
    if (!Dialogs().ChooseFont(this, font))
        return;
    Movinglabel1->SetFont(font);
    // Keeps the swatch in step with the title, as pickedColour does the other way round.
    Shape5->SetBrushColor(font.Color());
}

void TForm1::SpinEdit1Change() { FTransp = SpinEdit1->Value(); }
