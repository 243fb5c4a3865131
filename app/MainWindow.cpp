// SPDX-License-Identifier: MIT
#include "MainWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QWheelEvent>

#include "CropBar.h"
#include "FullPictureLoad.h"
#include "Glyphs.h"
#include "ToolBar.h"
#include "WindowKeys.h"
#include "imaging/Defaults.h"
#include "platform/Font.h"
#include "platform/PictureFormats.h"
#include "platform/ui/Dialogs.h"

namespace {

// Builds the window's widgets in code, connects them to their handlers and routes the window's
// input through one application-wide event filter. The constructor builds the design, makes the
// background loader and then runs start, which sets the change callbacks, loads the settings and
// opens the first argument. The tool bar comes from a table, while the menu's items are added one
// by one. In the filter, keys come first, then menus and the wheel, then the title editor, and
// last the mouse on the picture, where zooming is asked before cropping.
TFont designFont(const QString& name, int height, TColor color)
{
    TFont f;
    f.SetName(name);
    f.SetHeight(height);
    f.SetColor(color);
    return f;
}

} // namespace

const QString MainWindow::kSaveFilter = SaveDialogFilter();

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent) : TScrollingForm(parent)
{
    buildDesign();
    // Made before start runs, because start can open a picture. The callback comes through this
    // window's event loop, so it runs on the window's thread.
    fullLoad_ = std::make_unique<FullPictureLoad>(this, [this] {
        // A command waiting for the picture takes it itself.
        if (!waitingForFull_)
            Guarded(this, [this] { takeFullPicture(); });
    }, fullReadOverride);
    Guarded(this, [&] { start(arguments); });
}

MainWindow::~MainWindow()
{
    // Removed first: while the members are being destroyed, events for other objects would
    // otherwise still reach eventFilter.
    qApp->removeEventFilter(this);
    // The loader's destructor waits for its workers, which may still announce their end to this
    // window, so it goes while the window is whole.
    fullLoad_.reset();
}

template <typename Sender, typename Signal> void MainWindow::on(Sender* sender, Signal signal, void (MainWindow::*handler)())
{
    // The lambda takes no arguments, so signals that carry some, such as clicked(bool), fit too.
    // With the window as context, Qt drops the connection when the window is destroyed.
    connect(sender, signal, this, [this, handler] { Guarded(this, [&] { (this->*handler)(); }); });
}

