// SPDX-License-Identifier: MIT
#include "Placement.h"

#include <algorithm>
#include <cstdint>

#include <QCoreApplication>
#include <QStringList>

namespace {

// A distance beyond every picture and object size, far from the int limits.
constexpr int kFarOff = 1 << 28;

AxisPosition axisOf(const QString& text, bool horizontal)
{
    const QString startWord = horizontal ? QStringLiteral("left") : QStringLiteral("top");
    const QString endWord = horizontal ? QStringLiteral("right") : QStringLiteral("bottom");
    AxisPosition p;
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("center")) || rest.startsWith(QLatin1String("centre"))) {
        p.anchor = AxisPosition::Center;
        rest = rest.mid(6);
    } else if (rest.startsWith(endWord)) {
        p.anchor = AxisPosition::End;
        rest = rest.mid(endWord.size());
    } else if (rest.startsWith(startWord)) {
        rest = rest.mid(startWord.size());
    } else {
        bool ok = false;
        p.offset = rest.toInt(&ok);
        if (!ok)
            throw Exception(QCoreApplication::translate("Placement", "--at needs X,Y (numbers, or left/right/top/bottom/center with +N or -N), not "
                                           "\"%1\"").arg(text));
        return p;
    }
    if (!rest.isEmpty()) {
        bool ok = false;
        p.offset = rest.toInt(&ok);
        if (!ok || !(rest.startsWith(QLatin1Char('+')) || rest.startsWith(QLatin1Char('-'))))
            throw Exception(QCoreApplication::translate("Placement", "--at: cannot read \"%1\"").arg(text));
    }
    return p;
}

} // namespace

Position ParsePosition(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        throw Exception(QCoreApplication::translate("Placement", "--at needs two positions separated by a comma, not \"%1\"").arg(text));
    return Position{axisOf(parts[0], true), axisOf(parts[1], false)};
}

QString PositionText(const Position& position)
{
    auto axis = [](const AxisPosition& p, const char* start, const char* end) {
        const QString offset = p.offset ? QString::asprintf("%+d", p.offset) : QString();
        switch (p.anchor) {
        case AxisPosition::Center:
            return QStringLiteral("center") + offset;
        case AxisPosition::End:
            return QString::fromLatin1(end) + offset;
        case AxisPosition::Start:
            break;
        }
        return QString::fromLatin1(start) + offset;
    };
    return axis(position.x, "left", "right") + QLatin1Char(',') + axis(position.y, "top", "bottom");
}

Position AnchoredPosition(int column, int row, int margin)
{
    auto axis = [margin](int i) {
        return i <= 0 ? AxisPosition{AxisPosition::Start, margin}
               : i == 1 ? AxisPosition{AxisPosition::Center, 0}
                        : AxisPosition{AxisPosition::End, -margin};
    };
    return Position{axis(column), axis(row)};
}

// Any offset is accepted. An object placed further off than any picture
// side and any object size lies wholly beside the picture wherever it is,
// so it is brought in to that distance: the result is the same and the
// drawing routines never see coordinates near the int limits.
int AxisPosition::resolve(int pictureSize, int objectSize) const
{
    int64_t at = offset;
    if (anchor == Center)
        at += (int64_t(pictureSize) - objectSize) / 2;
    else if (anchor == End)
        at += int64_t(pictureSize) - objectSize;
    return int(std::clamp<int64_t>(at, -kFarOff, kFarOff));
}

