// SPDX-License-Identifier: MIT
// MainWindow: the one main window. It owns every control, the document
// (the working picture, shown by pictureView, with its source and history:
// see PictureDocument.h) and the tools. The tool bar is built from one
// table (ToolBar.h); the tools are classes of their own: TitleTool,
// WatermarkTool, CropTool, ColourPicker. The window's own handlers are
// split over several files by concern:
//   MainWindow.cpp          design, start-up, close, keys, hints
//   MainWindowDocument.cpp  loading, undo and redo, saving, clipboard
//   MainWindowCommands.cpp  the picture commands (turns, resize, sharpen,
//                           contrast, frames), through imaging/Commands
//   MainWindowTools.cpp     tool modes, the context menu, the wheel
//   MainWindowView.cpp      the fitted view and scrolling
//   MainWindowSettings.cpp  the settings file (Settings.h has its keys,
//                           SettingsFiles.h says where it is)
//   MainWindowFiles.cpp     recent files, the folder's next and previous
//                           picture, the window's kept place, stay on top
// BusyFeedback.h gives the busy cursor and status line of long work;
// FullPictureLoad.h reads an opened picture aside while its preview shows.
#pragma once

#include <memory>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "ColourPicker.h"
#include "CropTool.h"
#include "FullPictureLoad.h"
#include "PictureDocument.h"
#include "Settings.h"
#include "SettingsFiles.h"
#include "TitleTool.h"
#include "ViewZoom.h"
#include "WatermarkTool.h"
#include "imaging/Commands.h"
#include "imaging/Titles.h"
#include "platform/PhotoInfo.h"
#include "platform/ui/HintTracker.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollingForm.h"
#include "platform/ui/Shape.h"
#include "platform/ui/SpinEdit.h"
#include "widgets/ClipNote.h"
#include "widgets/FileDrop.h"
#include "widgets/MovingImage.h"
#include "widgets/MovingLabel.h"
#include "widgets/PictureView.h"

// The groups of the picture's menu: each shows over its own control.
enum class MenuGroup { Picture = 1, Title = 2, Watermark = 3 };

