// The annotation tools: tool modes, the context menu, the title tool.
#include "Form1.h"

#include <QKeyEvent>

#include "complib/bitmapstuff.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FileNames.h"
#include "platform/ui/Dialogs.h"

namespace {
const QString kNotFullSize = QStringLiteral("Image is either not present \r\nor not showing full size");
}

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

void TForm1::showPopup(QWidget* component, const QPoint& globalPos)
{
    PopupMenu3Popup(component);
    PopupMenu3->popup(globalPos);
}

void TForm1::ToolBtn1Click()
{
    movingimage1->setVisible(ToolBtn2->isChecked());
    SpinEdit1->setEnabled(ToolBtn2->isChecked());
    Movinglabel1->setVisible(!movingimage1->isVisible());
}

void TForm1::SpeedButton1Click()
{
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
    if (!IsShownFullSize()) {
        Dialogs().ShowMessage(this, kNotFullSize);
        return;
    }
    SaveUndo();
    const TPoint at{Movinglabel1->x() + HorzScrollBar().Position(), Movinglabel1->y() + VertScrollBar().Position()};
    DrawTitleOn(Image1->Picture(), Movinglabel1->Caption(), titleSettings(), at, Movinglabel1->size());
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

void TForm1::Edittext1Click()
{
    if (Edit1->isVisible()) {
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
    Shape5->SetBrushColor(font.Color());
}

void TForm1::SpinEdit1Change() { FTransp = SpinEdit1->Value(); }

// ---- watermarks

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "complib/bitmapstuff.h"
#include "platform/PictureFormats.h"

void TForm1::Watermarktext1Click()
{
    const auto bitmap = MakeTextWatermark(Movinglabel1->Caption(), titleSettings(), Movinglabel1->size());
    movingimage1->Picture().SetBitmap(*bitmap);
    ToolBtn2->setChecked(true);
}

void TForm1::Newwatermark2Click()
{
    QString name;
    if (!Dialogs().OpenPicture(this, GraphicFilter(), name))
        return;
    movingimage1->SetFilename(name);
    Reloadwatermark1Click();
}

void TForm1::Reloadwatermark1Click()
{
    const QString name = movingimage1->Filename();
    if (name.isEmpty())
        return;
    TPicture& picture = movingimage1->Picture();
    picture.LoadFromFile(name);
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic(), true));
    movingimage1->Invalidate();
}

void TForm1::Setwatermark1Click()
{
    if (!IsShownFullSize()) {
        Dialogs().ShowMessage(this, kNotFullSize);
        return;
    }
    SaveUndo();
    const TGraphic* mark = movingimage1->Picture().Graphic();
    if (!mark)
        return;
    struct Repaint {
        TImageRect* view;
        ~Repaint() { view->Invalidate(); }
    } repaint{Image1};
    const TPoint at{movingimage1->x() + HorzScrollBar().Position(), movingimage1->y() + VertScrollBar().Position()};
    if (!BlendWatermarkOn(Image1->Picture(), *mark, at, FTransp))
        Dialogs().ShowMessage(this, QString::fromLatin1(kWatermarkTooTall));
}

// ---- colour picking

namespace {

// The colour of the screen pixel at a global position.
bool screenPixel(const QPoint& global, TColor& color)
{
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QPoint local = global - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (pixel.isNull())
        return false;
    color = QRgbToColor(pixel.pixel(0, 0));
    return true;
}

// A press with the left button captures the mouse for the swatch; with
// another button the swatch hears only what happens over it.
bool reaches(QWidget* sender, QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton || event->button() == Qt::LeftButton)
        return true;
    return sender->rect().contains(event->position().toPoint());
}

} // namespace

void TForm1::Shape1MouseDown(QWidget*, QMouseEvent*) { FPicking = true; }

void TForm1::Shape1MouseMove(QWidget* sender, QMouseEvent* event)
{
    if (!FPicking || !reaches(sender, event))
        return;
    TColor color;
    if (!screenPixel(QCursor::pos(), color))
        return;
    const QString name = sender->objectName();
    TShape* target = name == QLatin1String("Shape1") ? Shape1 : name == QLatin1String("Shape2") ? Shape2 : Shape5;
    target->SetBrushColor(color);
}

void TForm1::Shape1MouseUp(QWidget* sender, QMouseEvent* event)
{
    if (!reaches(sender, event))
        return;
    FPicking = false;
    if (sender->objectName() == QLatin1String("Shape5")) {
        TFont font = Movinglabel1->Font();
        font.SetColor(Shape5->BrushColor());
        Movinglabel1->SetFont(font);
    }
}
