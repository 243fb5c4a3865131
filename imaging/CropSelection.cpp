// SPDX-License-Identifier: MIT
#include "CropSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include <QStringList>
#include <QtGlobal>

namespace {

// AspectFromText lowercases its input before comparing, so the keys must stay in lower case. A
// ratio's sides may stand in either order, as 4:5 does, because RatioOf sorts them. Free stays
// first: entryOf falls back to that entry.
const AspectPresetEntry kPresets[] = {
    {AspectPreset::Free, "free", QT_TRANSLATE_NOOP("CropBar", "Free"), 0, 0},
    {AspectPreset::Picture, "picture", QT_TRANSLATE_NOOP("CropBar", "As the picture"), 0, 0},
    {AspectPreset::Square, "1:1", "1:1", 1, 1},
    {AspectPreset::FourFive, "4:5", "4:5", 4, 5},
    {AspectPreset::ThreeTwo, "3:2", "3:2", 3, 2},
    {AspectPreset::FourThree, "4:3", "4:3", 4, 3},
    {AspectPreset::SixteenNine, "16:9", "16:9", 16, 9},
    {AspectPreset::Custom, "custom", QT_TRANSLATE_NOOP("CropBar", "Custom"), 0, 0},
};

const AspectPresetEntry& entryOf(AspectPreset preset)
{
    for (const AspectPresetEntry& e : kPresets)
        if (e.preset == preset)
            return e;
    return kPresets[0];
}

// v * num / den rounded half up, in 64 bits: photos' sides multiply past int.
int scaled(int v, int num, int den) { return int((int64_t(v) * num * 2 + den) / (int64_t(den) * 2)); }

// Zero counts as positive, so a drag that has not moved along an axis is taken as going right or
// down.
int sign(int v) { return v < 0 ? -1 : 1; }

} // namespace

std::span<const AspectPresetEntry> AspectPresets() { return kPresets; }

AspectRatio RatioOf(const CropAspect& aspect, int pictureWidth, int pictureHeight)
{
    int w = 0, h = 0;
    switch (aspect.preset) {
    case AspectPreset::Free: return {};
    case AspectPreset::Picture: {
        // The picture's own shape, whichever way the choice lies.
        if (pictureWidth <= 0 || pictureHeight <= 0)
            return {};
        // A 4000 x 3000 picture has the divisor 1000 and gives 4:3. Returning here skips the
        // portrait swap below.
        const int g = std::gcd(pictureWidth, pictureHeight);
        return {pictureWidth / g, pictureHeight / g};
    }
    case AspectPreset::Custom:
        // The clamp keeps a side of 0 from turning a custom choice into a free one.
        w = std::clamp(aspect.customWidth, 1, kMaxAspectSide);
        h = std::clamp(aspect.customHeight, 1, kMaxAspectSide);
        break;
    default:
        w = entryOf(aspect.preset).width;
        h = entryOf(aspect.preset).height;
        break;
    }
    // Sorting first makes the table's order irrelevant: 4:5 becomes 5:4 when lying and 4:5 when
    // portrait.
    const int longer = std::max(w, h), shorter = std::min(w, h);
    return aspect.portrait ? AspectRatio{shorter, longer} : AspectRatio{longer, shorter};
}

QString AspectToText(const CropAspect& aspect)
{
    // These two are written without an orientation word, so a portrait flag set on them is not
    // kept in the text.
    switch (aspect.preset) {
    case AspectPreset::Free: return QStringLiteral("free");
    case AspectPreset::Picture: return QStringLiteral("picture");
    default: break;
    }
    const QString ratio = aspect.preset == AspectPreset::Custom
                              ? QStringLiteral("%1:%2").arg(aspect.customWidth).arg(aspect.customHeight)
                              : QLatin1String(entryOf(aspect.preset).key);
    return ratio + (aspect.portrait ? QStringLiteral(" portrait") : QStringLiteral(" landscape"));
}

