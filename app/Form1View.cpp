// The fitted view of the working picture: scroll ranges, the tool bar's
// place and the caption.
#include "Form1.h"

void TForm1::PictureChanged(QObject*)
{
    const TGraphic* g = Image1->Picture().Graphic();
    if (!g)
        return;
    const bool fit = Image1->Proportional();
    HorzScrollBar().SetRange(fit ? 0 : g->Width());
    VertScrollBar().SetRange(fit ? 0 : g->Height());
    UpdateView();
}

void TForm1::UpdateView()
{
    if (!Panel1)
        return;
    Panel1->move(0, ClientHeight() / 2 - Panel1->height() / 2);
    Label3->move(Label3->x(), Panel1->y() + Panel1->height());
    if (Image1->ViewWidth() == 0)
        return;
    const TGraphic* g = Image1->Picture().Graphic();
    setCaption(QStringLiteral("Size: %1 x %2 [%3 x %4]")
                   .arg(g ? g->Width() : 0)
                   .arg(g ? g->Height() : 0)
                   .arg(Image1->ViewWidth())
                   .arg(Image1->ViewHeight()));
}

void TForm1::CheckBox1Click()
{
    Image1->SetProportional(CheckBox1->isChecked());
    PictureChanged(this);
}

// ---- selection and crop

#include <cmath>

#include <QPainter>

#include "complib/bitmapstuff.h"
#include "platform/Canvas.h"

// Draws the dotted selection over the view. Drawing the rectangle that is
// shown erases it, as inverting the same pixels twice would.
class FocusOverlay : public QWidget {
public:
    explicit FocusOverlay(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setProperty("fixedOverlay", true);
    }
    void toggle(const TRect& r)
    {
        if (shown_ && r == rect_) {
            shown_ = false;
        } else {
            rect_ = r;
            shown_ = true;
        }
        setGeometry(parentWidget()->rect());
        // Made while the window is shown, so it is shown here; hidden while
        // it has nothing to draw.
        setVisible(shown_);
        raise();
        update();
    }
    bool shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!shown_)
            return;
        QPainter p(this);
        const QRect r = QRect(QPoint(rect_.Left, rect_.Top), QPoint(rect_.Right, rect_.Bottom)).normalized();
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }

private:
    TRect rect_;
    bool shown_ = false;
};

TRect ViewToImageRect(const TRect& rect, const TImageRect& view, int horzPosition, int vertPosition)
{
    if (view.ViewWidth() == 0 || view.ViewHeight() == 0)
        return Rect(0, 0, 0, 0);
    const double sx = double(view.Picture().Width()) / double(view.ViewWidth());
    const double sy = double(view.Picture().Height()) / double(view.ViewHeight());
    // Products in extended precision, rounded half to even.
    auto scale = [](int v, double s) { return int(std::llrint(static_cast<long double>(v) * static_cast<long double>(s))); };
    return Rect(scale(rect.Left, sx) + horzPosition, scale(rect.Top, sy) + vertPosition,
                scale(rect.Right, sx) + horzPosition, scale(rect.Bottom, sy) + vertPosition);
}

void TForm1::drawFocusRect(const TRect& rect)
{
    if (!overlay_)
        overlay_ = new FocusOverlay(ClientArea());
    overlay_->toggle(rect);
}

namespace {
// Alt+drag selects, and Shift+drag too: many window managers take Alt+drag
// for moving the window, so there Alt never reaches the picture.
bool selectKeyHeld(Qt::KeyboardModifiers shift) { return shift & (Qt::AltModifier | Qt::ShiftModifier); }
} // namespace

void TForm1::Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    FDownX = x;
    FDownY = y;
    if (!selectKeyHeld(shift) || button != Qt::LeftButton)
        return;
    SelectOrigin = TPoint{x - HorzScrollBar().Position(), y - VertScrollBar().Position()};
    Selecting = true;
    SelectRect = Rect(SelectOrigin.X, SelectOrigin.Y, SelectOrigin.X, SelectOrigin.Y);
    drawFocusRect(SelectRect);
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (!Selecting)
        return;
    drawFocusRect(SelectRect);
    SelectRect = Rect(SelectOrigin.X, SelectOrigin.Y, x - HorzScrollBar().Position(), y - VertScrollBar().Position());
    drawFocusRect(SelectRect);
    const TRect r = ViewToImageRect(SelectRect, *Image1, HorzScrollBar().Position(), VertScrollBar().Position());
    setCaption(QStringLiteral("%1 x %2").arg(r.Width()).arg(r.Height()));
}

void TForm1::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers shift, int, int)
{
    if (!Selecting)
        return;
    Selecting = false;
    drawFocusRect(SelectRect);
    SelectRect = ViewToImageRect(SelectRect, *Image1, HorzScrollBar().Position(), VertScrollBar().Position());
    if (SelectRect.Width() < 0 || SelectRect.Height() < 0)
        return;
    SaveUndo();
    if (!selectKeyHeld(shift))
        return;
    struct Finally {
        TForm1* f;
        ~Finally()
        {
            f->Image1->Invalidate();
            f->setCaption(f->FImageFile);
        }
    } finally{this};
    Image1->Picture().SetBitmap(*CropBitmap(Image1->Picture().Bitmap(), SelectRect));
}

void TForm1::Image1DblClick()
{
    const int x = FDownX - HorzScrollBar().Position();
    const int y = FDownY - VertScrollBar().Position();
    if (Movinglabel1->isVisible())
        Movinglabel1->move(x, y);
    else
        movingimage1->SetBounds(x, y, movingimage1->width(), movingimage1->height());
}
