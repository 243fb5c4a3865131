// SPDX-License-Identifier: MIT
#include "Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QWheelEvent>

#include "FullPictureLoad.h"
#include "Glyphs.h"
#include "complib/Defaults.h"
#include "platform/Font.h"
#include "platform/PictureFormats.h"
#include "platform/ui/Dialogs.h"

namespace {

TFont designFont(const QString& name, int height, TColor color)
{
    TFont f;
    f.SetName(name);
    f.SetHeight(height);
    f.SetColor(color);
    return f;
}

// The caller chooses only the x position; the top edge of 7 and the 25 by 25 size are fixed here
// so that the buttons line up in one row of Panel1.
QToolButton* speedButton(QWidget* parent, const char* name, int x, Glyph glyph, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 7, 25, 25);
    b->setAutoRaise(true);
    b->setIcon(MakeGlyph(glyph));
    // Clicking such a button leaves the keyboard focus where it was. An open title editor
    // therefore gets no FocusOut from the click; the mouse press branch of eventFilter commits it
    // instead.
    b->setFocusPolicy(Qt::NoFocus);
    HintTracker::SetHint(b, hint);
    return b;
}

} // namespace

// Initialised together with the program's other static objects, so SaveDialogFilter cannot count
// on a QApplication, nor on dynamically initialised statics of other source files, whose order is
// not fixed.
const QString TForm1::SPDFilter = SaveDialogFilter();

// The order matters: buildDesign creates the controls and document_, then fullLoad_ is made, and
// only then does FormCreate run, because its LoadImage may show a preview and need the background
// read. FormCreate runs under Guarded, so a failing start-up picture does not throw out of the
// constructor.
TForm1::TForm1(const QStringList& arguments, QWidget* parent) : TScrollingForm(parent)
{
    buildDesign();
    // The callback looks at waitingForFull_ when the read ends. If a command is already waiting,
    // taking the picture here as well would handle the same result twice.
    fullLoad_ = std::make_unique<FullPictureLoad>(this, [this] {
        // A command waiting for the picture takes it itself.
        if (!waitingForFull_)
            Guarded(this, [this] { takeFullPicture(); });
    }, FullReadOverride);
    Guarded(this, [&] { FormCreate(arguments); });
}

TForm1::~TForm1()
{
    // The child controls are deleted by the base class destructors, after this class's own members
    // are gone. Events sent during that teardown must no longer arrive at eventFilter, which uses
    // both.
    qApp->removeEventFilter(this);
    // Ended explicitly while the window is still whole, because its callback captures this and
    // uses the form's members.
    fullLoad_.reset();
}

// The lambda takes no parameters, so a signal's arguments, such as the bool of clicked, are
// dropped and handlers of the plain void() form fit. Passing this as the context ends the
// connection with the window. The template is defined in this source file and not in the header,
// so other files cannot instantiate it for new signal types.
template <typename Sender, typename Signal> void TForm1::on(Sender* sender, Signal signal, void (TForm1::*handler)())
{
    connect(sender, signal, this, [this, handler] { Guarded(this, [&] { (this->*handler)(); }); });
}