CropAspect AspectFromText(const QString& text)
{
    const QStringList words = text.trimmed().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CropAspect a;
    if (words.isEmpty() || words.size() > 2)
        return a;
    if (words.size() == 2) {
        if (words[1] != QLatin1String("portrait") && words[1] != QLatin1String("landscape"))
            return a;
        a.portrait = words[1] == QLatin1String("portrait");
    }
    // A custom ratio equal to a listed key, such as 3:2, comes back as that preset. The bare word
    // "custom" is passed over here, has no colon to split at below, and so gives free.
    for (const AspectPresetEntry& e : kPresets)
        if (words[0] == QLatin1String(e.key) && e.preset != AspectPreset::Custom) {
            a.preset = e.preset;
            return a;
        }
    const QStringList sides = words[0].split(QLatin1Char(':'));
    bool wOk = false, hOk = false;
    const int w = sides.size() == 2 ? sides[0].toInt(&wOk) : 0;
    const int h = sides.size() == 2 ? sides[1].toInt(&hOk) : 0;
    // A fresh CropAspect is returned, not a, because a may already carry the portrait flag from
    // the second word.
    if (!wOk || !hOk || w < 1 || h < 1 || w > kMaxAspectSide || h > kMaxAspectSide)
        return CropAspect{};
    a.preset = AspectPreset::Custom;
    a.customWidth = w;
    a.customHeight = h;
    return a;
}

// The upper bounds are the full width and height, not one less, since a selection's right and
// bottom edges lie one past its last pixel.
TPoint CropSelection::clamped(TPoint p) const
{
    return TPoint{std::clamp(p.X, 0, pictureW_), std::clamp(p.Y, 0, pictureH_)};
}

// With the anchor at x 100, w 30 and sx -1, the rectangle runs from 70 to 100: the anchor becomes
// its right edge.
TRect CropSelection::fromAnchor(TPoint a, int w, int h, int sx, int sy) const
{
    const int left = sx > 0 ? a.X : a.X - w;
    const int top = sy > 0 ? a.Y : a.Y - h;
    return Rect(left, top, left + w, top + h);
}

// byWidth tells which side leads; the other one's incoming value is overwritten. The ratio must
// not be free, or scaled would divide by zero. With 3:2, w 300 and bounds of 400 x 150, h becomes
// 200, is cut to 150, and w follows to 225.
void CropSelection::fitRatio(int& w, int& h, int maxW, int maxH, bool byWidth) const
{
    const int rw = ratio_.width, rh = ratio_.height;
    if (byWidth)
        h = scaled(w, rh, rw);
    else
        w = scaled(h, rw, rh);
    if (w > maxW) {
        w = maxW;
        h = scaled(w, rh, rw);
    }
    if (h > maxH) {
        h = maxH;
        w = scaled(h, rw, rh);
    }
    w = std::min(w, maxW);
    h = std::min(h, maxH);
}

void CropSelection::setRatio(AspectRatio ratio)
{
    // The ratio is stored before the early return, so one chosen while nothing is selected still
    // shapes the next drag.
    ratio_ = ratio;
    if (ratio_.free() || empty())
        return;
    // The same area about the same middle, so that trying one ratio after
    // another does not wear the selection down; kept on the picture.
    const double area = double(rect_.Width()) * rect_.Height();
    // Solving width times height = area for the ratio gives this root. A 200 x 100 selection made
    // square has the area 20000 and becomes 141 x 141. The area is a double so that large sides do
    // not overflow.
    int nw = int(std::llround(std::sqrt(area * ratio_.width / ratio_.height)));
    int nh = 0;
    fitRatio(nw, nh, pictureW_, pictureH_, true);
    // An extreme ratio can round a side to 0: a 2 x 2 selection at 100:1 gives 20 x 0, which
    // becomes 20 x 1.
    nw = std::max(nw, 1);
    nh = std::max(nh, 1);
    // Left plus right is twice the middle, so this centres the new width before the clamp pushes
    // it back onto the picture. The max keeps the clamp's upper bound from falling below its lower
    // one.
    const int left = std::clamp((rect_.Left + rect_.Right - nw) / 2, 0, std::max(0, pictureW_ - nw));
    const int top = std::clamp((rect_.Top + rect_.Bottom - nh) / 2, 0, std::max(0, pictureH_ - nh));
    rect_ = Rect(left, top, left + nw, top + nh);
}

// Must come before dragTo, which works out each position from start_ and from_ and not from the
// last rect_. Rounding and clamping therefore do not build up during a drag, and moving the
// pointer back brings the starting shape back.
void CropSelection::begin(CropHandle handle, TPoint at)
{
    handle_ = handle;
    from_ = clamped(at);
    if (handle == CropHandle::None)
        rect_ = Rect(from_.X, from_.Y, from_.X, from_.Y);
    start_ = rect_;
}

