// SPDX-License-Identifier: MIT
// The dialog service: every modal dialog and message box the program shows
// goes through one interface, so tests can script the answers and never
// block on a modal window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "platform/ResizeForm.h"
#include "platform/Font.h"
#include "platform/SaveSize.h"

class QWidget;

// The size in bytes a file of that name would have with these choices. The
// save dialog runs it on a worker thread as the choices change.
using SaveSizeEstimate = std::function<std::uint64_t(const QString& fileName, const SaveChoices& choices)>;

class DialogService {
public:
    virtual ~DialogService() = default;
    // Returns false when the user cancels. The dialogs start in initialDir
    // (empty: where the dialog was last); the save dialog suggests the name
    // fileName holds on entry (without folder), under the chosen type's
    // extension.
    virtual bool OpenPicture(QWidget* parent, const QString& filter, const QString& initialDir,
                             QString& fileName) = 0;
    // The name and the choices; with an estimate, the dialog shows the size
    // the chosen quality gives.
    virtual bool SavePicture(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                             const QString& initialDir, QString& fileName, SaveChoices& choices,
                             const SaveSizeEstimate& estimate = {}) = 0;
    virtual bool ChooseFont(QWidget* parent, TFont& font) = 0;
    // The resize dialog for a picture of that size, starting from `form`.
    virtual bool ChooseResize(QWidget* parent, QSize picture, ResizeForm& form) = 0;
    // A plain message box titled with the application title.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The standard error report: a critical message box with the error's text.
    virtual void ReportError(QWidget* parent, const QString& text) = 0;
    // A question with two answers; true for `accept`. Closing the box
    // answers `reject`.
    virtual bool Choose(QWidget* parent, const QString& text, const QString& accept, const QString& reject) = 0;
};

// The service in use (the Qt dialogs unless a test installed another).
DialogService& Dialogs();
// Installs a service; the caller keeps ownership. Null restores the Qt one.
void SetDialogService(DialogService* service);

// The error text as the standard report shows it: a full stop is added
// unless the text ends in one or in a character that sorts below it.
QString ErrorReportText(const QString& message);

// Turns "Desc (*.a;*.b)|*.a;*.b|..." into Qt's "Desc (*.a *.b);;..." form.
QString QtFilterFromPairs(const QString& filter);

// The extension a save dialog gives a name typed without one, for a Qt
// filter such as "PNG Image (*.png)": its one pattern's, or fallback when
// the filter has several patterns ("All") or none.
QString SuffixOfFilter(const QString& qtFilter, const QString& fallback);

// Runs a handler, reporting any error through the standard error report;
// no exception ever crosses a Qt frame.
void Guarded(QWidget* parent, const std::function<void()>& handler);
