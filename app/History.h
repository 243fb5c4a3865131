// SPDX-License-Identifier: MIT
// The document's undo and redo steps, kept until the pixels they hold
// exceed a budget (the oldest go first). A step holds the whole state to
// go back (or forward) to, sharing its pixels with the picture it was taken
// from, or, for a quarter turn, only the turn: turning back costs no
// memory and no more time than the turn did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include <QString>

#include "platform/Bitmap.h"
#include "platform/PhotoInfo.h"

// What one step of the history brings back: the picture with its source
// (the file's name, "Clipboard image" or nothing) and the photo's profile
// and metadata, which always move together. The revision names the state,
// so the document can tell whether it is the one last saved.
struct DocumentState {
    TBitmap picture;
    QString source;
    PhotoInfo photo;
    uint64_t revision = 0;
};

struct HistoryStep {
    enum class Kind { State, TurnRight, TurnLeft };
    Kind kind = Kind::State;
    // Kind State: the state the step leads to. A turn keeps only the
    // revision it leads to; the picture is turned instead.
    DocumentState state;
};

// The default budget, 1 GiB: a 24-megapixel photo keeps 14 steps.
constexpr int kDefaultHistoryMB = 1024;
constexpr std::size_t kDefaultHistoryBytes = std::size_t(kDefaultHistoryMB) << 20;

class History {
public:
    explicit History(std::size_t budgetBytes = kDefaultHistoryBytes) : budget_(budgetBytes) {}

    std::size_t Budget() const { return budget_; }
    // Drops the oldest steps beyond the new budget; current is the picture
    // shown now.
    void SetBudget(std::size_t bytes, const TBitmap& current);

    // A new change, taken back by back: the steps undone before it are
    // forgotten, and the oldest steps go while the history holds more than
    // its budget. The latest change can always be taken back.
    void Record(HistoryStep back, const TBitmap& current);
    // The way back from a step just redone, keeping the other redo steps.
    void PushUndo(HistoryStep back, const TBitmap& current);
    // The way forward again from a step just undone.
    void PushRedo(HistoryStep forward) { redo_.push_back(std::move(forward)); }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::size_t UndoSteps() const { return undo_.size(); }
    std::size_t RedoSteps() const { return redo_.size(); }
    // The latest step; the history must have one.
    HistoryStep TakeUndo();
    HistoryStep TakeRedo();

    // Bytes held by the steps and not by the picture shown: pixels that
    // several steps share are counted once, and the photo information.
    std::size_t Bytes(const TBitmap& current) const;

private:
    void trim(const TBitmap& current);

    std::size_t budget_;
    std::deque<HistoryStep> undo_;
    std::deque<HistoryStep> redo_;
};