void MainWindow::buildDesign()
{
    setObjectName(QStringLiteral("mainWindow"));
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

    // Widgets made later lie above their earlier siblings. The picture therefore comes first, and
    // the title, watermark, status line, tool bar and editor lie over it.
    pictureView = new TPictureView(client);
    pictureView->setObjectName(QStringLiteral("pictureView"));
    pictureView->setGeometry(0, 0, 764, 448); // EarlyPreview::kDesignedView
    pictureView->SetProportional(true);
    SetClientAligned(pictureView);
    // Alt+drag moves windows on many desktops, so Shift crops as well.
    HintTracker::SetHint(pictureView,
                         tr("Hold Shift (or Alt) and drag with the left button to crop; "
                                        "right-click for the picture's menu"),
                         false);

    titleLabel = new TMovingLabel(client);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setGeometry(kDefaultTitlePosition.X, kDefaultTitlePosition.Y, 359, kDefaultBandHeight);
    titleLabel->SetAlignment(TAlignment::taCenter);
    titleLabel->SetTransparent(true);
    // The title shows as large as it is set into the picture at 100 %.
    titleLabel->SetDevicePixelFont(true);
    titleLabel->SetColor(0xF4F4F4);
    titleLabel->SetFont(designFont(QString::fromLatin1(kDefaultTitleFont), kDefaultTitleHeight, kDefaultTitleColour));
    titleLabel->SetCaption(QStringLiteral("Mervane FREEWARE"));

    watermarkImage = new TMovingImage(client);
    watermarkImage->setObjectName(QStringLiteral("watermarkImage"));
    // The size of the bitmap that DefaultWatermark draws, so the built-in mark starts out with a
    // control of its own shape.
    watermarkImage->setGeometry(32, 64, 536, 80);
    watermarkImage->SetProportional(true);
    watermarkImage->SetStretch(true);
    watermarkImage->Picture().SetBitmap(DefaultWatermark());
    watermarkImage->SetTransparent(true);
    watermarkImage->SetAutoSize(true);
    watermarkImage->hide();

    // The document is given the view's picture, so it cannot be made before the view.
    document_ = std::make_unique<PictureDocument>(pictureView->Picture());

    statusLine = new TLabel(client);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setGeometry(0, 160, 3, 16);
    // Drawn on the window's own colour, so it stays legible over any picture.
    statusLine->SetTransparent(false);
    statusLine->SetColor(0xF4F4F4);
    statusLine->SetFont(designFont(QStringLiteral("MS Sans Serif"), -13, 0xFF8000));
    statusLine->SetCaption(QStringLiteral("."));

    toolBar = new QFrame(client);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setGeometry(0, 175, 764, 38);
    toolBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    toolBar->setLineWidth(1);
    toolBar->setAutoFillBackground(true);
    QPalette panelPal = toolBar->palette();
    panelPal.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    toolBar->setPalette(panelPal);
    buildToolBar();

    titleEditor = new QLineEdit(client);
    titleEditor->setObjectName(QStringLiteral("titleEditor"));
    titleEditor->setGeometry(64, 256, 57, 19);
    titleEditor->setFrame(false);
    titleEditor->setText(QStringLiteral("titleEditor"));
    titleEditor->hide();

    buildMenu();
    buildFileItems();

    // The clipboard notifier hooks the window first, the drop receiver second.
    clipboardNote = new TClipNote(this);
    clipboardNote->OnClipboardChange = [this](QObject* sender) { Guarded(this, [&] { clipboardChanged(sender); }); };

    fileDrop = new TFileDrop(this);
    fileDrop->SetEnableDrop(true);
    fileDrop->SetDropControl(this);
    fileDrop->OnDrop = [this](QObject* sender) { Guarded(this, [&] { openDroppedFile(sender); }); };

    hints = new HintTracker(this);
    // One application-wide filter sees every event first: the window's
    // keys, the picture's mouse events, the editor's keys.
    qApp->installEventFilter(this);

    // Tab order: the tool bar's controls from left to right, then the editor.
    QWidget* previous = nullptr;
    for (const ToolBarControl& c : ToolBarControls()) {
        // Relies on each control bearing its table name as its object name; direct children are
        // enough, as the tool bar is their parent.
        QWidget* control = toolBar->findChild<QWidget*>(QLatin1String(c.name), Qt::FindDirectChildrenOnly);
        // Skipping a control leaves previous at the last one that takes Tab, so the chain closes
        // over the gap.
        if (!(control->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    QWidget::setTabOrder(previous, titleEditor);

    // Needs the swatches found by buildToolBar and the actions made by buildMenu, so it comes
    // after both.
    connectHandlers();

    // The available area leaves out task bars and docks. With 1920 x 1040 available and a window
    // of 764 x 448 the centres are (959, 519) and (381, 223), so the window goes to (578, 296).
    // With no screen it is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::buildToolBar()
{
    for (const ToolBarControl& c : ToolBarControls()) {
        QWidget* control = MakeToolBarControl(c, toolBar);
        if (c.kind == ToolKind::Number) {
            // The row's kind stands for the widget class here and in the casts below, so it must
            // agree with what MakeToolBarControl builds.
            auto* field = static_cast<TSpinEdit*>(control);
            // The handler's pointer is copied into the lambda, which so does not refer to the
            // loop's variable after the loop has ended. A row without a handler leaves the
            // callback unset.
            if (c.handler)
                field->OnChange = [this, h = c.handler] { Guarded(this, [&] { (this->*h)(); }); };
            if (c.doubleClick)
                field->OnDblClick = [this, h = c.doubleClick] { Guarded(this, [&] { (this->*h)(); }); };
        } else if (c.kind == ToolKind::Choice) {
            // toggled is sent when a button goes off as well as when it goes on, so the handler
            // runs for both changes. A Choice row must name a handler.
            on(static_cast<QRadioButton*>(control), &QRadioButton::toggled, c.handler);
        } else if (c.handler) {
            on(static_cast<QAbstractButton*>(control), &QAbstractButton::clicked, c.handler);
        }
    }
    // The member's type decides which widget class is searched for. A name that is missing, or
    // that belongs to another class, leaves the member null.
    auto find = [this]<typename T>(T*& member, const char* name) {
        member = toolBar->findChild<T*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    };
    find(toolBarToggle, "toolBarToggle");
    find(fontButton, "fontButton");
    find(titleColourSwatch, "titleColourSwatch");
    find(titleToolChoice, "titleToolChoice");
    find(watermarkToolChoice, "watermarkToolChoice");
    find(blendPercent, "blendPercent");
    find(fitViewBox, "fitViewBox");
    find(turnLeftButton, "turnLeftButton");
    find(turnRightButton, "turnRightButton");
    find(resizeButton, "resizeButton");
    find(resizeLimit, "resizeLimit");
    find(frameButton, "frameButton");
    find(frameWithBottomBandButton, "frameWithBottomBandButton");
    find(frameWithTopBandButton, "frameWithTopBandButton");
    find(frameWidth, "frameWidth");
    find(frameColourSwatch, "frameColourSwatch");
    find(borderColourSwatch, "borderColourSwatch");
    find(watchClipboardBox, "watchClipboardBox");
    find(undoButton, "undoButton");
    find(resizeDialogButton, "resizeDialogButton");
    // A Wayland desktop tells only the active window about the clipboard.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        HintTracker::SetHint(watchClipboardBox, tr("Watch clipboard for images - pictures copied while "
                                                               "the window was inactive arrive when it becomes active "
                                                               "again"));
}

void MainWindow::connectHandlers()
{
    on(sharpenAction, &QAction::triggered, &MainWindow::sharpen);
    on(contrastUpAction, &QAction::triggered, &MainWindow::raiseContrast);
    on(contrastDownAction, &QAction::triggered, &MainWindow::lowerContrast);
    // Does for the tools' methods what on does for the window's own. The tool is a pointer to a
    // member, looked up in this window each time the item is triggered.
    auto onItem = [this](QAction* item, auto tool, auto handler) {
        connect(item, &QAction::triggered, this, [this, tool, handler] { Guarded(this, [&] { ((this->*tool).*handler)(); }); });
    };
    onItem(setTitleAction, &MainWindow::titleTool_, &TitleTool::setIntoPicture);
    onItem(editTitleAction, &MainWindow::titleTool_, &TitleTool::edit);
    onItem(createWatermarkAction, &MainWindow::watermarkTool_, &WatermarkTool::createFromTitle);
    onItem(newWatermarkAction, &MainWindow::watermarkTool_, &WatermarkTool::chooseFile);
    onItem(reloadWatermarkAction, &MainWindow::watermarkTool_, &WatermarkTool::reload);
    onItem(setWatermarkAction, &MainWindow::watermarkTool_, &WatermarkTool::setIntoPicture);
    // The title's swatch alone passes a callback, so that the title takes a new colour at once;
    // the other two are attached without one.
    colourPicker_.attach(titleColourSwatch, [this] { titleTool_.takeSwatchColour(); });
    colourPicker_.attach(frameColourSwatch);
    colourPicker_.attach(borderColourSwatch);
    // Goes through the action, so the double-click and the menu item share one connection to the
    // title tool.
    titleLabel->OnDblClick = [this](QWidget*) { Guarded(this, [&] { editTitleAction->trigger(); }); };
    titleLabel->OnContextPopup = [this](QWidget*, const QPoint& at) { showPopup(MenuGroup::Title, at); };
    watermarkImage->OnContextPopup = [this](QWidget*, const QPoint& at) { showPopup(MenuGroup::Watermark, at); };
    watermarkImage->OnDragged = [this] { watermarkTool_.dragged(); };
    connect(titleEditor, &QLineEdit::textChanged, this, [this] { titleTool_.fitEditor(); });
}

QAction* MainWindow::addItem(const QString& caption, MenuGroup group, void (MainWindow::*handler)())
{
    auto* action = contextMenu->addAction(caption);
    // One menu holds the items of several groups, and this number tells which group an item
    // belongs to.
    action->setData(int(group));
    // The window's keys are handled in eventFilter. Limited to the menu itself, the shortcut is
    // shown but does not also fire from the window, which would run the handler a second time.
    action->setShortcutContext(Qt::WidgetShortcut);
    // The window's key for the same handler, shown beside the caption.
    action->setShortcut(KeyOfHandler(handler));
    // Without a handler the action stays unconnected here; connectHandlers joins items such as
    // "Set text" and "Sharpen image" later.
    if (handler)
        on(action, &QAction::triggered, handler);
    return action;
}

void MainWindow::buildMenu()
{
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    // The order of these calls is the order of the items in the menu, so the groups may be mixed
    // but the items of one group keep their sequence.
    newImageAction = addItem(tr("New image"), MenuGroup::Picture, &MainWindow::openImage);
    reloadImageAction = addItem(tr("Reload image"), MenuGroup::Picture, &MainWindow::reloadImage);
    copyAction = addItem(tr("Copy"), MenuGroup::Picture, &MainWindow::copyPicture);
    pasteAction = addItem(tr("Paste"), MenuGroup::Picture, &MainWindow::pastePicture);
    saveAction = addItem(tr("Save"), MenuGroup::Picture, &MainWindow::save);
    setTitleAction = addItem(tr("Set text"), MenuGroup::Title, nullptr);
    editTitleAction = addItem(tr("Edit text"), MenuGroup::Title, nullptr);
    createWatermarkAction = addItem(tr("Create watermark"), MenuGroup::Title, nullptr);
    setWatermarkAction = addItem(tr("Set watermark"), MenuGroup::Watermark, nullptr);
    newWatermarkAction = addItem(tr("New watermark"), MenuGroup::Watermark, nullptr);
    undoAction = addItem(tr("UNDO"), MenuGroup::Picture, &MainWindow::undo);
    redoAction = addItem(tr("Redo"), MenuGroup::Picture, &MainWindow::redo);
    titleFrameAction = addItem(tr("Add frame"), MenuGroup::Title, nullptr);
    titleFrameAction->setCheckable(true);
    normalTextAction = addItem(tr("Normal text"), MenuGroup::Title, nullptr);
    raisedTextAction = addItem(tr("Raised text"), MenuGroup::Title, nullptr);
    sunkenTextAction = addItem(tr("Sunken text"), MenuGroup::Title, nullptr);
    // A radio group whose checked item can be unchecked again.
    lookGroup = new QActionGroup(this);
    lookGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {normalTextAction, raisedTextAction, sunkenTextAction}) {
        a->setCheckable(true);
        lookGroup->addAction(a);
    }
    normalTextAction->setChecked(true);
    sharpenAction = addItem(tr("Sharpen image"), MenuGroup::Picture, nullptr);
    contrastUpAction = addItem(tr("Contrast +"), MenuGroup::Picture, nullptr);
    contrastDownAction = addItem(tr("Contrast -"), MenuGroup::Picture, nullptr);
    resizeDialogAction = addItem(tr("Resize..."), MenuGroup::Picture, &MainWindow::openResizeDialog);
    fitAction = addItem(tr("Fit"), MenuGroup::Picture, &MainWindow::zoomToFit);
    actualSizeAction = addItem(tr("100 %"), MenuGroup::Picture, &MainWindow::zoomToActual);
    zoomInAction = addItem(tr("Zoom in"), MenuGroup::Picture, &MainWindow::zoomIn);
    zoomOutAction = addItem(tr("Zoom out"), MenuGroup::Picture, &MainWindow::zoomOut);
    reloadWatermarkAction = addItem(tr("Reload watermark"), MenuGroup::Watermark, nullptr);
    watermarkTool_.buildMenu(*contextMenu, int(MenuGroup::Watermark));
}

void MainWindow::setCaption(const QString& caption) { setWindowTitle(caption); }

void MainWindow::start(const QStringList& arguments)
{
    // The callbacks are set once all the widgets exist and before anything is loaded, so building
    // the design does not call them and the first picture does.
    pictureView->Picture().OnChange = [this] { pictureChanged(this); };
    document_->OnChange = [this] { updateView(); };
    hints->OnHint = [this] { showHint(); };
    toolBar->resize(toolBar->width(), 38);
    // The tool bar starts 35 pixels wide instead of its designed 764, so just its left end shows.
    toolBar->resize(35, 38);
    updateView();
    // Loaded before the picture named on the command line, which is thus opened with the settings
    // in place.
    loadSettings();
    if (!arguments.isEmpty())
        loadImage(arguments.first());
}

void MainWindow::queryClose(bool& canClose)
{
    // If this throws, canClose keeps the false that closeEvent gave it, and closeEvent then asks
    // the user.
    saveSettings();
    canClose = true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    Guarded(this, [&] { queryClose(canClose); });
    // Settings that cannot be written must not keep the window from closing:
    // after the error the user may close without them.
    if (!canClose)
        canClose = Dialogs().Choose(this, tr("The settings could not be saved."),
                                    tr("Close without saving the settings"), tr("Stay open"));
    if (canClose)
        event->accept();
    else
        event->ignore();
}

// The lookup also learns whether the focused control takes text, so a key can be left to typing. A
// key with no entry does nothing.
void MainWindow::handleKey(int key, Qt::KeyboardModifiers shift)
{
    // The key's own modifiers, not the keyboard's state by now.
    if (const WindowKey* k = FindWindowKey(key, shift, TakesText(QApplication::focusWidget())))
        (this->*k->handler)();
}

void MainWindow::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void MainWindow::showPictureMenu()
{
    // Opened without a mouse position, the menu goes to the middle of the client area, in screen
    // coordinates as a popup needs them.
    QWidget* client = ClientArea();
    showPopup(MenuGroup::Picture, client->mapToGlobal(client->rect().center()));
}

void MainWindow::showHint() { statusLine->SetCaption(GetLongHint(hints->Hint())); }

// Shares its line with showHint: whichever is called last stands.
void MainWindow::showStatus(const QString& text) { statusLine->SetCaption(text); }

// The filter sits on the application, so watched can be any object, those of dialogs included;
// hence the repeated tests for a widget of this window. Returning true keeps the event from its
// target, while the branches that return false, or reach the end, let it go on.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees every key first and never consumes it. A key that the
    // focused control leaves travels up to its parents as the same event:
    // it is acted on once, until its release.
    if (event->type() == QEvent::KeyRelease) {
        // lastKey_ is just compared, never followed. Cleared here, it cannot match a later press
        // whose event happens to lie at the same address.
        lastKey_ = nullptr;
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key can send repeated releases, which must not end the panning. The real release
        // is swallowed because its press was, so the focused button sees neither.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && zoom_.spaceHeld()) {
            zoom_.setSpaceHeld(false);
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
               pictureView->underMouse() && !titleEditor->isVisible() && zoom_.scrollable()) {
        // Space over a picture larger than the view makes the left button
        // pan; the focused button does not see it.
        zoom_.setSpaceHeld(true);
        return true;
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->window() == this && watched != titleEditor) {
        // The title editor keeps its own Ctrl+C, Ctrl+V for its text.
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+C pressed on a tool bar button comes by for the button, then for the tool bar, then
        // for its parents, with one event object throughout; the first pass acts. The key code is
        // compared as well, since another key's event may reuse the address.
        if (event != lastKey_ || key->key() != lastKeyCode_) {
            lastKey_ = event;
            lastKeyCode_ = key->key();
            Guarded(this, [&] { handleKey(key->key(), key->modifiers()); });
        }
    }
    if (event->type() == QEvent::ToolTip && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return showToolTip(static_cast<QWidget*>(watched), *static_cast<QHelpEvent*>(event));
    if (event->type() == QEvent::ContextMenu && watched == toolBar)
        return true; // the panel's menu has no items
    if (event->type() == QEvent::ContextMenu && watched != titleEditor &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return true; // the menu key opened the picture's menu already
    // The tool bar's and the crop bar's fields and lists take the wheel for their own steps.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && !toolBar->isAncestorOf(static_cast<QWidget*>(watched)) &&
        !(cropTool_.bar() && cropTool_.bar()->isAncestorOf(static_cast<QWidget*>(watched)))) {
        auto* over = static_cast<QWidget*>(watched);
        Guarded(this, [&] { wheel(over, *static_cast<QWheelEvent*>(event)); });
        // Consumed, so that one turn of the wheel does not travel on to the parents and act again
        // there.
        return true;
    }
    if (watched == titleEditor) {
        // The tool sees the key before the editor does.
        if (event->type() == QEvent::KeyPress)
            Guarded(this, [&] { titleTool_.editorKey(static_cast<QKeyEvent*>(event)->key()); });
        else if (event->type() == QEvent::MouseButtonDblClick)
            Guarded(this, [&] { titleTool_.edit(); });
        else if (event->type() == QEvent::FocusOut && titleEditor->isVisible()) {
            // Tabbing away commits, as a click elsewhere does.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Other losses of focus, such as switching to another window, leave the title open for
            // editing.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                Guarded(this, [&] { titleTool_.edit(); });
        }
        // The editor still gets the event, so typing and selecting work as usual.
        return false;
    }
    // Parts inside the editor do not count as elsewhere. The click is not consumed: after the
    // commit it goes on to the widget it was meant for.
    if (event->type() == QEvent::MouseButtonPress && titleEditor->isVisible() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && watched != titleEditor &&
        !titleEditor->isAncestorOf(static_cast<QWidget*>(watched)))
        Guarded(this, [&] { titleTool_.edit(); }); // a click elsewhere commits the title being edited
    if (watched == pictureView) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint p = m->position().toPoint();
            downX_ = p.x();
            downY_ = p.y();
            // Zooming is asked first, and a press it takes never reaches the crop tool. It gets
            // screen positions, which do not depend on where the view lies; the crop tool gets
            // positions within the view.
            if (zoom_.press(m->button(), m->globalPosition().toPoint()))
                return true;
            Guarded(this, [&] { cropTool_.press(m->button(), m->modifiers(), m->position()); });
            // Not consumed, so the view itself sees the press as well.
            return false;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            // While a pan is under way the crop tool is not told of the movement.
            if (zoom_.move(m->globalPosition().toPoint()))
                return true;
            Guarded(this, [&] { cropTool_.move(m->modifiers(), m->position()); });
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (zoom_.release(m->button()))
                return true;
            Guarded(this, [&] { cropTool_.release(m->button(), m->modifiers(), m->position()); });
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            // Qt sends the second press of a double-click as this event and not as a press, so the
            // position is noted here too.
            auto* m = static_cast<QMouseEvent*>(event);
            downX_ = int(m->position().x());
            downY_ = int(m->position().y());
            // Inside the crop selection it crops; elsewhere it places the tool.
            if (m->button() == Qt::LeftButton && cropTool_.inside(downX_, downY_))
                Guarded(this, [&] { cropTool_.apply(); });
            else if (m->button() == Qt::LeftButton)
                Guarded(this, [&] { pictureDoubleClick(); });
            return false;
        }
        case QEvent::ContextMenu:
            // Menu requests from the keyboard were consumed further up, so this one comes from the
            // mouse and opens at its position.
            showPopup(MenuGroup::Picture, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            break;
        }
    }
    // What no branch has settled is left to the base class.
    return TScrollingForm::eventFilter(watched, event);
}
