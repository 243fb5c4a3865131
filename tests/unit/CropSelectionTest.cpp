// SPDX-License-Identifier: MIT
// The crop selection's geometry: a new drag and each handle under each
// aspect, kept on the picture, the typed values, the handle under a point
// and the aspect choice's settings text.
#include <gtest/gtest.h>

#include "imaging/CropSelection.h"

// Rectangles print as corners in the failure messages (found beside TRect).
static std::ostream& operator<<(std::ostream& os, const TRect& r)
{
    return os << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
}

namespace {

constexpr int kW = 600, kH = 400;

CropAspect aspect(AspectPreset preset, bool portrait = false, int w = 1, int h = 1)
{
    return CropAspect{.preset = preset, .customWidth = w, .customHeight = h, .portrait = portrait};
}

// A selection dragged out on a 600 x 400 picture under a ratio.
CropSelection dragged(AspectRatio ratio, TPoint from, TPoint to)
{
    CropSelection s(kW, kH);
    s.setRatio(ratio);
    s.begin(CropHandle::None, from);
    s.dragTo(to);
    return s;
}

} // namespace

TEST(CropSelection, RatioOfEachChoice)
{
    const struct {
        CropAspect aspect;
        int pictureW, pictureH;
        int w, h; // 0, 0: free
    } cases[] = {
        {aspect(AspectPreset::Free), 600, 400, 0, 0},
        {aspect(AspectPreset::Picture), 600, 400, 3, 2},
        {aspect(AspectPreset::Picture, true), 600, 400, 3, 2}, // the picture's own shape either way
        {aspect(AspectPreset::Picture), 3000, 4000, 3, 4},
        {aspect(AspectPreset::Square, true), 600, 400, 1, 1},
        {aspect(AspectPreset::FourFive), 600, 400, 5, 4},
        {aspect(AspectPreset::FourFive, true), 600, 400, 4, 5},
        {aspect(AspectPreset::ThreeTwo), 600, 400, 3, 2},
        {aspect(AspectPreset::ThreeTwo, true), 600, 400, 2, 3},
        {aspect(AspectPreset::FourThree, true), 600, 400, 3, 4},
        {aspect(AspectPreset::SixteenNine, true), 600, 400, 9, 16},
        {aspect(AspectPreset::Custom, true, 7, 5), 600, 400, 5, 7},
        {aspect(AspectPreset::Custom, false, 5, 7), 600, 400, 7, 5},
        {aspect(AspectPreset::Custom, false, 0, 500), 600, 400, 100, 1}, // sides kept from 1 to 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AspectToText(c.aspect).toStdString());
        const AspectRatio r = RatioOf(c.aspect, c.pictureW, c.pictureH);
        EXPECT_EQ(r.width, c.w);
        EXPECT_EQ(r.height, c.h);
    }
}

