// SPDX-License-Identifier: MIT
#include "History.h"

#include <unordered_set>

// Keeps undo and redo steps in two queues, newest at the back, and drops undo steps from the front
// while the memory they hold exceeds the budget. A taken step leaves its queue, and the caller
// pushes the opposite step.
void History::SetBudget(std::size_t bytes, const TBitmap& current)
{
    budget_ = bytes;
    trim(current);
}

void History::Record(HistoryStep back, const TBitmap& current)
{
    // Cleared before the push, so that forgotten redo steps do not count against the budget.
    redo_.clear();
    PushUndo(std::move(back), current);
}

void History::PushUndo(HistoryStep back, const TBitmap& current)
{
    undo_.push_back(std::move(back));
    trim(current);
}

HistoryStep History::TakeUndo()
{
    HistoryStep step = std::move(undo_.back());
    undo_.pop_back();
    return step;
}

HistoryStep History::TakeRedo()
{
    HistoryStep step = std::move(redo_.back());
    redo_.pop_back();
    return step;
}

std::size_t History::Bytes(const TBitmap& current) const
{
    // Starting with the shown picture's block makes steps that share it cost nothing.
    std::unordered_set<const void*> counted{current.PixelBlock()};
    std::size_t bytes = 0;
    auto count = [&](const void* block, std::size_t size) {
        if (block && size && counted.insert(block).second)
            bytes += size;
    };
    for (const auto* steps : {&undo_, &redo_})
        for (const HistoryStep& step : *steps) {
            const DocumentState& s = step.state;
            count(s.picture.PixelBlock(), s.picture.PixelBytes());
            for (const QByteArray* block : {&s.photo.icc, &s.photo.exif, &s.photo.xmp, &s.photo.iptc})
                count(block->constData(), std::size_t(block->size()));
        }
    return bytes;
}

void History::trim(const TBitmap& current)
{
    // Counted anew after each drop, as a step frees just the blocks no other step shares.
    while (undo_.size() > 1 && Bytes(current) > budget_)
        undo_.pop_front();
}
