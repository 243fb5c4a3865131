#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QWheelEvent>

#include "FullPictureLoad.h"
#include "Glyphs.h"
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

QToolButton* speedButton(QWidget* parent, const char* name, int x, Glyph glyph, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 7, 25, 25);
    b->setAutoRaise(true);
    b->setIcon(MakeGlyph(glyph));
    b->setFocusPolicy(Qt::NoFocus);
    HintTracker::SetHint(b, hint);
    return b;
}

} // namespace

const QString MainWindow::kSaveFilter = QStringLiteral(
    "All (*.gif,*.jpg,*.png,*.bmp,*.emf,*.webp,*.avif)|*.gif;*.jpg;*.png;*.bmp;*.emf;*.webp;*.avif|GIF Image "
    "(*.gif)|*.gif|JPEG Image (*.jpg)|*.jpg|PNG Image (*.png)|*.png|Windows Bitmap (*.bmp)|*.bmp|Enhanced Metafile "
    "(*.emf)|*.emf|WebP Image (*.webp)|*.webp|AVIF Image (*.avif)|*.avif");

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent) : TScrollingForm(parent)
{
    buildDesign();
    fullLoad_ = std::make_unique<FullPictureLoad>(this, [this] {
        // A command waiting for the picture takes it itself.
        if (!waitingForFull_)
            Guarded(this, [this] { takeFullPicture(); });
    }, fullReadOverride);
    Guarded(this, [&] { start(arguments); });
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    fullLoad_.reset();
}

