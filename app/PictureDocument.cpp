// SPDX-License-Identifier: MIT
#include "PictureDocument.h"

#include <stdexcept>

#include "imaging/Commands.h"
#include "imaging/Primitives.h"
#include "platform/PictureFormats.h"
#include "platform/SaveNames.h"
#include "platform/Writers.h"

// Stands where a path would: updateView compares the source with it to show a translated caption
// instead of a file name.
const QString PictureDocument::kClipboardSource = QStringLiteral("Clipboard image");

namespace {
const TBitmap kNoPicture;
}

// Gives a reference in every case: without a graphic, or with one that is not a bitmap, it is the
// shared empty bitmap.
const TBitmap& PictureDocument::shownBitmap() const
{
    const auto* bitmap = dynamic_cast<const TBitmap*>(picture_.Graphic());
    return bitmap ? *bitmap : kNoPicture;
}

bool PictureDocument::Empty() const { return shownBitmap().Empty(); }

DocumentState PictureDocument::current() const { return DocumentState{shownBitmap(), source_, photo_, revision_}; }

// Puts picture, source, photo and revision back together. It does not call changed(), which
// callers do once their own fields are settled, and it leaves lastRevision_ alone.
void PictureDocument::restore(DocumentState state)
{
    if (state.picture.Empty())
        picture_.TakeGraphic(nullptr);
    else
        picture_.SetBitmap(state.picture);
    source_ = std::move(state.source);
    photo_ = std::move(state.photo);
    revision_ = state.revision;
}

// Called after the picture has changed, with the step that leads back; the history is handed the
// new bitmap beside it.
void PictureDocument::record(HistoryStep back)
{
    // Counted from the highest number given out, not from the current one: after an undo from 5 to
    // 4 the next change becomes 6, so it cannot pass for a 5 that was saved.
    revision_ = ++lastRevision_;
    // Nothing to go back to before the first picture.
    if (back.kind != HistoryStep::Kind::State || !back.state.picture.Empty())
        history_.Record(std::move(back), shownBitmap());
}

// ---- opening

bool PictureDocument::Open(const QString& fileName) { return TakeOpened(fileName, LoadGraphicFromFile(fileName)); }

// The graphic is checked and converted before any member changes, so a failure there leaves the
// document, and a preview being shown, as they were.
bool PictureDocument::TakeOpened(const QString& fileName, std::unique_ptr<TGraphic> graphic)
{
    if (!graphic)
        throw std::invalid_argument("no picture to open");
    const bool damaged = graphic->Damaged();
    PhotoInfo photo = graphic->Photo();
    // Bitmaps stay in the reader's format; other graphics are drawn onto one.
    if (!dynamic_cast<TBitmap*>(graphic.get()))
        graphic = GraphicToBitmap(graphic.get());
    // With a preview up, the way back leads to what was shown before it, not to the reduced
    // picture.
    HistoryStep back{HistoryStep::Kind::State, previewShown_ ? std::move(beforePreview_) : current()};
    previewShown_ = false;
    previewSource_.clear();
    beforePreview_ = DocumentState();
    picture_.TakeGraphic(std::move(graphic));
    source_ = fileName;
    photo_ = std::move(photo);
    record(std::move(back));
    kept_.insert(revision_);
    changed();
    return damaged;
}

void PictureDocument::ShowPreview(const QString& fileName, const TBitmap& preview)
{
    // A second preview must not overwrite the saved state with the first one. Source, photo and
    // revision stay those of the earlier picture, and no history step is made.
    if (!previewShown_)
        beforePreview_ = current();
    previewShown_ = true;
    previewSource_ = fileName;
    picture_.SetBitmap(preview);
}

void PictureDocument::DropPreview()
{
    if (!previewShown_)
        return;
    previewShown_ = false;
    previewSource_.clear();
    restore(std::move(beforePreview_));
    beforePreview_ = DocumentState();
    changed();
}

void PictureDocument::Paste(const TBitmap& picture)
{
    HistoryStep back{HistoryStep::Kind::State, current()};
    picture_.SetBitmap(picture);
    source_ = kClipboardSource;
    photo_ = PhotoInfo();
    record(std::move(back));
    changed();
}

// ---- changes

bool PictureDocument::Change(const std::function<void(TPicture&)>& command)
{
    const TBitmap* bitmap = WorkingBitmap(picture_);
    if (!bitmap)
        return false;
    // The step shares the pixels until the command writes them.
    HistoryStep back{HistoryStep::Kind::State, current()};
    // Compared after the command to see whether it wrote anything; one that leaves the picture
    // alone adds no history step.
    const uint64_t stamp = bitmap->ChangeStamp();
    // The graphic is looked up anew, as the command may have put another in its place.
    auto isChanged = [&] { return picture_.Graphic() != nullptr && picture_.Graphic()->ChangeStamp() != stamp; };
    try {
        command(picture_);
    } catch (...) {
        // What the command did before it failed can be taken back.
        if (isChanged()) {
            record(std::move(back));
            changed();
        }
        throw;
    }
    if (!isChanged())
        return false;
    record(std::move(back));
    changed();
    return true;
}

