// SPDX-License-Identifier: MIT
// What the parts of the drawing context (GdiState.cpp and the Gdi*.cpp
// files beside it) share: their limits and small helpers. Private to
// those files.
#pragma once

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QStringDecoder>

#include "platform/codecs/metafile/GdiState.h"

namespace gdi::internal {


// Pixel coordinates are kept within this range, so that a hostile extent
// cannot overflow the rasteriser or make it flatten enormous curves.
inline constexpr double kCoordLimit = 1 << 22;
// Points, records and characters one play may handle.
inline constexpr int64_t kElementBudget = 50'000'000;
inline constexpr int kMaxSaveDepth = 1024;
inline constexpr std::size_t kMaxObjects = 65536;

inline double clampCoord(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

inline QPainter::CompositionMode rop2Mode(int rop2)
{
    switch (rop2) {
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3: return QPainter::RasterOp_NotSourceAndDestination;
    case 4: return QPainter::RasterOp_NotSource;
    case 5: return QPainter::RasterOp_SourceAndNotDestination;
    case 6: return QPainter::RasterOp_NotDestination;
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9: return QPainter::RasterOp_SourceAndDestination;
    case 10: return QPainter::RasterOp_NotSourceXorDestination;
    case 12: return QPainter::RasterOp_NotSourceOrDestination;
    case 14: return QPainter::RasterOp_SourceOrNotDestination;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// The ternary raster operation r on 32-bit values: bit i of r is the result
// for pattern bit (i >> 2), source bit (i >> 1) & 1 and destination bit i & 1.
inline uint32_t rop3(uint8_t r, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (r & (1 << i))
            out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return out;
}

// Raster operations that one of the painter's modes does exactly.
inline std::optional<QPainter::CompositionMode> sourceRop(uint8_t r)
{
    switch (r) {
    case 0xCC: return QPainter::CompositionMode_SourceOver;
    case 0x33: return QPainter::RasterOp_NotSource;
    case 0xEE: return QPainter::RasterOp_SourceOrDestination;
    case 0x88: return QPainter::RasterOp_SourceAndDestination;
    case 0x66: return QPainter::RasterOp_SourceXorDestination;
    case 0x44: return QPainter::RasterOp_SourceAndNotDestination;
    case 0x11: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0xBB: return QPainter::RasterOp_NotSourceOrDestination;
    case 0x99: return QPainter::RasterOp_NotSourceXorDestination;
    case 0x22: return QPainter::RasterOp_NotSourceAndDestination;
    case 0xDD: return QPainter::RasterOp_SourceOrNotDestination;
    case 0x77: return QPainter::RasterOp_NotSourceOrNotDestination;
    default: return std::nullopt;
    }
}

// The same for operations of pattern and destination, the pattern taking
// the place of the source.
inline std::optional<QPainter::CompositionMode> patternRop(uint8_t r)
{
    switch (r) {
    case 0xF0: return QPainter::CompositionMode_SourceOver;
    case 0x0F: return QPainter::RasterOp_NotSource;
    case 0xFA: return QPainter::RasterOp_SourceOrDestination;
    case 0xA0: return QPainter::RasterOp_SourceAndDestination;
    case 0x5A: return QPainter::RasterOp_SourceXorDestination;
    case 0x50: return QPainter::RasterOp_SourceAndNotDestination;
    case 0x05: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0xAF: return QPainter::RasterOp_NotSourceOrDestination;
    case 0xA5: return QPainter::RasterOp_NotSourceXorDestination;
    case 0x0A: return QPainter::RasterOp_NotSourceAndDestination;
    case 0xF5: return QPainter::RasterOp_SourceOrNotDestination;
    case 0x5F: return QPainter::RasterOp_NotSourceOrNotDestination;
    default: return std::nullopt;
    }
}

inline const Colors& defaultPalette()
{
    static const Colors p = std::make_shared<const std::vector<QRgb>>(std::vector<QRgb>{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
        qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(192, 220, 192), qRgb(166, 202, 240),
        qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),
        qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)});
    return p;
}

inline Brush solidBrush(int style, QColor color)
{
    Brush b;
    b.style = style;
    b.color = color;
    return b;
}

inline Pen stockPen(int style, QColor color)
{
    Pen p;
    p.style = style;
    p.color = color;
    return p;
}

inline Font systemFont()
{
    Font f;
    f.face = QStringLiteral("Arial");
    f.height = 16;
    f.weight = 700;
    return f;
}

// Unions many regions pairwise, so n rectangles cost n log n, not n squared.
inline QRegion uniteAll(std::vector<QRegion> parts)
{
    if (parts.empty())
        return QRegion();
    while (parts.size() > 1) {
        std::vector<QRegion> next;
        next.reserve(parts.size() / 2 + 1);
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
            next.push_back(parts[i].united(parts[i + 1]));
        if (parts.size() % 2)
            next.push_back(parts.back());
        parts.swap(next);
    }
    return parts.front();
}

inline QPolygon clampedPolygon(const QPolygonF& poly)
{
    QPolygon out;
    out.reserve(poly.size());
    for (const QPointF& p : poly)
        out << QPoint(int(std::lround(clampCoord(p.x()))), int(std::lround(clampCoord(p.y()))));
    return out;
}

inline QRect roundedRect(QPointF a, QPointF b)
{
    const int x0 = int(std::lround(clampCoord(std::min(a.x(), b.x()))));
    const int x1 = int(std::lround(clampCoord(std::max(a.x(), b.x()))));
    const int y0 = int(std::lround(clampCoord(std::min(a.y(), b.y()))));
    const int y1 = int(std::lround(clampCoord(std::max(a.y(), b.y()))));
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

inline constexpr ushort kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline const char* codepageFor(int charset)
{
    switch (charset) {
    case 128: return "Shift_JIS";
    case 129: return "EUC-KR";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 163: return "windows-1258";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    default: return nullptr;
    }
}

inline bool isSymbolFace(const QString& face) { return face.startsWith(QLatin1String("Symbol"), Qt::CaseInsensitive); }

// A world transform or blit mapping with finite, moderate terms that can be inverted.
inline bool usableTransform(const QTransform& t)
{
    const double v[6] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (double x : v)
        if (!std::isfinite(x) || std::abs(x) > 1e9)
            return false;
    return std::abs(t.determinant()) > 1e-12;
}

} // namespace gdi::internal