template <typename Sender, typename Signal> void MainWindow::on(Sender* sender, Signal signal, void (MainWindow::*handler)())
{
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
    // The design's fonts by their metric-compatible free twins.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);
    SetClientSize(764, 448);
    QWidget* client = ClientArea();

    pictureView = new TPictureView(client);
    pictureView->setObjectName(QStringLiteral("pictureView"));
    pictureView->setGeometry(0, 0, 764, 448);
    pictureView->SetProportional(true);
    SetClientAligned(pictureView);
    // Alt+drag moves windows on many desktops, so Shift crops as well.
    HintTracker::SetHint(pictureView,
                         QStringLiteral("Hold Shift (or Alt) and drag with the left button to crop; "
                                        "right-click for the picture's menu"),
                         false);

    titleLabel = new TMovingLabel(client);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setGeometry(36, 17, 359, 32);
    titleLabel->SetAlignment(TAlignment::taCenter);
    titleLabel->SetTransparent(true);
    titleLabel->SetColor(0xF4F4F4);
    titleLabel->SetFont(designFont(QStringLiteral("Arial"), -27, clGray));
    titleLabel->SetCaption(QStringLiteral("Mervane FREEWARE"));

    watermarkImage = new TMovingImage(client);
    watermarkImage->setObjectName(QStringLiteral("watermarkImage"));
    watermarkImage->setGeometry(32, 64, 536, 80);
    watermarkImage->SetProportional(true);
    watermarkImage->SetStretch(true);
    watermarkImage->Picture().SetBitmap(DefaultWatermark());
    watermarkImage->SetTransparent(true);
    watermarkImage->SetAutoSize(true);
    watermarkImage->hide();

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
    toolBar->setGeometry(0, 175, 737, 38);
    toolBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    toolBar->setLineWidth(1);
    toolBar->setAutoFillBackground(true);
    QPalette panelPal = toolBar->palette();
    panelPal.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    toolBar->setPalette(panelPal);
    buildPanel();

    titleEditor = new QLineEdit(client);
    titleEditor->setObjectName(QStringLiteral("titleEditor"));
    titleEditor->setGeometry(64, 256, 57, 19);
    titleEditor->setFrame(false);
    titleEditor->setText(QStringLiteral("titleEditor"));
    titleEditor->hide();

    buildMenu();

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

    // Tab order: the panel's fields, then the editor.
    QWidget::setTabOrder(fontButton, blendPercent);
    QWidget::setTabOrder(blendPercent, titleToolChoice);
    QWidget::setTabOrder(titleToolChoice, watermarkToolChoice);
    QWidget::setTabOrder(watermarkToolChoice, resizeButton);
    QWidget::setTabOrder(resizeButton, resizeLimit);
    QWidget::setTabOrder(resizeLimit, fitViewBox);
    QWidget::setTabOrder(fitViewBox, frameWidth);
    QWidget::setTabOrder(frameWidth, watchClipboardBox);
    QWidget::setTabOrder(watchClipboardBox, titleEditor);

    connectHandlers();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::buildPanel()
{
    toolBarToggle = speedButton(toolBar, "toolBarToggle", 5, Glyph::Menu, QString());
    HintTracker::SetHint(toolBarToggle, QStringLiteral("Open and close menu bar"), false);
    toolBarToggle->setLayoutDirection(Qt::RightToLeft);

    fontButton = new QPushButton(QStringLiteral("Font"), toolBar);
    fontButton->setObjectName(QStringLiteral("fontButton"));
    fontButton->setGeometry(38, 7, 41, 25);
    HintTracker::SetHint(fontButton, QStringLiteral("Select font for the text tool"));

    titleColourSwatch = new TShape(toolBar);
    titleColourSwatch->setObjectName(QStringLiteral("titleColourSwatch"));
    titleColourSwatch->setGeometry(85, 10, 19, 19);
    titleColourSwatch->SetBrushColor(clGray);
    HintTracker::SetHint(titleColourSwatch, QStringLiteral("Drag cursor anywhere to select font colour or set when selecting font"));

    titleToolChoice = new QRadioButton(QStringLiteral("Text"), toolBar);
    titleToolChoice->setObjectName(QStringLiteral("titleToolChoice"));
    titleToolChoice->setGeometry(107, 11, 45, 17);
    titleToolChoice->setChecked(true);
    HintTracker::SetHint(titleToolChoice, QStringLiteral("Show text tool"));

    watermarkToolChoice = new QRadioButton(QStringLiteral("W'mark"), toolBar);
    watermarkToolChoice->setObjectName(QStringLiteral("watermarkToolChoice"));
    watermarkToolChoice->setGeometry(151, 13, 58, 13);
    HintTracker::SetHint(watermarkToolChoice, QStringLiteral("Show watermark tool"));

    blendPercent = new TSpinEdit(0, 100, 30, toolBar);
    blendPercent->setObjectName(QStringLiteral("blendPercent"));
    blendPercent->setGeometry(215, 8, 46, 22);
    blendPercent->setEnabled(false);
    HintTracker::SetHint(blendPercent, QStringLiteral("Watermark transparency"));

    fitViewBox = new QCheckBox(QStringLiteral("View"), toolBar);
    fitViewBox->setObjectName(QStringLiteral("fitViewBox"));
    fitViewBox->setGeometry(267, 11, 47, 16);
    fitViewBox->setChecked(true);
    HintTracker::SetHint(fitViewBox, QStringLiteral("View the whole image in current window "));

    turnLeftButton = speedButton(toolBar, "turnLeftButton", 315, Glyph::RotateLeft, QStringLiteral("Rotate image left"));
    turnRightButton = speedButton(toolBar, "turnRightButton", 342, Glyph::RotateRight, QStringLiteral("Rotate image right"));
    turnRightButton->setLayoutDirection(Qt::RightToLeft);

    resizeButton = new QPushButton(QStringLiteral("Resize"), toolBar);
    resizeButton->setObjectName(QStringLiteral("resizeButton"));
    resizeButton->setGeometry(370, 7, 43, 25);
    HintTracker::SetHint(resizeButton, QStringLiteral("Resize image to selected dimension. "));

    resizeLimit = new TSpinEdit(0, 10000, 800, toolBar);
    resizeLimit->setObjectName(QStringLiteral("resizeLimit"));
    resizeLimit->setGeometry(417, 8, 52, 22);
    HintTracker::SetHint(resizeLimit, QStringLiteral("Maximum resize dimension - 0(zero) will resize to current view size - "
                                                   "Dblclick to set to zero"));

    frameButton = speedButton(toolBar, "frameButton", 474, Glyph::Frame,
                               QStringLiteral("Add a frame around image of selected frame size"));
    frameWithBottomBandButton = speedButton(toolBar, "frameWithBottomBandButton", 501, Glyph::FrameBottom,
                               QStringLiteral("Add a frame with an additional text space at bottom"));
    frameWithTopBandButton = speedButton(toolBar, "frameWithTopBandButton", 528, Glyph::FrameTop,
                               QStringLiteral("Add a frame with an additional text space at top"));

    frameWidth = new TSpinEdit(1, 30, 5, toolBar);
    frameWidth->setObjectName(QStringLiteral("frameWidth"));
    frameWidth->setGeometry(557, 8, 43, 22);
    HintTracker::SetHint(frameWidth, QStringLiteral("Frame width in pixels"));

    frameColourSwatch = new TShape(toolBar);
    frameColourSwatch->setObjectName(QStringLiteral("frameColourSwatch"));
    frameColourSwatch->setGeometry(603, 10, 22, 19);
    frameColourSwatch->SetBrushColor(clWhite);
    HintTracker::SetHint(frameColourSwatch, QStringLiteral("Drag cursor to select frame colour"));

    borderColourSwatch = new TShape(toolBar);
    borderColourSwatch->setObjectName(QStringLiteral("borderColourSwatch"));
    borderColourSwatch->setGeometry(624, 10, 20, 19);
    borderColourSwatch->SetBrushColor(clGray);
    HintTracker::SetHint(borderColourSwatch, QStringLiteral("Drag cursor to select frame border line colour"));

    watchClipboardBox = new QCheckBox(QStringLiteral("CB"), toolBar);
    watchClipboardBox->setObjectName(QStringLiteral("watchClipboardBox"));
    watchClipboardBox->setGeometry(652, 11, 37, 17);
    HintTracker::SetHint(watchClipboardBox, QStringLiteral("Watch clipboard for images"));

    undoButton = speedButton(toolBar, "undoButton", 696, Glyph::Undo, QStringLiteral("UNDO last change"));
    undoButton->setLayoutDirection(Qt::RightToLeft);

}

void MainWindow::connectHandlers()
{
    on(fitViewBox, &QCheckBox::clicked, &MainWindow::fitViewChanged);
    on(undoButton, &QToolButton::clicked, &MainWindow::undo);
    on(toolBarToggle, &QToolButton::clicked, &MainWindow::toggleToolBar);
    on(watchClipboardBox, &QCheckBox::clicked, &MainWindow::watchClipboardChanged);
    on(turnRightButton, &QToolButton::clicked, &MainWindow::turnRight);
    on(turnLeftButton, &QToolButton::clicked, &MainWindow::turnLeft);
    on(resizeButton, &QPushButton::clicked, &MainWindow::resizePicture);
    on(frameButton, &QToolButton::clicked, &MainWindow::addFrame);
    on(frameWithBottomBandButton, &QToolButton::clicked, &MainWindow::addFrameWithBottomBand);
    on(frameWithTopBandButton, &QToolButton::clicked, &MainWindow::addFrameWithTopBand);
    on(sharpenAction, &QAction::triggered, &MainWindow::sharpen);
    on(contrastUpAction, &QAction::triggered, &MainWindow::raiseContrast);
    on(contrastDownAction, &QAction::triggered, &MainWindow::lowerContrast);
    resizeLimit->OnDblClick = [this] { Guarded(this, [&] { clearResizeLimit(); }); };
    on(titleToolChoice, &QRadioButton::toggled, &MainWindow::showChosenTool);
    on(watermarkToolChoice, &QRadioButton::toggled, &MainWindow::showChosenTool);
    on(fontButton, &QPushButton::clicked, &MainWindow::chooseFont);
    on(setTitleAction, &QAction::triggered, &MainWindow::setTitleIntoPicture);
    on(editTitleAction, &QAction::triggered, &MainWindow::editTitle);
    on(createWatermarkAction, &QAction::triggered, &MainWindow::createTextWatermark);
    on(newWatermarkAction, &QAction::triggered, &MainWindow::chooseWatermarkFile);
    on(reloadWatermarkAction, &QAction::triggered, &MainWindow::reloadWatermark);
    on(setWatermarkAction, &QAction::triggered, &MainWindow::setWatermarkIntoPicture);
    for (TShape* shape : {titleColourSwatch, frameColourSwatch, borderColourSwatch}) {
        shape->setMouseTracking(true);
        shape->OnMouseDown = [this](QWidget* w, QMouseEvent* e) { Guarded(this, [&] { swatchMouseDown(w, e); }); };
        shape->OnMouseMove = [this](QWidget* w, QMouseEvent* e) { Guarded(this, [&] { swatchMouseMove(w, e); }); };
        shape->OnMouseUp = [this](QWidget* w, QMouseEvent* e) { Guarded(this, [&] { swatchMouseUp(w, e); }); };
    }
    blendPercent->OnChange = [this] { Guarded(this, [&] { blendPercentChanged(); }); };
    frameWidth->OnChange = [this] { Guarded(this, [&] { blendPercentChanged(); }); };
    titleLabel->OnDblClick = [this](QWidget*) { Guarded(this, [&] { editTitleAction->trigger(); }); };
    titleLabel->OnContextPopup = [this](QWidget* w, const QPoint& at) { showPopup(w, at); };
    watermarkImage->OnContextPopup = [this](QWidget* w, const QPoint& at) { showPopup(w, at); };
}

QAction* MainWindow::addItem(const QString& caption, int tag, void (MainWindow::*handler)())
{
    auto* action = contextMenu->addAction(caption);
    action->setData(tag);
    action->setShortcutContext(Qt::WidgetShortcut);
    if (handler)
        on(action, &QAction::triggered, handler);
    return action;
}

void MainWindow::buildMenu()
{
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    newImageAction = addItem(QStringLiteral("New image"), 1, &MainWindow::openImage);
    reloadImageAction = addItem(QStringLiteral("Reload image"), 1, &MainWindow::reloadImage);
    copyAction = addItem(QStringLiteral("Copy"), 1, &MainWindow::copyPicture);
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    pasteAction = addItem(QStringLiteral("Paste"), 1, &MainWindow::pastePicture);
    pasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    saveAction = addItem(QStringLiteral("Save"), 1, &MainWindow::save);
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    setTitleAction = addItem(QStringLiteral("Set text"), 2, nullptr);
    editTitleAction = addItem(QStringLiteral("Edit text"), 2, nullptr);
    createWatermarkAction = addItem(QStringLiteral("Create watermark"), 2, nullptr);
    setWatermarkAction = addItem(QStringLiteral("Set watermark"), 3, nullptr);
    newWatermarkAction = addItem(QStringLiteral("New watermark"), 3, nullptr);
    undoAction = addItem(QStringLiteral("UNDO"), 1, &MainWindow::undo);
    redoAction = addItem(QStringLiteral("Redo"), 1, &MainWindow::redo);
    titleFrameAction = addItem(QStringLiteral("Add frame"), 2, nullptr);
    titleFrameAction->setCheckable(true);
    normalTextAction = addItem(QStringLiteral("Normal text"), 2, nullptr);
    raisedTextAction = addItem(QStringLiteral("Raised text"), 2, nullptr);
    sunkenTextAction = addItem(QStringLiteral("Sunken text"), 2, nullptr);
    // A radio group whose checked item can be unchecked again.
    lookGroup = new QActionGroup(this);
    lookGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {normalTextAction, raisedTextAction, sunkenTextAction}) {
        a->setCheckable(true);
        lookGroup->addAction(a);
    }
    normalTextAction->setChecked(true);
    sharpenAction = addItem(QStringLiteral("Sharpen image"), 1, nullptr);
    contrastUpAction = addItem(QStringLiteral("Contrast +"), 1, nullptr);
    contrastDownAction = addItem(QStringLiteral("Contrast -"), 1, nullptr);
    reloadWatermarkAction = addItem(QStringLiteral("Reload watermark"), 3, nullptr);
}