void TForm1::buildDesign()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(0xF4F4F4));
    setPalette(pal);
    InstallFontSubstitutes();
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);
    SetClientSize(764, 448);
    QWidget* client = ClientArea();

    Image1 = new TImageRect(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 764, 448); // EarlyPreview::kDesignedView
    Image1->SetProportional(true);
    SetClientAligned(Image1);
    // Alt+drag moves windows on many desktops, so Shift crops as well.
    HintTracker::SetHint(Image1,
                         QStringLiteral("Hold Shift (or Alt) and drag with the left button to crop; "
                                        "right-click for the picture's menu"),
                         false);

    Movinglabel1 = new TMovinglabel(client);
    Movinglabel1->setObjectName(QStringLiteral("Movinglabel1"));
    Movinglabel1->setGeometry(kDefaultTitlePosition.X, kDefaultTitlePosition.Y, 359, kDefaultBandHeight);
    Movinglabel1->SetAlignment(TAlignment::taCenter);
    Movinglabel1->SetTransparent(true);
    Movinglabel1->SetColor(0xF4F4F4);
    Movinglabel1->SetFont(designFont(QString::fromLatin1(kDefaultTitleFont), kDefaultTitleHeight, kDefaultTitleColour));
    Movinglabel1->SetCaption(QStringLiteral("Mervane FREEWARE"));

    movingimage1 = new Tmovingimage(client);
    movingimage1->setObjectName(QStringLiteral("movingimage1"));
    movingimage1->setGeometry(32, 64, 536, 80);
    movingimage1->SetProportional(true);
    movingimage1->SetStretch(true);
    movingimage1->Picture().SetBitmap(DefaultWatermark());
    movingimage1->SetTransparent(true);
    movingimage1->SetAutoSize(true);
    // Hidden at first to match buildPanel, which starts with the text tool checked and the
    // watermark tool not.
    movingimage1->hide();

    // The document works on Image1's own picture object, so Image1 has to be created before it,
    // and FormCreate can hook document_ only after this line.
    document_ = std::make_unique<PictureDocument>(Image1->Picture());

    Label3 = new TLabel(client);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(0, 160, 3, 16);
    // Drawn on the window's own colour, so it stays legible over any picture.
    Label3->SetTransparent(false);
    Label3->SetColor(0xF4F4F4);
    Label3->SetFont(designFont(QStringLiteral("MS Sans Serif"), -13, 0xFF8000));
    Label3->SetCaption(QStringLiteral("."));

    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 175, 737, 38);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    // A child widget does not paint its background by default; without this the picture beneath
    // would show between the panel's controls.
    Panel1->setAutoFillBackground(true);
    QPalette panelPal = Panel1->palette();
    panelPal.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    Panel1->setPalette(panelPal);
    buildPanel();

    Edit1 = new QLineEdit(client);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(64, 256, 57, 19);
    Edit1->setFrame(false);
    Edit1->setText(QStringLiteral("Edit1"));
    // The editor's visibility doubles as the sign that a title is being edited: eventFilter tests
    // isVisible before it commits the text on a click elsewhere or on tabbing away.
    Edit1->hide();

    buildMenu();

    // The clipboard notifier hooks the window first, the drop receiver second.
    ClipNote1 = new TClipNote(this);
    ClipNote1->OnClipboardChange = [this](QObject* sender) { Guarded(this, [&] { ClipNote1ClipboardChange(sender); }); };

    FileDrop1 = new TFileDrop(this);
    FileDrop1->SetEnableDrop(true);
    FileDrop1->SetDropControl(this);
    FileDrop1->OnDrop = [this](QObject* sender) { Guarded(this, [&] { FileDrop1Drop(sender); }); };

    Hints = new HintTracker(this);
    // One application-wide filter sees every event first: the window's
    // keys, the picture's mouse events, the editor's keys.
    qApp->installEventFilter(this);

    // Tab order: the panel's fields, then the editor.
    QWidget::setTabOrder(Button1, SpinEdit1);
    // Each call places its second widget directly after its first, so the chain holds only when
    // the calls run from front to back. A new field has to be linked in between its two
    // neighbours, not appended at the end.
    QWidget::setTabOrder(SpinEdit1, ToolBtn1);
    QWidget::setTabOrder(ToolBtn1, ToolBtn2);
    QWidget::setTabOrder(ToolBtn2, Button2);
    QWidget::setTabOrder(Button2, SpinEdit3);
    QWidget::setTabOrder(SpinEdit3, CheckBox1);
    QWidget::setTabOrder(CheckBox1, SpinEdit2);
    QWidget::setTabOrder(SpinEdit2, CheckBox2);
    QWidget::setTabOrder(CheckBox2, Edit1);

    // Comes after all controls and menu actions exist, and after their starting values are set.
    // Connected earlier, the setChecked on ToolBtn1 would already run ToolBtn1Click on a
    // half-built window.
    connectHandlers();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::buildPanel()
{
    SpeedButton1 = speedButton(Panel1, "SpeedButton1", 5, Glyph::Menu, QString());
    HintTracker::SetHint(SpeedButton1, QStringLiteral("Open and close menu bar"), false);
    SpeedButton1->setLayoutDirection(Qt::RightToLeft);

    Button1 = new QPushButton(QStringLiteral("Font"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(38, 7, 41, 25);
    HintTracker::SetHint(Button1, QStringLiteral("Select font for the text tool"));

    Shape5 = new TShape(Panel1);
    Shape5->setObjectName(QStringLiteral("Shape5"));
    Shape5->setGeometry(85, 10, 19, 19);
    Shape5->SetBrushColor(kDefaultTitleColour);
    HintTracker::SetHint(Shape5, QStringLiteral("Drag cursor anywhere to select font colour or set when selecting font"));

    ToolBtn1 = new QRadioButton(QStringLiteral("Text"), Panel1);
    ToolBtn1->setObjectName(QStringLiteral("ToolBtn1"));
    ToolBtn1->setGeometry(107, 11, 45, 17);
    ToolBtn1->setChecked(true);
    HintTracker::SetHint(ToolBtn1, QStringLiteral("Show text tool"));

    ToolBtn2 = new QRadioButton(QStringLiteral("W'mark"), Panel1);
    ToolBtn2->setObjectName(QStringLiteral("ToolBtn2"));
    ToolBtn2->setGeometry(151, 13, 58, 13);
    HintTracker::SetHint(ToolBtn2, QStringLiteral("Show watermark tool"));

    SpinEdit1 = new TSpinEdit(0, 100, kDefaultBlendPercent, Panel1);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(215, 8, 46, 22);
    // Disabled to agree with the text tool being checked at the start, since this value belongs to
    // the watermark.
    SpinEdit1->setEnabled(false);
    HintTracker::SetHint(SpinEdit1, QStringLiteral("Watermark transparency"));

    CheckBox1 = new QCheckBox(QStringLiteral("View"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(267, 11, 47, 16);
    CheckBox1->setChecked(true);
    HintTracker::SetHint(CheckBox1, QStringLiteral("View the whole image in current window "));

    LBtn = speedButton(Panel1, "LBtn", 315, Glyph::RotateLeft, QStringLiteral("Rotate image left"));
    RBtn = speedButton(Panel1, "RBtn", 342, Glyph::RotateRight, QStringLiteral("Rotate image right"));
    RBtn->setLayoutDirection(Qt::RightToLeft);

    Button2 = new QPushButton(QStringLiteral("Resize"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(370, 7, 43, 25);
    HintTracker::SetHint(Button2, QStringLiteral("Resize image to selected dimension. "));

    // The minimum has to stay 0: zero is not a size but the choice of the current view size, and
    // SpinEdit3DblClick sets exactly that value.
    SpinEdit3 = new TSpinEdit(0, 10000, 800, Panel1);
    SpinEdit3->setObjectName(QStringLiteral("SpinEdit3"));
    SpinEdit3->setGeometry(417, 8, 52, 22);
    HintTracker::SetHint(SpinEdit3, QStringLiteral("Maximum resize dimension - 0(zero) will resize to current view size - "
                                                   "Dblclick to set to zero"));

    SpeedButton4 = speedButton(Panel1, "SpeedButton4", 474, Glyph::Frame,
                               QStringLiteral("Add a frame around image of selected frame size"));
    SpeedButton5 = speedButton(Panel1, "SpeedButton5", 501, Glyph::FrameBottom,
                               QStringLiteral("Add a frame with an additional text space at bottom"));
    SpeedButton6 = speedButton(Panel1, "SpeedButton6", 528, Glyph::FrameTop,
                               QStringLiteral("Add a frame with an additional text space at top"));

    SpinEdit2 = new TSpinEdit(1, 30, kDefaultFrameWidth, Panel1);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    SpinEdit2->setGeometry(557, 8, 43, 22);
    HintTracker::SetHint(SpinEdit2, QStringLiteral("Frame width in pixels"));

    Shape1 = new TShape(Panel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(603, 10, 22, 19);
    Shape1->SetBrushColor(kDefaultFrameColour);
    HintTracker::SetHint(Shape1, QStringLiteral("Drag cursor to select frame colour"));

    Shape2 = new TShape(Panel1);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    // Shape1 ends at 603 + 22 = 625, so the two swatches overlap by one pixel column. Shape2 is
    // created later and lies on top there, which also decides who gets the mouse.
    Shape2->setGeometry(624, 10, 20, 19);
    Shape2->SetBrushColor(kDefaultBorderColour);
    HintTracker::SetHint(Shape2, QStringLiteral("Drag cursor to select frame border line colour"));

    CheckBox2 = new QCheckBox(QStringLiteral("CB"), Panel1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(652, 11, 37, 17);
    // A Wayland desktop tells only the active window about the clipboard.
    HintTracker::SetHint(CheckBox2, QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
                                        ? QStringLiteral("Watch clipboard for images - pictures copied while the window "
                                                         "was inactive arrive when it becomes active again")
                                        : QStringLiteral("Watch clipboard for images"));

    SpeedButton2 = speedButton(Panel1, "SpeedButton2", 696, Glyph::Undo, QStringLiteral("UNDO last change"));
    SpeedButton2->setLayoutDirection(Qt::RightToLeft);

}

void TForm1::connectHandlers()
{
    // clicked reports a user's click but not a setChecked call from code. Code that changes this
    // box or CheckBox2 itself has to bring about the effect on its own.
    on(CheckBox1, &QCheckBox::clicked, &TForm1::CheckBox1Click);
    on(SpeedButton2, &QToolButton::clicked, &TForm1::SpeedButton2Click);
    on(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
    on(CheckBox2, &QCheckBox::clicked, &TForm1::CheckBox2Click);
    on(RBtn, &QToolButton::clicked, &TForm1::RBtnClick);
    on(LBtn, &QToolButton::clicked, &TForm1::LBtnClick);
    on(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    on(SpeedButton4, &QToolButton::clicked, &TForm1::SpeedButton4Click);
    on(SpeedButton5, &QToolButton::clicked, &TForm1::SpeedButton5Click);
    on(SpeedButton6, &QToolButton::clicked, &TForm1::SpeedButton6Click);
    // buildMenu adds this item and several others with a null handler, and they get their
    // connection here. Giving addItem a handler for one of them too would run its command twice
    // per click.
    on(Sharpenimage1, &QAction::triggered, &TForm1::Sharpenimage1Click);
    on(Contrast1, &QAction::triggered, &TForm1::Contrast1Click);
    on(Contrast2, &QAction::triggered, &TForm1::Contrast2Click);
    SpinEdit3->OnDblClick = [this] { Guarded(this, [&] { SpinEdit3DblClick(); }); };
    // toggled fires for the button being switched off as well as for the one switched on, so one
    // change of tool runs ToolBtn1Click twice. It fires for setChecked from code too, so the
    // handler must stand being repeated.
    on(ToolBtn1, &QRadioButton::toggled, &TForm1::ToolBtn1Click);
    on(ToolBtn2, &QRadioButton::toggled, &TForm1::ToolBtn1Click);
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(Settext1, &QAction::triggered, &TForm1::Settext1Click);
    on(Edittext1, &QAction::triggered, &TForm1::Edittext1Click);
    on(Watermarktext1, &QAction::triggered, &TForm1::Watermarktext1Click);
    on(Newwatermark2, &QAction::triggered, &TForm1::Newwatermark2Click);
    on(Reloadwatermark1, &QAction::triggered, &TForm1::Reloadwatermark1Click);
    on(Setwatermark1, &QAction::triggered, &TForm1::Setwatermark1Click);
    for (TShape* shape : {Shape5, Shape1, Shape2}) {
        // With tracking on, moves arrive even when no button is held, so Shape1MouseMove cannot
        // take a move as proof of a drag.
        shape->setMouseTracking(true);
        shape->OnMouseDown = [this](QWidget* w, QMouseEvent* e) { Guarded(this, [&] { Shape1MouseDown(w, e); }); };
        shape->OnMouseMove = [this](QWidget* w, QMouseEvent* e) { Guarded(this, [&] { Shape1MouseMove(w, e); }); };
        shape->OnMouseUp = [this](QWidget* w, QMouseEvent* e) { Guarded(this, [&] { Shape1MouseUp(w, e); }); };
    }
    // SpinEdit1 and SpinEdit2 share a handler that is not told which of them changed, so it has to
    // be right for either one.
    SpinEdit1->OnChange = [this] { Guarded(this, [&] { SpinEdit1Change(); }); };
    SpinEdit2->OnChange = [this] { Guarded(this, [&] { SpinEdit1Change(); }); };
    // Movinglabel1DblClick triggers the Edittext1 action instead of calling its handler, so the
    // double click takes the same route as the menu item.
    Movinglabel1->OnDblClick = [this](QWidget*) { Guarded(this, [&] { Movinglabel1DblClick(); }); };
    Movinglabel1->OnContextPopup = [this](QWidget* w, const QPoint& at) { showPopup(w, at); };
    movingimage1->OnContextPopup = [this](QWidget* w, const QPoint& at) { showPopup(w, at); };
}

// Items land in PopupMenu3 in the order of the calls, which is the order the user sees. The tag is
// kept as the action's data: 1 on picture commands and undo, 2 on title items, 3 on those for an
// existing watermark. With a null handler the caller must connect the action itself.
QAction* TForm1::addItem(const QString& caption, int tag, void (TForm1::*handler)())
{
    auto* action = PopupMenu3->addAction(caption);
    action->setData(tag);
    // Such a shortcut answers only while the menu itself has the focus. The window's Ctrl+C,
    // Ctrl+V and Ctrl+S are run by FormKeyDown, and a window-wide shortcut here would compete with
    // it for the same keys.
    action->setShortcutContext(Qt::WidgetShortcut);
    if (handler)
        on(action, &QAction::triggered, handler);
    return action;
}

void TForm1::buildMenu()
{
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Newimage1 = addItem(QStringLiteral("New image"), 1, &TForm1::Newimage1Click);
    Reloadimage1 = addItem(QStringLiteral("Reload image"), 1, &TForm1::Reloadimage1Click);
    Copy1 = addItem(QStringLiteral("Copy"), 1, &TForm1::Copy1Click);
    Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste2 = addItem(QStringLiteral("Paste"), 1, &TForm1::Paste2Click);
    Paste2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    Save1 = addItem(QStringLiteral("Save"), 1, &TForm1::Save1Click);
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Settext1 = addItem(QStringLiteral("Set text"), 2, nullptr);
    Edittext1 = addItem(QStringLiteral("Edit text"), 2, nullptr);
    Watermarktext1 = addItem(QStringLiteral("Create watermark"), 2, nullptr);
    Setwatermark1 = addItem(QStringLiteral("Set watermark"), 3, nullptr);
    Newwatermark2 = addItem(QStringLiteral("New watermark"), 3, nullptr);
    UNDO1 = addItem(QStringLiteral("UNDO"), 1, &TForm1::UNDO1Click);
    Redo1 = addItem(QStringLiteral("Redo"), 1, &TForm1::Redo1Click);
    Addframe1 = addItem(QStringLiteral("Add frame"), 2, nullptr);
    Addframe1->setCheckable(true);
    Normalfont1 = addItem(QStringLiteral("Normal text"), 2, nullptr);
    Raisefont1 = addItem(QStringLiteral("Raised text"), 2, nullptr);
    Sinkfont1 = addItem(QStringLiteral("Sunken text"), 2, nullptr);
    // A radio group whose checked item can be unchecked again.
    LookGroup = new QActionGroup(this);
    // Because the checked item can be cleared, code that reads the look has to give a result when
    // none of the three is checked.
    LookGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {Normalfont1, Raisefont1, Sinkfont1}) {
        a->setCheckable(true);
        LookGroup->addAction(a);
    }
    Normalfont1->setChecked(true);
    Sharpenimage1 = addItem(QStringLiteral("Sharpen image"), 1, nullptr);
    Contrast1 = addItem(QStringLiteral("Contrast +"), 1, nullptr);
    Contrast2 = addItem(QStringLiteral("Contrast -"), 1, nullptr);
    Reloadwatermark1 = addItem(QStringLiteral("Reload watermark"), 3, nullptr);
}

void TForm1::setCaption(const QString& caption) { setWindowTitle(caption); }

// The change callbacks are hooked up first, so that whatever LoadSettings and LoadImage alter is
// already followed by a repaint. Only the first argument is opened; further ones are ignored.
void TForm1::FormCreate(const QStringList& arguments)
{
    Image1->Picture().OnChange = [this] { PictureChanged(this); };
    document_->OnChange = [this] { UpdateView(); };
    // The default is set ahead of LoadSettings, so it cannot overwrite a value read there.
    FTransp = kDefaultBlendPercent;
    Hints->OnHint = [this] { ApplicationHint(); };
    Panel1->resize(Panel1->width(), 38);
    // The panel starts folded. At 35 pixels wide it still shows SpeedButton1, which ends at 5 + 25
    // = 30, while the next control, Button1, begins at 38 and is cut off.
    Panel1->resize(35, 38);
    UpdateView();
    LoadSettings();
    // The clipboard format of copied file names.
    FFilenameFormat = 0xC001;
    if (!arguments.isEmpty())
        LoadImage(arguments.first());
}

void TForm1::FormCloseQuery(bool& canClose)
{
    // Must stay ahead of the assignment: if saving throws, canClose keeps the false that
    // closeEvent gave it, and closeEvent then asks the user what to do.
    SaveSettings();
    canClose = true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    Guarded(this, [&] { FormCloseQuery(canClose); });
    // Settings that cannot be written must not keep the window from closing:
    // after the error the user may close without them.
    if (!canClose)
        canClose = Dialogs().Choose(this, QStringLiteral("The settings could not be saved."),
                                    QStringLiteral("Close without saving the settings"), QStringLiteral("Stay open"));
    if (canClose)
        event->accept();
    else
        event->ignore();
}

// Called by eventFilter for keys pressed in this window, except those delivered to Edit1. A key
// that Edit1 leaves unused travels on to its parent and does arrive here.
void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // Only Ctrl is required and other modifiers do not rule a key out, so Ctrl+Shift+S saves just
    // as Ctrl+S does.
    if (!(shift & Qt::ControlModifier))
        return;
    // Tested before the plain Z below, which does not look at Shift; in the other order
    // Ctrl+Shift+Z would undo instead of redo.
    if (key == Qt::Key_Z && (shift & Qt::ShiftModifier))
        RedoStep();
    else if (key == Qt::Key_Z)
        UndoStep();
    else if (key == Qt::Key_Y)
        RedoStep();
    else if (key == Qt::Key_V)
        Paste2Click();
    else if (key == Qt::Key_C)
        Copy1Click();
    else if (key == Qt::Key_S)
        savePicture(true); // the key's own Ctrl, not the keyboard's state by now
}

// Label3 is shared with ShowStatus and nothing is queued: the later call replaces the text of the
// earlier one.
void TForm1::ApplicationHint() { Label3->SetCaption(GetLongHint(Hints->Hint())); }

void TForm1::ShowStatus(const QString& text) { Label3->SetCaption(text); }

// Installed on the application, this sees the events of every object, dialogs included, so the
// branches check that the target is a widget of this window before acting or casting. Several
// branches deliberately fall through to later ones. Returning true consumes an event, returning
// false lets the target have it, and what is left goes to the base class.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees every key first and never consumes it. A key that the
    // focused control leaves travels up to its parents as the same event:
    // it is acted on once, until its release.
    if (event->type() == QEvent::KeyRelease) {
        lastKey_ = nullptr;
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->window() == this && watched != Edit1) {
        // The title editor keeps its own Ctrl+C, Ctrl+V for its text.
        auto* key = static_cast<QKeyEvent*>(event);
        // The stored address is only compared, never followed, since the event is gone after
        // delivery. A later event may reuse the address, hence the key code beside it and the
        // reset on release. For example, a Ctrl+Z ignored by a field of Panel1 is seen again for
        // each parent but undoes one step.
        if (event != lastKey_ || key->key() != lastKeyCode_) {
            lastKey_ = event;
            lastKeyCode_ = key->key();
            Guarded(this, [&] { FormKeyDown(key->key(), key->modifiers()); });
        }
    }
    if (event->type() == QEvent::ContextMenu && watched == Panel1)
        return true; // the panel's menu has no items
    // Controls inside Panel1 are left out so that its spin boxes keep their own wheel handling.
    // isAncestorOf is false for the panel itself, so turning the wheel over its bare surface still
    // counts here.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && !Panel1->isAncestorOf(static_cast<QWidget*>(watched))) {
        // One handler call per notch, towards the user being "down".
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A notch is 120 units, but fine wheels and touchpads send smaller portions, which are
        // added up across events. Three events of -50 give -150: one FormMouseWheelDown runs and
        // -30 is kept for the next event.
        wheelRemainder_ += wheel->angleDelta().y();
        Guarded(this, [&] {
            for (; wheelRemainder_ <= -120; wheelRemainder_ += 120)
                FormMouseWheelDown();
            for (; wheelRemainder_ >= 120; wheelRemainder_ -= 120)
                FormMouseWheelUp();
        });
        // Consumed even when no full notch has been reached, so the widget under the pointer does
        // not react to the same movement.
        return true;
    }
    if (watched == Edit1) {
        if (event->type() == QEvent::KeyPress)
            Guarded(this, [&] { Edit1KeyDown(static_cast<QKeyEvent*>(event)->key()); });
        else if (event->type() == QEvent::MouseButtonDblClick)
            Guarded(this, [&] { Edittext1Click(); });
        else if (event->type() == QEvent::FocusOut && Edit1->isVisible()) {
            // Tabbing away commits, as a click elsewhere does.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Other reasons are left alone: a click elsewhere is handled by the mouse press branch
            // below, and switching to another window keeps the editor open with its text.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                Guarded(this, [&] { Edittext1Click(); });
        }
        // Edit1 handles the event only after this, so Edit1KeyDown sees the text as it was before
        // the key took effect.
        return false;
    }
    // There is no return after the commit, so the same press goes on to do its usual work: a click
    // on the picture first commits the title and then reaches Image1MouseDown.
    if (event->type() == QEvent::MouseButtonPress && Edit1->isVisible() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && watched != Edit1 &&
        !Edit1->isAncestorOf(static_cast<QWidget*>(watched)))
        Guarded(this, [&] { Edittext1Click(); }); // a click elsewhere commits the title being edited
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            // The position is relative to Image1, not to the window, and is in view pixels;
            // ViewToImageRect is what turns a view rectangle into picture pixels.
            const QPoint p = m->position().toPoint();
            Guarded(this, [&] { Image1MouseDown(m->button(), m->modifiers(), p.x(), p.y()); });
            return false;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint p = m->position().toPoint();
            // The held buttons are not passed on, so the handler must know from the form's own
            // state whether a drag is under way.
            Guarded(this, [&] { Image1MouseMove(m->modifiers(), p.x(), p.y()); });
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint p = m->position().toPoint();
            Guarded(this, [&] { Image1MouseUp(m->button(), m->modifiers(), p.x(), p.y()); });
            return false;
        }
        // Qt sends this in place of the second press, so Image1MouseDown is not called for that
        // press, yet its release still arrives at Image1MouseUp.
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(event);
            // Image1DblClick takes no arguments and the press branch did not run for this click,
            // so the position is stored here, before the call.
            FDownX = int(m->position().x());
            FDownY = int(m->position().y());
            if (m->button() == Qt::LeftButton)
                Guarded(this, [&] { Image1DblClick(); });
            return false;
        }
        case QEvent::ContextMenu:
            showPopup(Image1, static_cast<QContextMenuEvent*>(event)->globalPos());
            // Consumed, so the request does not travel on to the parents and open a second menu.
            return true;
        default:
            break;
        }
    }
    // Events not settled above still need the base class, which may filter them for its own
    // scrolling.
    return TScrollingForm::eventFilter(watched, event);
}
