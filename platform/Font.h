// SPDX-License-Identifier: MIT
// TFont: a font as the window design describes it. Height is the character
// height in pixels when negative (the usual case), Size is in points at 96
// dots per inch. Text drawn into pictures is anti-aliased in grey only.
#pragma once

#include <cstdint>

#include <QFont>
#include <QSize>
#include <QString>

#include "platform/Colors.h"

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TFont {
public:
    QString Name() const { return name_; }
    // An empty name is ignored; names are cut to 31 characters.
    void SetName(const QString& name);
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    uint8_t Charset() const { return charset_; }
    void SetCharset(uint8_t charset) { charset_ = charset; }
    uint8_t Style() const { return style_; }
    void SetStyle(uint8_t style) { style_ = style & 0x0F; }

    QFont ToQFont() const;
    static TFont FromQFont(const QFont& font, TColor color);

    bool operator==(const TFont&) const = default;

private:
    QString name_ = QStringLiteral("Arial");
    int height_ = -27;
    TColor color_ = clBlack;
    uint8_t charset_ = 0;
    uint8_t style_ = 0;
};

// Lets the design's font names ("Arial", "MS Sans Serif") be drawn by their
// metric-compatible free twins (Liberation Sans), in the window and in
// mervane-convert alike. Done by the first font made; asking again does nothing.
void InstallFontSubstitutes();

// The size a label takes for a caption in a font ("&" marks accelerators).
QSize LabelTextSize(const TFont& font, const QString& caption);