void CropSelection::dragCorner(TPoint anchor, TPoint to)
{
    const int dx = to.X - anchor.X, dy = to.Y - anchor.Y;
    const int sx = sign(dx), sy = sign(dy);
    int w = std::abs(dx), h = std::abs(dy);
    // The room between the anchor and the picture's edge on the side the drag goes to.
    const int maxW = sx > 0 ? pictureW_ - anchor.X : anchor.X;
    const int maxH = sy > 0 ? pictureH_ - anchor.Y : anchor.Y;
    // The side that reaches further, measured by the ratio, leads. At 3:2 a drag of 300 x 100
    // compares 600 with 300, so the width leads and the height becomes 200. The products are taken
    // in 64 bits.
    if (!ratio_.free())
        fitRatio(w, h, maxW, maxH, int64_t(w) * ratio_.height >= int64_t(h) * ratio_.width);
    rect_ = fromAnchor(anchor, w, h, sx, sy);
}

void CropSelection::dragSide(CropHandle side, TPoint to)
{
    // Worked along x; a top or bottom side is the same with x and y swapped.
    const bool across = side == CropHandle::Left || side == CropHandle::Right;
    auto along = [&](const TRect& r, bool near) { return across ? (near ? r.Left : r.Right) : (near ? r.Top : r.Bottom); };
    const bool movesNear = side == CropHandle::Left || side == CropHandle::Top;
    const int extent = across ? pictureW_ : pictureH_, otherExtent = across ? pictureH_ : pictureW_;
    // The side opposite the dragged one stays where it was when the drag began.
    const int anchor = along(start_, !movesNear);
    const int shift = across ? to.X - from_.X : to.Y - from_.Y;
    const int edge = std::clamp(along(start_, movesNear) + shift, 0, extent);
    // A side may be pulled past its opposite. With 100 to 200 selected, moving the left side by
    // 150 puts the edge at 250 against the anchor 200, and the selection becomes 200 to 250.
    const int s = sign(edge - anchor);
    int length = std::abs(edge - anchor);
    const int otherNear = across ? start_.Top : start_.Left, otherFar = across ? start_.Bottom : start_.Right;
    int otherLength = otherFar - otherNear;
    int otherStart = otherNear;
    if (!ratio_.free()) {
        // The other side follows the ratio about the selection's middle.
        const int rAlong = across ? ratio_.width : ratio_.height, rOther = across ? ratio_.height : ratio_.width;
        otherLength = scaled(length, rOther, rAlong);
        if (otherLength > otherExtent) {
            otherLength = otherExtent;
            // When the picture limits the other side, the dragged one is shortened to match: at
            // 1:1 on a picture 300 high, a length of 400 becomes 300.
            length = std::min(length, scaled(otherLength, rAlong, rOther));
        }
        otherStart = std::clamp((otherNear + otherFar - otherLength) / 2, 0, otherExtent - otherLength);
    }
    const int lo = s > 0 ? anchor : anchor - length;
    rect_ = across ? Rect(lo, otherStart, lo + length, otherStart + otherLength)
                   : Rect(otherStart, lo, otherStart + otherLength, lo + length);
}

void CropSelection::dragTo(TPoint at)
{
    const TPoint to = clamped(at);
    const int dx = to.X - from_.X, dy = to.Y - from_.Y;
    const TRect& s = start_;
    switch (handle_) {
    case CropHandle::None: dragCorner(from_, to); break;
    case CropHandle::Inside: {
        // The start's size is kept and only the corner is clamped, so pushing against an edge
        // slides the selection along it without shrinking it.
        const int left = std::clamp(s.Left + dx, 0, std::max(0, pictureW_ - s.Width()));
        const int top = std::clamp(s.Top + dy, 0, std::max(0, pictureH_ - s.Height()));
        rect_ = Rect(left, top, left + s.Width(), top + s.Height());
        break;
    }
    // The corner moves by the pointer's shift and does not jump to the pointer, so a press
    // slightly off the handle keeps its offset. The opposite corner of start_ is the anchor in all
    // four cases.
    case CropHandle::TopLeft: dragCorner({s.Right, s.Bottom}, clamped({s.Left + dx, s.Top + dy})); break;
    case CropHandle::TopRight: dragCorner({s.Left, s.Bottom}, clamped({s.Right + dx, s.Top + dy})); break;
    case CropHandle::BottomLeft: dragCorner({s.Right, s.Top}, clamped({s.Left + dx, s.Bottom + dy})); break;
    case CropHandle::BottomRight: dragCorner({s.Left, s.Top}, clamped({s.Right + dx, s.Bottom + dy})); break;
    case CropHandle::Left:
    case CropHandle::Top:
    case CropHandle::Right:
    case CropHandle::Bottom: dragSide(handle_, to); break;
    }
}

