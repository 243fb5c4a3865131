// SPDX-License-Identifier: MIT
// TForm1: the one main window. It owns every control, the document (the
// working picture, shown by Image1, with its source and history: see
// PictureDocument.h) and the watermark in movingimage1. Its handlers carry
// the program's commands and are split over several files by concern:
//   Form1.cpp           design, start-up, close, keys, hints
//   Form1Document.cpp   loading, undo and redo, saving, clipboard
//   Form1Commands.cpp   the picture commands (turns, resize, sharpen,
//                       contrast, frames), through complib/Commands
//   Form1Tools.cpp      tool modes, the context menu, the title tool
//   Form1Watermark.cpp  the watermark tool
//   Form1Colours.cpp    colour picking from the screen
//   Form1View.cpp       the fitted view and scrolling
//   Form1Crop.cpp       selection and crop
//   Form1Settings.cpp   the settings file (SettingsFiles.h says where)
// BusyFeedback.h gives the busy cursor and status line of long work;
// FullPictureLoad.h reads an opened picture aside while its preview shows.
#pragma once

#include <memory>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "FullPictureLoad.h"
#include "PictureDocument.h"
#include "SettingsFiles.h"
#include "complib/ClipNote.h"
#include "complib/Commands.h"
#include "complib/FileDrop.h"
#include "complib/ImageRect.h"
#include "complib/bitmapstuff/Titles.h"
#include "complib/Movinglabel.h"
#include "complib/movingimage.h"
#include "platform/PhotoInfo.h"
#include "platform/ui/HintTracker.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollingForm.h"
#include "platform/ui/Shape.h"
#include "platform/ui/SpinEdit.h"

class FocusOverlay;
class PortalColourPick;


// Maps a rectangle of the window's client area to picture pixels, undoing
// the view's shrinking and adding the scroll positions. A view of zero size
// gives (0, 0, 0, 0).
TRect ViewToImageRect(const TRect& rect, const TImageRect& view, int horzPosition, int vertPosition);

