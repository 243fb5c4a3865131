// SPDX-License-Identifier: MIT
#include "platform/Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The values a classic desktop gives, used when no GUI application exists
// (command-line tools) and for entries the application palette lacks.
TColor defaultSystemColor(int index)
{
    switch (index) {
    case 5: return clWhite;                    // window
    case 8: return clBlack;                    // window text
    case 15: return RGBColor(240, 240, 240);   // button face
    case 16: return RGBColor(160, 160, 160);   // button shadow
    case 17: return RGBColor(109, 109, 109);   // grey text
    case 18: return clBlack;                   // button text
    case 20: return clWhite;                   // button highlight
    case 21: return RGBColor(105, 105, 105);   // 3-D dark shadow
    case 22: return RGBColor(227, 227, 227);   // 3-D light
    case 23: return clBlack;                   // info text
    case 24: return RGBColor(255, 255, 225);   // info background
    case 26: return RGBColor(0, 102, 204);     // hot light
    default: return RGBColor(192, 192, 192);
    }
}

} // namespace

TColor ColorToRGB(TColor c)
{
    if (!IsSystemColor(c))
        return c & 0x00FFFFFF;
    const int index = c & 0xFF;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return defaultSystemColor(index);
    const QPalette pal = QGuiApplication::palette();
    auto from = [](const QColor& q) { return RGBColor(q.red(), q.green(), q.blue()); };
    switch (index) {
    case 5: return from(pal.color(QPalette::Base));
    case 8: return from(pal.color(QPalette::Text));
    case 15: return from(pal.color(QPalette::Button));
    case 16: return from(pal.color(QPalette::Mid));
    case 17: return from(pal.color(QPalette::Disabled, QPalette::Text));
    case 18: return from(pal.color(QPalette::ButtonText));
    case 20: return from(pal.color(QPalette::Light));
    case 21: return from(pal.color(QPalette::Shadow));
    case 22: return from(pal.color(QPalette::Midlight));
    case 23: return from(pal.color(QPalette::ToolTipText));
    case 24: return from(pal.color(QPalette::ToolTipBase));
    case 26: return from(pal.color(QPalette::Highlight));
    default: return defaultSystemColor(index);
    }
}
