// SPDX-License-Identifier: MIT
// The resize forms: the size each gives, the enlarging rule, the limit, and
// the option texts that name them.
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/ResizeForm.h"

// Checks which side the value sets and how the other follows in proportion, with rounding to the
// nearest pixel: 4000 * 1600 / 6000 = 1066.67 gives 1067, and 33 percent of 333x101 is 109.89 by
// 33.33, so 110x33.
TEST(ResizeForm, TargetSizes)
{
    struct Case {
        QSize picture;
        ResizeForm form;
        QSize target;
    };
    using B = ResizeBy;
    // A form's third member is enlarge; where it is left out, a target above the picture's own
    // size gives that size back instead of an error.
    const Case cases[] = {
        {{6000, 4000}, {B::LongSide, 1600}, {1600, 1067}},
        {{4000, 6000}, {B::LongSide, 1600}, {1067, 1600}},
        {{5000, 5000}, {B::LongSide, 1080}, {1080, 1080}},
        {{6000, 4000}, {B::Width, 1200}, {1200, 800}},
        {{6000, 4000}, {B::Height, 800}, {1200, 800}},
        {{4000, 6000}, {B::Width, 1200}, {1200, 1800}},
        {{6000, 4000}, {B::Percent, 50}, {3000, 2000}},
        {{333, 101}, {B::Percent, 33}, {110, 33}},
        {{10000, 3}, {B::LongSide, 100}, {100, 1}},           // the short side never drops to 0
        {{6000, 4000}, {B::LongSide, 6000}, {6000, 4000}},    // its own size
        {{1000, 800}, {B::LongSide, 1600}, {1000, 800}},      // no enlarging unless asked
        {{1000, 800}, {B::Height, 801}, {1000, 800}},
        {{1000, 800}, {B::Percent, 150}, {1000, 800}},
        {{1000, 800}, {B::LongSide, 1600, true}, {1600, 1280}},
        {{1000, 800}, {B::Percent, 150, true}, {1500, 1200}},
        {{1000, 800}, {B::Width, 10000, true}, {10000, 8000}}, // the limit itself
        {{20000, 100}, {B::Width, 10000}, {10000, 50}},        // a larger picture brought down to the limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizeTarget(c.picture, c.form), c.target)
            << c.picture.width() << "x" << c.picture.height() << " by " << int(c.form.by) << " " << c.form.value;
}

TEST(ResizeForm, RefusedSizes)
{
    using B = ResizeBy;
    // All are tried on a 1000x800 picture. Values of zero or less are refused outright, the others
    // because a side would pass 10000; 10001 is the first long side beyond the limit that
    // TargetSizes still accepts.
    const ResizeForm refused[] = {
        {B::LongSide, 0}, {B::Width, -5}, {B::Percent, 0},
        {B::Height, 9000, true},  // the width follows to 11250
        {B::Percent, 1001, true}, // 10010 wide
        {B::LongSide, 10001, true},
    };
    for (const ResizeForm& form : refused)
        EXPECT_THROW(ResizeTarget({1000, 800}, form), std::invalid_argument) << int(form.by) << " " << form.value;
}

TEST(ResizeForm, OptionTexts)
{
    // The option is what the text was given to, and by is what comes out of it: a percentage given
    // to LongSide turns into the form Percent.
    struct Case {
        ResizeBy option;
        const char* text;
        ResizeBy by;
        int value;
        bool enlarge;
    };
    using B = ResizeBy;
    // Blanks around the text are ignored. At 200% the enlarge flag comes back set without being
    // asked for, at 50% it does not.
    const Case cases[] = {
        {B::LongSide, "1600", B::LongSide, 1600, false}, {B::LongSide, "50%", B::Percent, 50, false},
        {B::LongSide, " 200% ", B::Percent, 200, true},  {B::Width, "1200", B::Width, 1200, false},
        {B::Height, "800", B::Height, 800, false},
    };
    for (const Case& c : cases) {
        const ResizeForm form = ParseResizeForm(c.option, QString::fromLatin1(c.text));
        EXPECT_EQ(form.by, c.by) << c.text;
        EXPECT_EQ(form.value, c.value) << c.text;
        EXPECT_EQ(form.enlarge, c.enlarge) << c.text;
    }
    // Only plain digits with at most one percent sign pass: a sign, a unit or an exponent is
    // refused as a whole, rather than read up to the first odd character.
    for (const char* bad : {"", "abc", "0", "-3", "+5", "12px", "50%%", "1e3"})
        EXPECT_THROW(ParseResizeForm(ResizeBy::LongSide, QString::fromLatin1(bad)), std::invalid_argument) << bad;
    // The percent sign that LongSide takes is refused for Width.
    EXPECT_THROW(ParseResizeForm(ResizeBy::Width, QStringLiteral("50%")), std::invalid_argument);
}
