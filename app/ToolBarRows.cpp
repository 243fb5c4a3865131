// SPDX-License-Identifier: MIT
#include "ToolBarRows.h"

#include <algorithm>

ToolBarRows WrapToolBar(std::span<const QRect> row, int width)
{
    ToolBarRows rows;
    if (row.empty())
        return rows;
    const int rowStart = row.size() > 1 ? row[1].x() : row[0].x();
    // The gap the one row leaves after its last control.
    const int endGap = std::max(0, kUnfoldedToolBarWidth - (row.back().right() + 1));
    if (width >= kUnfoldedToolBarWidth) {
        rows.places.assign(row.begin(), row.end());
        rows.size = QSize(kUnfoldedToolBarWidth, kToolBarRowHeight);
        return rows;
    }
    int shift = 0; // how far this row's controls move left of their places
    int line = 0;
    int widest = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        QRect place = row[i];
        // A row holds at least one control besides the folding button.
        const bool firstOfRow = i == 0 || place.x() - shift == rowStart;
        if (!firstOfRow && place.right() + 1 - shift + endGap > width) {
            ++line;
            shift = place.x() - rowStart;
        }
        place.translate(-shift, line * kToolBarRowHeight);
        widest = std::max(widest, place.right() + 1 + endGap);
        rows.places.push_back(place);
    }
    rows.size = QSize(std::min(widest, kUnfoldedToolBarWidth), (line + 1) * kToolBarRowHeight);
    return rows;
}