class MainWindow : public TScrollingForm {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // Builds the window from its design and runs start with the
    // command-line arguments (program name excluded).
    explicit MainWindow(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- controls on the window
    TPictureView* pictureView;
    TMovingLabel* titleLabel;
    TMovingImage* watermarkImage;
    TLabel* statusLine;
    QFrame* toolBar = nullptr;
    QLineEdit* titleEditor;
    // --- controls on toolBar (ToolBar.h: one table)
    QToolButton* toolBarToggle;
    QPushButton* fontButton;
    TShape* titleColourSwatch;
    QRadioButton* titleToolChoice;
    QRadioButton* watermarkToolChoice;
    TSpinEdit* blendPercent;
    QCheckBox* fitViewBox;
    QToolButton* turnLeftButton;
    QToolButton* turnRightButton;
    QPushButton* resizeButton;
    TSpinEdit* resizeLimit;
    QToolButton* frameButton;
    QToolButton* frameWithBottomBandButton;
    QToolButton* frameWithTopBandButton;
    TSpinEdit* frameWidth;
    TShape* frameColourSwatch;
    TShape* borderColourSwatch;
    QCheckBox* watchClipboardBox;
    QToolButton* undoButton;
    QToolButton* resizeDialogButton;
    // --- components
    TFileDrop* fileDrop;
    TClipNote* clipboardNote;
    HintTracker* hints;
    QMenu* contextMenu;
    QAction* newImageAction;
    QAction* reloadImageAction;
    QAction* copyAction;
    QAction* pasteAction;
    QAction* saveAction;
    QAction* setTitleAction;
    QAction* editTitleAction;
    QAction* createWatermarkAction;
    QAction* setWatermarkAction;
    QAction* newWatermarkAction;
    QAction* undoAction;
    QAction* redoAction;
    QAction* titleFrameAction;
    QAction* normalTextAction;
    QAction* raisedTextAction;
    QAction* sunkenTextAction;
    QAction* sharpenAction;
    QAction* contrastUpAction;
    QAction* contrastDownAction;
    QAction* resizeDialogAction;
    // The zoom: the fitted view, 100 %, a step in and out.
    QAction* fitAction;
    QAction* actualSizeAction;
    QAction* zoomInAction;
    QAction* zoomOutAction;
    QAction* reloadWatermarkAction;
    QActionGroup* lookGroup;
    QMenu* recentMenu = nullptr;
    QAction* stayOnTopAction = nullptr;

    // The filter of the save dialog.
    static const QString kSaveFilter;

    // --- state shared with the tests
    QString imageFile() const { return document_->Source(); }
    PictureDocument& document() { return *document_; }
    int blend() const { return watermarkTool_.blend(); }
    bool isShownFullSize() const;
    // Whether a picture is shown (at any zoom), or false after saying that
    // the command cannot run.
    bool checkPictureShown();
    // The part of the picture under a control lying over the view (the
    // title, the watermark), in picture pixels: its top-left kept on the
    // picture, its size the control's at the shown scale.
    TRect pictureUnder(const QWidget& control) const;
    bool picking() const { return colourPicker_.picking(); }
    TitleTool& titleTool() { return titleTool_; }
    WatermarkTool& watermarkTool() { return watermarkTool_; }
    CropTool& cropTool() { return cropTool_; }
    ViewZoom& zoom() { return zoom_; }
    // Opens a picture file into the window. A large JPEG in the fitted view
    // is shown at once from a reduced decode while the whole picture is read
    // in a worker and swapped in when it is there.
    void loadImage(const QString& fileName);
    // Whether the window shows a preview while the whole picture is read.
    bool fullPicturePending() const;
    // Waits for the whole picture under the busy cursor and puts it in
    // place; rethrows the read's error (the picture from before the open
    // then stays). Every handler that reads or changes the working picture
    // calls this first.
    void ensureFullPicture();
    // One step back or forward in the document's history, repainted.
    void undo() { stepInHistory(false); }
    void redo() { stepInHistory(true); }
    // The last files opened, the latest first ("Recent").
    const QStringList& recentFiles() const { return recent_; }
    // Opens the picture `step` places after (before, when negative) the
    // source in its folder. A refused one is reported, and the next step
    // goes on past it.
    void openNeighbour(int step);
    void openNextPicture() { openNeighbour(1); }
    void openPreviousPicture() { openNeighbour(-1); }
    void setStayOnTop(bool on);
    void pictureChanged(QObject* sender);
    void updateView();
    // A message in the status line, shown until the next hint.
    void showStatus(const QString& text);

    // --- handlers
    void start(const QStringList& arguments);
    void queryClose(bool& canClose);
    void handleKey(int key, Qt::KeyboardModifiers shift);
    void showHint();
    void openImage();
    void reloadImage();
    void openDroppedFile(QObject* sender);
    void fitViewChanged();
    // Zoom steps about the middle of the view, the fitted view, 100 %.
    void zoomIn() { zoom_.step(1); }
    void zoomOut() { zoom_.step(-1); }
    void zoomToFit() { zoom_.fit(); }
    void zoomToActual() { zoom_.zoomTo(1.0, QPoint(ClientWidth() / 2, ClientHeight() / 2)); }
    // Crops to the selection on the picture, or drops it (nothing without one).
    void applyCrop() { cropTool_.apply(); }
    void dropCrop() { cropTool_.drop(); }
    void copyPicture();
    void pastePicture();
    // "Save": the quick save when Ctrl is held with the click, else the dialog.
    void save();
    // The save dialog, and the quick save, whatever is held.
    void saveAs() { savePicture(false); }
    void quickSave() { savePicture(true); }
    // Full screen and back.
    void toggleFullScreen();
    // The picture's menu from the keyboard, over the view.
    void showPictureMenu();
    void clipboardChanged(QObject* sender);
    void watchClipboardChanged();
    // The first local file named on the clipboard, or an empty text.
    QString clipboardFilename() const;
    // The clipboard holds a copy this window put there.
    bool clipboardHoldsOwnCopy() const;
    // picture commands
    void turnRight();
    void turnLeft();
    void resizePicture();
    void clearResizeLimit() { resizeLimit->SetValue(0); }
    // The resize dialog: any size by one of the forms of ResizeForm.h.
    void openResizeDialog();
    void sharpen();
    void raiseContrast();
    void lowerContrast();
    void addFrame();
    void addFrameWithBottomBand();
    void addFrameWithTopBand();
    // tool modes (the tools themselves: titleTool() and the others)
    // Shows the items of one group of the picture's menu.
    void prepareContextMenu(MenuGroup group);
    void showChosenTool();
    void toggleToolBar();
    bool toolBarUnfolded() const { return toolBarUnfolded_; }
    void chooseFont() { titleTool_.chooseFont(); }
    void blendPercentChanged() { watermarkTool_.blendPercentChanged(); }
    // settings
    void loadSettings();
    void saveSettings();
    // The choices as the controls show them.
    WindowSettings settings() const;
    // Where the settings are read and written (see SettingsFiles.h).
    static SettingsFiles settingsFileNames();
    // Tests point the settings at files of their own.
    static inline SettingsFiles settingsOverride;
    // Tests make the whole read behind a preview fail (none: the usual read).
    static inline PictureFileReader fullReadOverride;
    // A double click on the picture: the title label, or the watermark,
    // to where it was clicked.
    void pictureDoubleClick();

protected:
    void FormResize() override { updateView(); }
    void Scrolled() override { updateView(); }
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDesign();
    void connectHandlers();
    void showPopup(MenuGroup group, const QPoint& globalPos);
    // Saves the picture: at once under the next numbered name beside its
    // source when quick, else through the save dialog.
    void savePicture(bool quick);
    // A quarter turn of the working picture.
    void turn(Turn direction);
    // Snapshot, command on the working picture, repaint; nothing without
    // a picture to work on.
    void runCommand(const std::function<void(TPicture&)>& command);
    // Whether work on the working picture is large enough to be felt
    // (it then shows the busy feedback).
    bool largePicture() const;
    // The frame and title settings as the controls show them.
    FrameSettings frameSettings() const;
    // One notch of the wheel: the font size or the blend percent.
    void wheelStep(int delta);
    // A wheel event over the window: zoom with Ctrl, the tool's own step
    // over the title label or the watermark, else a scroll.
    void wheel(QWidget* over, const QWheelEvent& event);
    void buildToolBar();
    void buildMenu();
    void buildFileItems();
    // The tool bar's controls in as many rows as the window's width needs.
    void layoutToolBar();
    // Shows a control's tool tip clear of the status line; false when the
    // control has none.
    bool showToolTip(QWidget* control, const QHelpEvent& event);
    // A file opened: first in "Recent".
    void rememberOpened(const QString& fileName);
    void showRecentFiles();
    void openRecent(const QString& fileName);
    // The window's place from the settings, where the screens show it.
    void restorePlace(const WindowSettings& s);
    // The place of the window in its normal state (frame position, size).
    QRect normalPlace() const;
    QAction* addItem(const QString& caption, MenuGroup group, void (MainWindow::*handler)());
    void setCaption(const QString& caption);
    // Shows the preview of a large JPEG and starts reading the whole; false
    // when the file is not one to preview (it is then read as before).
    bool openPreview(const QString& fileName);
    // The working picture just read: the damage note, the view.
    void showLoaded(bool damaged);
    void stepInHistory(bool forward);
    // What marks this window's copies on the clipboard.
    QByteArray ownCopyMark() const;
    // Puts the whole picture read aside in place of its preview.
    void takeFullPicture();
    // The picture from before the preview back in place.
    void dropPreview();
    // Connects a control's signal to a handler run inside the error guard.
    template <typename Sender, typename Signal> void on(Sender* sender, Signal signal, void (MainWindow::*handler)());

    // Where the picture was last pressed.
    int downX_ = 0;
    int downY_ = 0;
    std::unique_ptr<PictureDocument> document_;
    TitleTool titleTool_{*this};
    WatermarkTool watermarkTool_{*this};
    CropTool cropTool_{*this};
    ViewZoom zoom_{*this};
    ColourPicker colourPicker_{*this};
    // The history's budget in MiB (the HistoryMB setting).
    int historyMB_ = kDefaultHistoryMB;
    int wheelRemainder_ = 0;
    // The resize dialog's last choice, offered again.
    ResizeForm resizeForm_;
    // While a preview is shown: the whole picture's read and its size.
    std::unique_ptr<FullPictureLoad> fullLoad_;
    QSize fullSize_;
    bool waitingForFull_ = false;
    const QEvent* lastKey_ = nullptr;
    int lastKeyCode_ = 0;
    QStringList recent_;
    bool toolBarUnfolded_ = false;
    // The last picture stepped to and the source it was stepped from: a
    // refused one is passed over by the next step.
    QString stepTried_;
    QString stepSource_;
};
