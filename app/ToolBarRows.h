// SPDX-License-Identifier: MIT
// The unfolded tool bar in a window narrower than its one row: the
// controls that do not fit go on to further rows, each row starting where
// the second control starts (the first, the folding button, keeps its
// own column), so that every control stays in reach.
#pragma once

#include <span>
#include <vector>

#include <QRect>
#include <QSize>

inline constexpr int kToolBarRowHeight = 38;
inline constexpr int kUnfoldedToolBarWidth = 748;
inline constexpr int kFoldedToolBarWidth = 35;

struct ToolBarRows {
    std::vector<QRect> places; // one per control, in the table's order
    QSize size;                // of the bar
};

// The places of controls laid out in one row (`row`, in order from the
// left) within `width`.
ToolBarRows WrapToolBar(std::span<const QRect> row, int width);