void CropSelection::setField(CropField field, int value)
{
    int left = rect_.Left, top = rect_.Top;
    // With nothing selected, typing a value starts from a selection of 1 x 1.
    int w = std::max(rect_.Width(), 1), h = std::max(rect_.Height(), 1);
    switch (field) {
    case CropField::X: left = value; break;
    case CropField::Y: top = value; break;
    case CropField::Width:
        w = std::clamp(value, 1, std::max(pictureW_, 1));
        if (!ratio_.free())
            fitRatio(w, h, pictureW_, pictureH_, true);
        break;
    case CropField::Height:
        h = std::clamp(value, 1, std::max(pictureH_, 1));
        if (!ratio_.free())
            fitRatio(w, h, pictureW_, pictureH_, false);
        break;
    }
    // The ratio may have rounded the other side to 0, so both sizes are bounded again, and before
    // the position, whose limits depend on them. On a picture 1000 wide, a left of 800 with a
    // width of 300 moves back to 700.
    w = std::clamp(w, 1, std::max(pictureW_, 1));
    h = std::clamp(h, 1, std::max(pictureH_, 1));
    left = std::clamp(left, 0, std::max(0, pictureW_ - w));
    top = std::clamp(top, 0, std::max(0, pictureH_ - h));
    rect_ = Rect(left, top, left + w, top + h);
}

std::array<TPoint, 8> HandlePoints(const TRect& r)
{
    const int mx = r.Left + r.Width() / 2, my = r.Top + r.Height() / 2;
    return {TPoint{r.Left, r.Top},  TPoint{r.Right, r.Top}, TPoint{r.Right, r.Bottom}, TPoint{r.Left, r.Bottom},
            TPoint{mx, r.Top},      TPoint{r.Right, my},    TPoint{mx, r.Bottom},      TPoint{r.Left, my}};
}

CropHandle HandleAt(const TRect& r, TPoint p, int grab)
{
    // Must match the order of HandlePoints entry by entry, since the index found there picks the
    // handle here. Corners come first, so they win over the side handles where a small selection
    // makes them overlap.
    static constexpr CropHandle kOrder[] = {CropHandle::TopLeft, CropHandle::TopRight, CropHandle::BottomRight,
                                            CropHandle::BottomLeft, CropHandle::Top, CropHandle::Right,
                                            CropHandle::Bottom, CropHandle::Left};
    const std::array<TPoint, 8> points = HandlePoints(r);
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::abs(p.X - points[i].X) <= grab && std::abs(p.Y - points[i].Y) <= grab)
            return kOrder[i];
    // Each side's line is lengthened by grab at both ends.
    const bool withinY = p.Y >= r.Top - grab && p.Y <= r.Bottom + grab;
    const bool withinX = p.X >= r.Left - grab && p.X <= r.Right + grab;
    // On a selection narrower than the grab distance both sides can match; left is tried before
    // right, and top before bottom.
    if (withinY && std::abs(p.X - r.Left) <= grab)
        return CropHandle::Left;
    if (withinY && std::abs(p.X - r.Right) <= grab)
        return CropHandle::Right;
    if (withinX && std::abs(p.Y - r.Top) <= grab)
        return CropHandle::Top;
    if (withinX && std::abs(p.Y - r.Bottom) <= grab)
        return CropHandle::Bottom;
    if (p.X > r.Left && p.X < r.Right && p.Y > r.Top && p.Y < r.Bottom)
        return CropHandle::Inside;
    // begin takes None as the start of a new selection.
    return CropHandle::None;
}
