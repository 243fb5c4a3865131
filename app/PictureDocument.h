// SPDX-License-Identifier: MIT
// PictureDocument: the working picture with what belongs to it (its source
// file's name, the photo's colour profile and metadata), its history of
// undo and redo steps, and the rules of opening, pasting and saving. The
// window shows the picture and forwards its commands here; nothing here
// knows of widgets.
//
// Every change is one step. The picture, the source and the photo
// information are one state: undo and redo move them together, and an open
// that fails changes none of them.
#pragma once

#include <functional>
#include <memory>
#include <unordered_set>

#include <QString>

#include "History.h"
#include "imaging/Commands.h"
#include "platform/Picture.h"
#include "platform/SaveSize.h"

class PictureDocument {
public:
    // The source of a picture taken from the clipboard.
    static const QString kClipboardSource;

    // picture is the working picture, the one the view shows.
    explicit PictureDocument(TPicture& picture) : picture_(picture) {}
    PictureDocument(const PictureDocument&) = delete;
    PictureDocument& operator=(const PictureDocument&) = delete;

    TPicture& Picture() const { return picture_; }
    bool Empty() const;
    // The file the picture came from, kClipboardSource, or empty.
    const QString& Source() const { return source_; }
    bool FromClipboard() const { return source_ == kClipboardSource; }
    // A quick save has a place to write: the picture came from a file.
    bool CanQuickSave() const { return !source_.isEmpty() && !FromClipboard(); }
    const PhotoInfo& Photo() const { return photo_; }
    // Not as opened or last saved: a state reached again by undo or redo
    // is as it was then.
    bool Modified() const { return !Empty() && !kept_.contains(revision_); }

    // What a save keeps of the metadata (the Metadata setting).
    void SetMetadataPolicy(MetadataPolicy policy) { choices_.metadata = policy; }
    // The quality, metadata and largest size every save uses.
    void SetSaveChoices(const SaveChoices& choices) { choices_ = choices; }
    const SaveChoices& Choices() const { return choices_; }
    SaveOptions PictureSaveOptions() const { return SaveOptions{photo_, choices_.metadata, choices_.quality}; }

    // --- opening
    // Reads the file and makes it the document's picture, one step; true
    // when the file is damaged and only part of it could be read. A file
    // that cannot be read throws and changes nothing.
    bool Open(const QString& fileName);
    // The picture read from fileName (by Open, or aside while a preview
    // showed): as Open from there on.
    bool TakeOpened(const QString& fileName, std::unique_ptr<TGraphic> graphic);
    // Shows a preview of fileName in the picture while the whole is read;
    // the document is otherwise as before until TakeOpened or DropPreview.
    void ShowPreview(const QString& fileName, const TBitmap& preview);
    bool PreviewShown() const { return previewShown_; }
    // The file whose preview is shown.
    const QString& PreviewSource() const { return previewSource_; }
    // The picture from before the preview back in place.
    void DropPreview();
    // A picture taken from the clipboard, one step: no source file, no
    // photo information.
    void Paste(const TBitmap& picture);

    // --- changes
    // Runs a command on the picture; a step when it changed the picture.
    // Returns whether it did.
    bool Change(const std::function<void(TPicture&)>& command);
    // A quarter turn; a step that holds no pixels where turning back gives
    // the same picture again.
    void Turn(::Turn turn);
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    // False when there is nothing to undo (redo).
    bool Undo();
    bool Redo();
    const History& Steps() const { return history_; }
    // The history's budget in bytes; the oldest steps beyond it go now.
    void SetHistoryBudget(std::size_t bytes);
    // No picture, no source, no history: the document of a new window.
    void Clear();

    // Runs after every change of the state: picture, source, saved or not.
    std::function<void()> OnChange;

    // --- saving
    // How a save runs its writing: at once, or aside while the window
    // repaints (the work touches no widgets and no document).
    using RunWork = std::function<void(const std::function<void()>& work)>;
    // Writes beside the source under the next free numbered name and
    // returns that name; throws when the writer fails. Needs CanQuickSave.
    QString QuickSave(const RunWork& run = {});
    // Writes under fileName in the type of its extension; throws when the
    // writer fails.
    void SaveAs(const QString& fileName, const RunWork& run = {});

private:
    DocumentState current() const;
    void restore(DocumentState state);
    // A state of a new revision, the current one kept as the step back.
    void record(HistoryStep back);
    const TBitmap& shownBitmap() const;
    void changed()
    {
        if (OnChange)
            OnChange();
    }

    TPicture& picture_;
    QString source_;
    PhotoInfo photo_;
    SaveChoices choices_;
    History history_;
    uint64_t revision_ = 0;
    // The revisions that are in a file: opened or saved.
    std::unordered_set<uint64_t> kept_;
    uint64_t lastRevision_ = 0;
    bool previewShown_ = false;
    QString previewSource_;
    DocumentState beforePreview_;
};