void MainWindow::setCaption(const QString& caption) { setWindowTitle(caption); }

void MainWindow::start(const QStringList& arguments)
{
    pictureView->Picture().OnChange = [this] { pictureChanged(this); };
    document_->OnChange = [this] { updateView(); };
    blend_ = 30;
    hints->OnHint = [this] { showHint(); };
    toolBar->resize(toolBar->width(), 38);
    toolBar->resize(35, 38);
    updateView();
    loadSettings();
    if (!arguments.isEmpty())
        loadImage(arguments.first());
}

void MainWindow::queryClose(bool& canClose)
{
    saveSettings();
    canClose = true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    Guarded(this, [&] { queryClose(canClose); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void MainWindow::handleKey(int key, Qt::KeyboardModifiers shift)
{
    if (!(shift & Qt::ControlModifier))
        return;
    if (key == Qt::Key_Z && (shift & Qt::ShiftModifier))
        redo();
    else if (key == Qt::Key_Z)
        undo();
    else if (key == Qt::Key_Y)
        redo();
    else if (key == Qt::Key_V)
        pastePicture();
    else if (key == Qt::Key_C)
        copyPicture();
    else if (key == Qt::Key_S)
        savePicture(true); // the key's own Ctrl, not the keyboard's state by now
}

void MainWindow::showHint() { statusLine->SetCaption(GetLongHint(hints->Hint())); }

void MainWindow::showStatus(const QString& text) { statusLine->SetCaption(text); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees every key first and never consumes it. A key that the
    // focused control leaves travels up to its parents as the same event:
    // it is acted on once, until its release.
    if (event->type() == QEvent::KeyRelease) {
        lastKey_ = nullptr;
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->window() == this && watched != titleEditor) {
        // The title editor keeps its own Ctrl+C, Ctrl+V for its text.
        auto* key = static_cast<QKeyEvent*>(event);
        if (event != lastKey_ || key->key() != lastKeyCode_) {
            lastKey_ = event;
            lastKeyCode_ = key->key();
            Guarded(this, [&] { handleKey(key->key(), key->modifiers()); });
        }
    }
    if (event->type() == QEvent::ContextMenu && watched == toolBar)
        return true; // the panel's menu has no items
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && !toolBar->isAncestorOf(static_cast<QWidget*>(watched))) {
        // One handler call per notch, towards the user being "down".
        auto* wheel = static_cast<QWheelEvent*>(event);
        wheelRemainder_ += wheel->angleDelta().y();
        Guarded(this, [&] {
            for (; wheelRemainder_ <= -120; wheelRemainder_ += 120)
                wheelDown();
            for (; wheelRemainder_ >= 120; wheelRemainder_ -= 120)
                wheelUp();
        });
        return true;
    }
    if (watched == titleEditor) {
        if (event->type() == QEvent::KeyPress)
            Guarded(this, [&] { titleEditorKey(static_cast<QKeyEvent*>(event)->key()); });
        else if (event->type() == QEvent::MouseButtonDblClick)
            Guarded(this, [&] { editTitle(); });
        else if (event->type() == QEvent::FocusOut && titleEditor->isVisible()) {
            // Tabbing away commits, as a click elsewhere does.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                Guarded(this, [&] { editTitle(); });
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && titleEditor->isVisible() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && watched != titleEditor &&
        !titleEditor->isAncestorOf(static_cast<QWidget*>(watched)))
        Guarded(this, [&] { editTitle(); }); // a click elsewhere commits the title being edited
    if (watched == pictureView) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint p = m->position().toPoint();
            Guarded(this, [&] { pictureMouseDown(m->button(), m->modifiers(), p.x(), p.y()); });
            return false;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint p = m->position().toPoint();
            Guarded(this, [&] { pictureMouseMove(m->modifiers(), p.x(), p.y()); });
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint p = m->position().toPoint();
            Guarded(this, [&] { pictureMouseUp(m->button(), m->modifiers(), p.x(), p.y()); });
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(event);
            downX_ = int(m->position().x());
            downY_ = int(m->position().y());
            if (m->button() == Qt::LeftButton)
                Guarded(this, [&] { pictureDoubleClick(); });
            return false;
        }
        case QEvent::ContextMenu:
            showPopup(pictureView, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            break;
        }
    }
    return TScrollingForm::eventFilter(watched, event);
}
