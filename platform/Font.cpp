// SPDX-License-Identifier: MIT
#include "platform/Font.h"

#include <cmath>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>

#include "platform/Types.h"

// Converts a font description to and from Qt's QFont and measures captions with the result. Only
// the height is stored; the size in points is worked out from it at 96 dots per inch, and 12
// points are stored as height -16. ToQFont needs a running GUI application, so LabelTextSize,
// which goes through it, throws without one too.
void TFont::SetName(const QString& name)
{
    if (!name.isEmpty())
        name_ = name.left(31);
}

int TFont::Size() const { return -MulDiv(height_, 72, 96); }

void TFont::SetSize(int points) { height_ = -MulDiv(points, 96, 72); }

void InstallFontSubstitutes()
{
    // The initializer of a local static runs once, even with several threads calling, so the
    // substitutions are not added twice.
    static const bool installed = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)installed;
}

QFont TFont::ToQFont() const
{
    // Without the GUI application Qt has no fonts and would abort.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Exception(QCoreApplication::translate("Font", "Text cannot be drawn: fonts are not available"));
    InstallFontSubstitutes();
    QFont font(name_);
    // Qt accepts only pixel sizes above zero, so height 0 becomes 1.
    font.setPixelSize(std::max(1, std::abs(height_)));
    font.setBold(style_ & fsBold);
    font.setItalic(style_ & fsItalic);
    font.setUnderline(style_ & fsUnderline);
    font.setStrikeOut(style_ & fsStrikeOut);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    font.setKerning(false);
    return font;
}

TFont TFont::FromQFont(const QFont& font, TColor color)
{
    TFont f;
    f.SetName(font.family());
    // pixelSize() is -1 for a font set in points, whose size is then converted.
    if (font.pixelSize() > 0)
        f.SetHeight(-font.pixelSize());
    else
        f.SetHeight(-int(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    f.SetStyle((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
               (font.strikeOut() ? fsStrikeOut : 0));
    f.SetColor(color);
    return f;
}

QSize LabelTextSize(const TFont& font, const QString& caption)
{
    const QFontMetrics fm(font.ToQFont());
    // An empty caption still takes a line's height.
    if (caption.isEmpty())
        return QSize(0, fm.height());
    return QSize(fm.size(Qt::TextShowMnemonic | Qt::TextSingleLine, caption).width(), fm.height());
}
