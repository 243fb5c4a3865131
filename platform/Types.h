// SPDX-License-Identifier: MIT
// Basic value types shared by every layer: colours, points, rectangles,
// the error type, and the integer helpers the picture arithmetic relies on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <QString>

// Every error the program raises carries the exact text the user is shown.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    explicit Exception(const char* message) : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// 0x00BBGGRR; values with high byte 0xFF are system colours (negative).
using TColor = int32_t;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

// Right and Bottom lie just outside the rectangle.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return TRect{l, t, r, b}; }

inline void InflateRect(TRect& r, int32_t dx, int32_t dy)
{
    r.Left -= dx;
    r.Top -= dy;
    r.Right += dx;
    r.Bottom += dy;
}

inline void OffsetRect(TRect& r, int32_t dx, int32_t dy)
{
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

inline bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// a * b / c with a 64-bit intermediate, rounded half away from zero.
// A zero divisor gives -1, as the system routine does.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t p = int64_t(a) * int64_t(b);
    const bool negative = (p < 0) != (c < 0);
    const uint64_t ap = p < 0 ? uint64_t(-p) : uint64_t(p);
    const uint64_t ac = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
    const uint64_t q = (ap + ac / 2) / ac;
    return negative ? -int32_t(q) : int32_t(q);
}