// A new selection dragged from (100, 100), held to each ratio and kept on
// the picture.
TEST(CropSelection, NewDragUnderEachAspect)
{
    const struct {
        const char* name;
        AspectRatio ratio;
        TPoint to;
        TRect want;
    } cases[] = {
        {"free", {}, {400, 300}, Rect(100, 100, 400, 300)},
        {"free, up and left", {}, {40, 20}, Rect(40, 20, 100, 100)},
        {"free, past the picture", {}, {900, -50}, Rect(100, 0, 600, 100)},
        {"3:2", {3, 2}, {400, 250}, Rect(100, 100, 400, 300)},
        {"2:3 (portrait)", {2, 3}, {400, 300}, Rect(100, 100, 300, 400)},
        {"1:1", {1, 1}, {400, 300}, Rect(100, 100, 400, 400)},
        {"5:4", {5, 4}, {350, 300}, Rect(100, 100, 350, 300)},
        {"4:5", {4, 5}, {260, 300}, Rect(100, 100, 260, 300)},
        {"4:3 to the corner", {4, 3}, {800, 800}, Rect(100, 100, 500, 400)},
        {"16:9", {16, 9}, {420, 280}, Rect(100, 100, 420, 280)},
        {"3:2 up and left", {3, 2}, {0, 0}, Rect(0, 33, 100, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dragged(c.ratio, {100, 100}, c.to).rect(), c.want);
    }
    // Custom 5:7 upright: the height reaches the picture's, the width follows.
    EXPECT_EQ(dragged({5, 7}, {0, 0}, {500, 400}).rect(), Rect(0, 0, 286, 400));
}

// Each handle of the selection (100, 100)-(400, 300), dragged free and
// under 3:2: the opposite corner or side stays, a side under a ratio
// grows about the middle, nothing leaves the picture, and a side dragged
// past its opposite turns the selection over.
TEST(CropSelection, EachHandleUnderEachAspect)
{
    const struct {
        const char* name;
        AspectRatio ratio;
        CropHandle handle;
        TPoint from, to;
        TRect want;
    } cases[] = {
        {"free corner", {}, CropHandle::BottomRight, {400, 300}, {450, 320}, Rect(100, 100, 450, 320)},
        {"free corner, grabbed off its point", {}, CropHandle::TopLeft, {103, 98}, {53, 78}, Rect(50, 80, 400, 300)},
        {"free top-right", {}, CropHandle::TopRight, {400, 100}, {420, 10}, Rect(100, 10, 420, 300)},
        {"free bottom-left", {}, CropHandle::BottomLeft, {100, 300}, {-30, 450}, Rect(0, 100, 400, 400)},
        {"free side", {}, CropHandle::Right, {400, 200}, {500, 250}, Rect(100, 100, 500, 300)},
        {"free top", {}, CropHandle::Top, {250, 100}, {250, 150}, Rect(100, 150, 400, 300)},
        {"free left past the right", {}, CropHandle::Left, {100, 200}, {450, 200}, Rect(400, 100, 450, 300)},
        {"free move", {}, CropHandle::Inside, {200, 200}, {250, 150}, Rect(150, 50, 450, 250)},
        {"free move against the edge", {}, CropHandle::Inside, {200, 200}, {900, -90}, Rect(300, 0, 600, 200)},
        {"3:2 corner", {3, 2}, CropHandle::BottomRight, {400, 300}, {460, 320}, Rect(100, 100, 460, 340)},
        {"3:2 top-left", {3, 2}, CropHandle::TopLeft, {100, 100}, {40, 100}, Rect(40, 60, 400, 300)},
        {"3:2 corner at the picture's corner", {3, 2}, CropHandle::BottomRight, {400, 300}, {700, 500},
         Rect(100, 100, 550, 400)},
        {"3:2 right side", {3, 2}, CropHandle::Right, {400, 200}, {490, 200}, Rect(100, 70, 490, 330)},
        {"3:2 bottom side", {3, 2}, CropHandle::Bottom, {250, 300}, {250, 360}, Rect(55, 100, 445, 360)},
        {"3:2 right side to the edge", {3, 2}, CropHandle::Right, {400, 200}, {700, 200}, Rect(100, 33, 600, 366)},
        {"3:2 bottom side to the edge", {3, 2}, CropHandle::Bottom, {250, 300}, {250, 900}, Rect(25, 100, 475, 400)},
        {"3:2 move", {3, 2}, CropHandle::Inside, {200, 200}, {0, 0}, Rect(0, 0, 300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CropSelection s = dragged(c.ratio, {100, 100}, {400, 300});
        ASSERT_EQ(s.rect(), Rect(100, 100, 400, 300));
        s.begin(c.handle, c.from);
        s.dragTo(c.to);
        EXPECT_EQ(s.rect(), c.want);
        const TRect r = s.rect();
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= kW && r.Bottom <= kH);
    }
    // A side whose ratio would take the other side off the picture stops
    // where that side fills it.
    CropSelection s = dragged({1, 1}, {150, 100}, {350, 300});
    s.begin(CropHandle::Right, {350, 200});
    s.dragTo({700, 200});
    EXPECT_EQ(s.rect(), Rect(150, 0, 550, 400));
}

// A ratio chosen for a selection keeps its area and middle, within the
// picture; free keeps it as it is.
TEST(CropSelection, ChoosingARatioKeepsAreaAndMiddle)
{
    CropSelection s = dragged({}, {100, 100}, {400, 300});
    s.setRatio({1, 1});
    EXPECT_EQ(s.rect(), Rect(127, 77, 372, 322));
    s.setRatio({9, 16});
    EXPECT_EQ(s.rect(), Rect(157, 36, 341, 363));
    s.setRatio({});
    EXPECT_EQ(s.rect(), Rect(157, 36, 341, 363));
    CropSelection whole = dragged({}, {0, 0}, {600, 400});
    whole.setRatio({16, 9});
    EXPECT_EQ(whole.rect(), Rect(0, 31, 600, 369));
}

// Typed values on the selection (100, 100)-(400, 300): kept on the
// picture, at least 1, the ratio giving the other side.
TEST(CropSelection, TypedValuesStayOnThePicture)
{
    const struct {
        const char* name;
        AspectRatio ratio;
        CropField field;
        int value;
        TRect want;
    } cases[] = {
        {"x", {}, CropField::X, 50, Rect(50, 100, 350, 300)},
        {"x below 0", {}, CropField::X, -5, Rect(0, 100, 300, 300)},
        {"x past the picture", {}, CropField::X, 500, Rect(300, 100, 600, 300)},
        {"y past the picture", {}, CropField::Y, 1000, Rect(100, 200, 400, 400)},
        {"width wider than the picture", {}, CropField::Width, 1000, Rect(0, 100, 600, 300)},
        {"width 0", {}, CropField::Width, 0, Rect(100, 100, 101, 300)},
        {"height", {}, CropField::Height, 50, Rect(100, 100, 400, 150)},
        {"height negative", {}, CropField::Height, -20, Rect(100, 100, 400, 101)},
        {"3:2 width", {3, 2}, CropField::Width, 450, Rect(100, 100, 550, 400)},
        {"3:2 height, moved back", {3, 2}, CropField::Height, 400, Rect(0, 0, 600, 400)},
        {"3:2 width too wide", {3, 2}, CropField::Width, 900, Rect(0, 0, 600, 400)},
        {"3:2 small height", {3, 2}, CropField::Height, 10, Rect(100, 100, 115, 110)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CropSelection s = dragged(c.ratio, {100, 100}, {400, 300});
        ASSERT_EQ(s.rect(), Rect(100, 100, 400, 300));
        s.setField(c.field, c.value);
        EXPECT_EQ(s.rect(), c.want);
    }
}

TEST(CropSelection, HandleUnderAPoint)
{
    const TRect shown = Rect(100, 100, 400, 300);
    const struct {
        TPoint p;
        CropHandle want;
    } cases[] = {
        {{100, 100}, CropHandle::TopLeft},    {{403, 298}, CropHandle::BottomRight}, {{396, 104}, CropHandle::TopRight},
        {{97, 303}, CropHandle::BottomLeft},  {{250, 100}, CropHandle::Top},         {{400, 200}, CropHandle::Right},
        {{150, 302}, CropHandle::Bottom},     {{99, 180}, CropHandle::Left},         {{200, 200}, CropHandle::Inside},
        {{50, 50}, CropHandle::None},         {{405, 200}, CropHandle::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        EXPECT_EQ(HandleAt(shown, c.p, 4), c.want);
    }
    // On a selection smaller than the handles the corners come first.
    EXPECT_EQ(HandleAt(Rect(10, 10, 13, 13), TPoint{12, 12}, 4), CropHandle::TopLeft);
}

TEST(CropSelection, AspectSettingsText)
{
    const struct {
        const char* text;
        CropAspect aspect;
        const char* written; // as written back
    } cases[] = {
        {"free", aspect(AspectPreset::Free), "free"},
        {"picture", aspect(AspectPreset::Picture), "picture"},
        {"3:2 landscape", aspect(AspectPreset::ThreeTwo), "3:2 landscape"},
        {" 4:5   Portrait ", aspect(AspectPreset::FourFive, true), "4:5 portrait"},
        {"16:9", aspect(AspectPreset::SixteenNine), "16:9 landscape"},
        {"5:7 portrait", aspect(AspectPreset::Custom, true, 5, 7), "5:7 portrait"},
        {"1:1 portrait", aspect(AspectPreset::Square, true), "1:1 portrait"},
        // Unreadable: free.
        {"", aspect(AspectPreset::Free), "free"},
        {"wide", aspect(AspectPreset::Free), "free"},
        {"7:0", aspect(AspectPreset::Free), "free"},
        {"101:1", aspect(AspectPreset::Free), "free"},
        {"3:2 sideways", aspect(AspectPreset::Free), "free"},
        {"3:2:1 portrait", aspect(AspectPreset::Free), "free"},
        {"custom", aspect(AspectPreset::Free), "free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CropAspect read = AspectFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(read, c.aspect);
        EXPECT_EQ(AspectToText(read).toStdString(), c.written);
    }
}
