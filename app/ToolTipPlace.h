// SPDX-License-Identifier: MIT
// A tool tip shows the hint the status line shows too; where it would
// cover the status line it goes just below it (above it at the screen's
// bottom edge), so that the two never hide each other.
#pragma once

#include <QPoint>
#include <QRect>

// Where a tip placed at `tip` goes to stay clear of `avoid` on `screen`.
QPoint ToolTipClearOf(const QRect& tip, const QRect& avoid, const QRect& screen);