void PictureDocument::Turn(::Turn turn)
{
    const TBitmap* bitmap = WorkingBitmap(picture_);
    if (!bitmap)
        return;
    // Turning back restores such a picture exactly: a 24-bit turn keeps
    // every pixel, and a picture that is not transparent stays so.
    if (bitmap->PixelFormat() != TPixelFormat::pf24bit || bitmap->Transparent()) {
        Change([turn](TPicture& p) { TurnPicture(p, turn); });
        return;
    }
    // A turn step holds only its direction and the earlier revision, no pixels, since turning the
    // other way brings them back.
    HistoryStep back{turn == ::Turn::Right ? HistoryStep::Kind::TurnRight : HistoryStep::Kind::TurnLeft, {}};
    back.state.revision = revision_;
    TurnPicture(picture_, turn);
    record(std::move(back));
    changed();
}

// A State step trades places with the current state. A turn is reversed instead: if a right turn
// led from revision 4 to 5, undoing it turns left, sets 4 again and leaves a TurnRight step
// carrying 5 for Redo.
bool PictureDocument::Undo()
{
    if (!history_.CanUndo())
        return false;
    HistoryStep step = history_.TakeUndo();
    HistoryStep forward{step.kind, {}};
    if (step.kind == HistoryStep::Kind::State) {
        forward.state = current();
        restore(std::move(step.state));
    } else {
        forward.state.revision = revision_;
        TurnPicture(picture_, step.kind == HistoryStep::Kind::TurnLeft ? ::Turn::Right : ::Turn::Left);
        revision_ = step.state.revision;
    }
    history_.PushRedo(std::move(forward));
    changed();
    return true;
}

bool PictureDocument::Redo()
{
    if (!history_.CanRedo())
        return false;
    HistoryStep step = history_.TakeRedo();
    HistoryStep back{step.kind, {}};
    if (step.kind == HistoryStep::Kind::State) {
        back.state = current();
        restore(std::move(step.state));
    } else {
        back.state.revision = revision_;
        // Unlike in Undo, the turn is repeated in the direction its kind names.
        TurnPicture(picture_, step.kind == HistoryStep::Kind::TurnRight ? ::Turn::Right : ::Turn::Left);
        revision_ = step.state.revision;
    }
    history_.PushUndo(std::move(back), shownBitmap());
    changed();
    return true;
}

void PictureDocument::SetHistoryBudget(std::size_t bytes) { history_.SetBudget(bytes, shownBitmap()); }

void PictureDocument::Clear()
{
    previewShown_ = false;
    previewSource_.clear();
    beforePreview_ = DocumentState();
    // The budget is carried over, while every undo and redo step goes.
    history_ = History(history_.Budget());
    restore(DocumentState());
    kept_.clear();
    changed();
}

// ---- saving

QString PictureDocument::QuickSave(const RunWork& run)
{
    if (!CanQuickSave())
        throw std::logic_error("a quick save needs a source file");
    // Copies that share the pixels: the writing may run in a worker.
    const TBitmap picture = shownBitmap();
    const QString source = source_;
    const SaveOptions options = PictureSaveOptions();
    // What is written: the window may take in a paste while it is.
    const uint64_t saved = revision_;
    QString written;
    // Zero sets no limit. Otherwise a kilobyte counts as 1000 bytes, so 500 gives 500,000.
    const std::uint64_t maxBytes = std::uint64_t(choices_.maxKB) * 1000;
    // The locals are captured by reference, so run must not return before the work is done; the
    // written name is read right after it.
    const auto work = [&] {
        // The type the numbered names keep decides whether a quality fits the size.
        const SaveOptions fitted =
            maxBytes ? FitToSize(picture, NumberedFileName(source, 0, false), options, maxBytes) : options;
        written = WritePictureFileUnique(picture, source, fitted);
    };
    run ? run(work) : work();
    // Not reached when the writing throws. It marks the revision that was copied, so a picture
    // pasted in the meantime does not count as saved.
    kept_.insert(saved);
    changed();
    return written;
}

// source_ is not changed: after saving under another name the document still belongs to the file
// it came from, and a quick save still takes its name from there.
void PictureDocument::SaveAs(const QString& fileName, const RunWork& run)
{
    const TBitmap picture = shownBitmap();
    const SaveOptions options = PictureSaveOptions();
    const uint64_t saved = revision_;
    const std::uint64_t maxBytes = std::uint64_t(choices_.maxKB) * 1000;
    const auto work = [&] {
        WritePictureFile(picture, fileName, maxBytes ? FitToSize(picture, fileName, options, maxBytes) : options);
    };
    run ? run(work) : work();
    kept_.insert(saved);
    changed();
}
