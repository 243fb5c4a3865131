// SPDX-License-Identifier: MIT
// The crop selection drawn over the picture's view: a dashed rectangle, the
// rule-of-thirds grid inside it and its eight handles.
#pragma once

#include <QWidget>

#include "platform/Types.h"

class CropOverlay : public QWidget {
public:
    // The handles' half size: a press that near one takes it.
    static constexpr int kHandleRadius = 4;

    explicit CropOverlay(QWidget* parent);
    // Shows the selection at `shown`, in the parent's coordinates.
    void showSelection(const TRect& shown);
    void hideSelection();
    bool shown() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TRect rect_;
};
