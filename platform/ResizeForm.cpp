// SPDX-License-Identifier: MIT
#include "ResizeForm.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// side * numerator / denominator rounded to the nearest pixel, never below one.
int scaled(int side, int64_t numerator, int64_t denominator)
{
    // Doubling both terms allows adding exactly half the denominator in integers: 2000 * 1600 /
    // 3000 is 1066.67 and comes out as 1067. The lower bound matters for thin pictures: 5000 x 1
    // set to 1600 wide would otherwise get a height of 0.
    return int(std::max<int64_t>(1, (int64_t(side) * numerator * 2 + denominator) / (denominator * 2)));
}

} // namespace

QSize ResizeTarget(QSize picture, const ResizeForm& form)
{
    // Tested before the picture, so a bad value throws even for an empty one.
    if (form.value <= 0)
        throw std::invalid_argument("The new size must be above 0");
    const int w = picture.width();
    const int h = picture.height();
    // The sides serve as divisors in scaled(), so an empty picture has to leave here.
    if (w <= 0 || h <= 0)
        return picture;
    QSize target;
    switch (form.by) {
    case ResizeBy::LongSide:
        target = w >= h ? QSize(form.value, scaled(h, form.value, w)) : QSize(scaled(w, form.value, h), form.value);
        break;
    case ResizeBy::Width: target = QSize(form.value, scaled(h, form.value, w)); break;
    case ResizeBy::Height: target = QSize(scaled(w, form.value, h), form.value); break;
    case ResizeBy::Percent: target = QSize(scaled(w, form.value, 100), scaled(h, form.value, 100)); break;
    }
    // This comes before the limit check, so a 4000 x 3000 picture asked for 20000 without enlarge
    // keeps its size instead of throwing.
    if ((target.width() > w || target.height() > h) && !form.enlarge)
        return picture;
    if (target.width() > kMaxResizeSide || target.height() > kMaxResizeSide)
        throw std::invalid_argument("The new size (" + std::to_string(target.width()) + " x " +
                                    std::to_string(target.height()) + ") is above " +
                                    std::to_string(kMaxResizeSide) + " pixels");
    return target;
}

ResizeForm ParseResizeForm(ResizeBy by, const QString& text)
{
    QString digits = text.trimmed();
    ResizeForm form{.by = by};
    // For a width or height the "%" stays in the text and makes toInt fail.
    if (by == ResizeBy::LongSide && digits.endsWith(QLatin1Char('%'))) {
        form.by = ResizeBy::Percent;
        digits.chop(1);
    }
    bool ok = false;
    form.value = digits.toInt(&ok);
    // toInt accepts a leading sign, so the first character is checked as well and "+50" is
    // refused. The empty test must precede the indexing.
    if (!ok || digits.isEmpty() || !digits[0].isDigit() || form.value <= 0)
        throw std::invalid_argument("Not a size: " + text.toStdString());
    form.enlarge = form.by == ResizeBy::Percent && form.value > 100;
    return form;
}