class TForm1 : public TScrollingForm {
public:
    // Builds the window from its design and runs FormCreate with the
    // command-line arguments (program name excluded).
    explicit TForm1(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // --- controls on the window
    TImageRect* Image1;
    TMovinglabel* Movinglabel1;
    Tmovingimage* movingimage1;
    TLabel* Label3;
    QFrame* Panel1 = nullptr;
    QLineEdit* Edit1;
    // --- controls on Panel1
    QToolButton* SpeedButton1;
    QPushButton* Button1;
    TShape* Shape5;
    QRadioButton* ToolBtn1;
    QRadioButton* ToolBtn2;
    TSpinEdit* SpinEdit1;
    QCheckBox* CheckBox1;
    QToolButton* LBtn;
    QToolButton* RBtn;
    QPushButton* Button2;
    TSpinEdit* SpinEdit3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    TSpinEdit* SpinEdit2;
    TShape* Shape1;
    TShape* Shape2;
    QCheckBox* CheckBox2;
    QToolButton* SpeedButton2;
    // --- components
    TFileDrop* FileDrop1;
    TClipNote* ClipNote1;
    HintTracker* Hints;
    QMenu* PopupMenu3;
    QMenu* PopupMenu1;
    QAction* Newimage1;
    QAction* Reloadimage1;
    QAction* Copy1;
    QAction* Paste2;
    QAction* Save1;
    QAction* Settext1;
    QAction* Edittext1;
    QAction* Watermarktext1;
    QAction* Setwatermark1;
    QAction* Newwatermark2;
    QAction* UNDO1;
    QAction* Redo1;
    QAction* Addframe1;
    QAction* Normalfont1;
    QAction* Raisefont1;
    QAction* Sinkfont1;
    QAction* Sharpenimage1;
    QAction* Contrast1;
    QAction* Contrast2;
    QAction* Reloadwatermark1;
    QActionGroup* LookGroup;

    // The filter of the save dialog.
    static const QString SPDFilter;

    // --- state shared with the tests
    QString ImageFile() const { return document_->Source(); }
    PictureDocument& Document() { return *document_; }
    int Transp() const { return FTransp; }
    bool IsShownFullSize() const;
    // IsShownFullSize, or false after saying why the command cannot run.
    bool CheckShownFullSize();
    bool Picking() const { return FPicking; }
    // Opens a picture file into the window. A large JPEG in the fitted view
    // is shown at once from a reduced decode while the whole picture is read
    // in a worker and swapped in when it is there.
    void LoadImage(const QString& fileName);
    // Whether the window shows a preview while the whole picture is read.
    bool FullPicturePending() const;
    // Waits for the whole picture under the busy cursor and puts it in
    // place; rethrows the read's error (the picture from before the open
    // then stays). Every handler that reads or changes the working picture
    // calls this first.
    void EnsureFullPicture();
    // One step back or forward in the document's history, repainted.
    void UndoStep() { stepInHistory(false); }
    void RedoStep() { stepInHistory(true); }
    void PictureChanged(QObject* sender);
    void UpdateView();
    // A message in the status line, shown until the next hint.
    void ShowStatus(const QString& text);

    // --- handlers
    void FormCreate(const QStringList& arguments);
    void FormCloseQuery(bool& canClose);
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void ApplicationHint();
    void Newimage1Click();
    void Reloadimage1Click();
    void FileDrop1Drop(QObject* sender);
    void UNDO1Click() { UndoStep(); }
    void Redo1Click() { RedoStep(); }
    void SpeedButton2Click() { UndoStep(); }
    void CheckBox1Click();
    void Copy1Click();
    void Paste2Click();
    // "Save": the quick save when Ctrl is held with the click, else the dialog.
    void Save1Click();
    void ClipNote1ClipboardChange(QObject* sender);
    void CheckBox2Click();
    // The first local file named on the clipboard, or an empty text.
    QString ClipboardFilename() const;
    // The clipboard holds a copy this window put there.
    bool ClipboardHoldsOwnCopy() const;
    // picture commands
    void RBtnClick();
    void LBtnClick();
    void Button2Click();
    void SpinEdit3DblClick() { SpinEdit3->SetValue(0); }
    void Sharpenimage1Click();
    void Contrast1Click();
    void Contrast2Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    // tool modes and the title tool
    void PopupMenu3Popup(QWidget* popupComponent);
    void ToolBtn1Click();
    void SpeedButton1Click();
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    void Settext1Click();
    void Edittext1Click();
    void Edit1KeyDown(int key);
    // Closes the title editor without taking its text.
    void Edit1Cancel();
    void Movinglabel1DblClick() { Edittext1->trigger(); }
    void Button1Click();
    void SpinEdit1Change();
    // watermarks and colour picking
    void Watermarktext1Click();
    void Newwatermark2Click();
    void Reloadwatermark1Click();
    void Setwatermark1Click();
    void Shape1MouseDown(QWidget* sender, QMouseEvent* event);
    void Shape1MouseMove(QWidget* sender, QMouseEvent* event);
    void Shape1MouseUp(QWidget* sender, QMouseEvent* event);
    // settings
    void LoadSettings();
    void SaveSettings();
    // Where the settings are read and written (see SettingsFiles.h).
    static SettingsFiles SettingsFileNames();
    // Tests point the settings at files of their own.
    static inline SettingsFiles SettingsOverride;
    // Tests make the whole read behind a preview fail (none: the usual read).
    static inline PictureFileReader FullReadOverride;
    // selection and crop
    void Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Image1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void Image1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Image1DblClick();

protected:
    void FormResize() override { UpdateView(); }
    void Scrolled() override { UpdateView(); }
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDesign();
    void connectHandlers();
    void showPopup(QWidget* component, const QPoint& globalPos);
    // Saves the picture: at once under the next numbered name beside its
    // source when quick, else through the save dialog.
    void savePicture(bool quick);
    void drawFocusRect(const TRect& rect);
    // A quarter turn of the working picture, clockwise when right.
    void turn(bool right);
    // Snapshot, command on the working picture, repaint; nothing without
    // a picture to work on.
    void runCommand(const std::function<void(TPicture&)>& command);
    // Whether work on the working picture is large enough to be felt
    // (it then shows the busy feedback).
    bool largePicture() const;
    // The frame and title settings as the controls show them.
    FrameSettings frameSettings() const;
    TitleSettings titleSettings() const;
    // One notch of the wheel: the font size or the blend percent.
    void wheelStep(int delta);
    // The look the menu's radio items choose.
    TitleLook look() const;
    void buildPanel();
    void buildMenu();
    QAction* addItem(const QString& caption, int tag, void (TForm1::*handler)());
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
    template <typename Sender, typename Signal> void on(Sender* sender, Signal signal, void (TForm1::*handler)());

    int FDownX = 0;
    int FDownY = 0;
    int FTransp = 0;
    std::unique_ptr<PictureDocument> document_;
    // The history's budget in MiB (the HistoryMB setting).
    int historyMB_ = kDefaultHistoryMB;
    bool FPicking = false;
    // A picked colour on its swatch, and the title's font for Shape5.
    void pickedColour(TShape* target, TColor color);
    // The swatch being picked for; where the screen cannot be read, the
    // portal's pick and whether the drag reads the window instead.
    TShape* FPickTarget = nullptr;
    PortalColourPick* portalPick_ = nullptr;
    bool FPickInWindow = false;
    uint16_t FFilenameFormat = 0;
    FocusOverlay* overlay_ = nullptr;
    // The selection drag.
    bool Selecting = false;
    TPoint SelectOrigin;
    TRect SelectRect;
    int wheelRemainder_ = 0;
    // While a preview is shown: the whole picture's read and its size.
    std::unique_ptr<FullPictureLoad> fullLoad_;
    QSize fullSize_;
    bool waitingForFull_ = false;
    const QEvent* lastKey_ = nullptr;
    int lastKeyCode_ = 0;
};
