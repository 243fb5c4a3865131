// SPDX-License-Identifier: MIT
// The picture operations of mervane-convert. Each option calls the very
// command the window's button or menu item calls, so results are identical.
#pragma once

#include <functional>
#include <vector>

#include <QStringList>

#include "imaging/Commands.h"
#include "imaging/Placement.h"
#include "platform/Picture.h"

// One parsed operation, applied to the working picture.
using Operation = std::function<void(TPicture& picture)>;

// Where titles and watermarks go, and the watermarks' share.
struct Placement {
    Position at{{AxisPosition::Start, kDefaultTitlePosition.X}, {AxisPosition::Start, kDefaultTitlePosition.Y}};
    int percent = kDefaultBlendPercent;
    int markSize = 0; // the watermark's width in percent of the picture's; 0: its own
};

// Reads the operation options of one command line in order. Settings
// (--font, --frame-width, --at, ...) apply to the operations after them.
class OperationParser {
public:
    // Parses the option at args[i] (and its values, advancing i past them).
    // Returns false when args[i] is not an operation option; throws an
    // Exception with a usage text for a bad value.
    bool Parse(const QStringList& args, int& i);

    // The operations in the order given. Throws when a setting comes after
    // the last operation that would use it ("--colour is given after the
    // last operation that uses it").
    std::vector<Operation> Finish();

    // Whether the operations are quarter turns only (at least one), and
    // what they add up to in quarter turns clockwise, 0 to 3. Asked before
    // Finish().
    bool OnlyQuarterTurns() const { return !operations_.empty() && onlyTurns_; }
    int QuarterTurns() const { return quarterTurns_; }
    // The maximum dimension of a resize given as the first operation, or 0.
    int LeadingResize() const { return leadingResize_; }

private:
    // The operations a setting is for.
    enum Use : unsigned {
        kFrame = 1,
        kText = 2,
        kTextWatermark = 4,
        kWatermark = 8,
    };
    struct Pending {
        QString option;
        unsigned uses;
    };

    void given(const QString& option, unsigned uses);
    void add(Operation operation, unsigned uses);

    FrameSettings frame_;
    TitleSettings title_;
    Placement place_;
    std::vector<Operation> operations_;
    std::vector<Pending> pending_; // settings no operation has used yet
    bool onlyTurns_ = true;
    int quarterTurns_ = 0;
    int leadingResize_ = 0;
};

