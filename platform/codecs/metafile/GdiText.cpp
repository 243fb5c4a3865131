// SPDX-License-Identifier: MIT
// The drawing context: text, decoded from its character set and drawn
// with the selected font.
#include "platform/codecs/metafile/GdiInternal.h"

namespace gdi {

using namespace internal;

// ---------------------------------------------------------------- text

QString Context::DecodeAnsi(const uint8_t* bytes, std::size_t count) const
{
    // Symbol faces keep their raw byte values as U+0000 to U+00FF; TextOut turns them into real
    // characters later. Other character sets go through a Qt decoder when codepageFor names one
    // and Qt supports it. If that fails, the bytes are read as Windows-1252.
    QString out;
    const int charset = dc.font.charset;
    if (isSymbolFace(dc.font.face) || charset == SYMBOL_CHARSET) {
        out.reserve(qsizetype(count));
        for (std::size_t i = 0; i < count; ++i)
            out.append(QChar(bytes[i]));
        return out;
    }
    if (const char* name = codepageFor(charset)) {
        QStringDecoder decoder(name);
        if (decoder.isValid()) {
            out = decoder.decode(QByteArrayView(reinterpret_cast<const char*>(bytes), qsizetype(count)));
            // The error state is known once decode has run. A faulty result is dropped whole, so
            // that the fallback below starts from an empty string.
            if (!decoder.hasError())
                return out;
            out.clear();
        }
    }
    out.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        // Windows-1252 differs from Latin-1 only in 0x80 to 0x9F: byte 0x93 takes kCp1252[0x13],
        // while 0xE9 stays U+00E9.
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252[b - 0x80]) : QChar(b));
    }
    return out;
}

// heightPx and widthPx are already device pixels. stretch returns the horizontal factor that
// brings the average character width to widthPx, or 1 when no width is asked for. A height that
// rounds below one pixel gives a default QFont; TextOut gives up when pixelSize() is under 1.
QFont Context::qfont(double heightPx, double widthPx, double& stretch) const
{
    const Font& f = dc.font;
    QFont q(f.face.isEmpty() ? QStringLiteral("Arial") : f.face);
    // The family sits in the high four bits and the pitch below them, so 0x12 and 0x10 both choose
    // Serif.
    switch (f.pitchAndFamily & 0xF0) {
    case 0x10: q.setStyleHint(QFont::Serif); break;
    case 0x20: q.setStyleHint(QFont::SansSerif); break;
    case 0x30: q.setStyleHint(QFont::TypeWriter); break;
    case 0x40: q.setStyleHint(QFont::Cursive); break;
    case 0x50: q.setStyleHint(QFont::Decorative); break;
    default: break;
    }
    q.setWeight(QFont::Weight(std::clamp(f.weight > 0 ? f.weight : 400, 1, 1000)));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    q.setKerning(false);
    double em = heightPx;
    if (f.height > 0) {
        // A positive height is the cell height: ascent plus descent.
        QFont probe = q;
        // Measuring at 100 pixels gives the ratio of cell to em. If ascent plus descent is 125
        // there, a 50 pixel cell needs an em of 50 * 100 / 125 = 40.
        probe.setPixelSize(100);
        const QFontMetricsF pm(probe);
        const double cell = pm.ascent() + pm.descent();
        if (cell > 0)
            em = heightPx * 100 / cell;
    }
    stretch = 1;
    const int px = int(std::lround(std::min(em, 20000.0)));
    if (px < 1)
        return QFont();
    q.setPixelSize(px);
    if (widthPx > 0) {
        const double natural = QFontMetricsF(q).averageCharWidth();
        if (natural > 0)
            stretch = std::clamp(widthPx / natural, 0.05, 20.0);
    }
    return q;
}

// Works in pixels once the scale is known: the frame has its origin at the anchor and its x axis
// along the baseline. dx holds logical advances and may be shorter than the text. Exits after
// resetPainter set clipDirty_, because the clip may have been narrowed by then.
void Context::TextOut(QPointF ref, const QString& textIn, const std::vector<double>& dx, int options,
                      const QRectF* rect, bool followWorld)
{
    if (inPath_ || !Alive())
        return;
    Spend(textIn.size() * 8);
    const QTransform t = Transform();
    resetPainter();

    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        const QRegion box = boxRegion(*rect);
        if (options & ETO_OPAQUE) {
            painter_.setBackgroundMode(Qt::TransparentMode);
            if (spendArea(box.boundingRect())) {
                QPainterPath p;
                p.addRegion(box);
                painter_.fillPath(p, dc.bkColor);
            }
        }
        if (options & ETO_CLIPPED)
            painter_.setClipRegion(box, Qt::IntersectClip);
    }
    // This exit stands after the rectangle work because an opaque rectangle is filled even without
    // text. Glyph indices are not characters, so they cannot be passed on as a string.
    if (textIn.isEmpty() || (options & ETO_GLYPH_INDEX)) {
        clipDirty_ = true;
        return;
    }

    QString text = textIn;
    if (isSymbolFace(dc.font.face))
        for (QChar& ch : text) {
            // The low byte is the symbol code in both ranges: U+00B7 and U+F0B7 give the same
            // character.
            const ushort u = ch.unicode();
            if (u < 0x100 || (u >= 0xF020 && u <= 0xF0FF))
                ch = SymbolToUnicode(uint8_t(u & 0xFF));
        }

    const QPointF o = t.map(QPointF(0, 0));
    const QPointF ux = t.map(QPointF(1, 0)) - o;
    const QPointF uy = t.map(QPointF(0, 1)) - o;
    const double xScale = std::hypot(ux.x(), ux.y());
    const double yScale = std::hypot(uy.x(), uy.y());
    // Written as !(x > 0) so that NaN is turned away along with zero; the scales are divisors
    // further down.
    if (!(xScale > 0) || !(yScale > 0) || !std::isfinite(xScale) || !std::isfinite(yScale)) {
        clipDirty_ = true;
        return;
    }
    const Font& f = dc.font;
    const double heightPx = f.height == 0 ? 16.0 : std::abs(double(f.height)) * yScale;
    // Limits the font size by the destination: 300 by 200 pixels allows 300 * 4 + 64 = 1264.
    const double cap = std::max(dest_.width(), dest_.height()) * 4 + 64;
    double stretch = 1;
    const QFont font = qfont(std::min(heightPx, cap), std::abs(double(f.width)) * xScale, stretch);
    if (font.pixelSize() < 1) {
        clipDirty_ = true;
        return;
    }
    const QFontMetricsF fm(font);

    // Baseline direction: the world turns text only in the advanced mode;
    // a mapping that mirrors keeps text readable.
    double angle = 0;
    if (followWorld && !(std::abs(ux.y()) < 1e-9 * xScale))
        angle = std::atan2(ux.y(), ux.x()) * 180 / M_PI;
    // Escapement counts tenths of a degree anticlockwise, while rotate() turns clockwise with y
    // pointing down, hence the minus: 900 becomes -90 and the text runs upwards.
    angle -= f.escapement / 10.0;

    // Character advances in pixels.
    const qsizetype n = text.size();
    std::vector<double> adv(std::size_t(n), 0.0);
    // Without given advances or extra spacing the string is drawn in one call, which leaves its
    // layout to Qt.
    const bool placed = !dx.empty() || dc.textCharExtra != 0;
    double total = 0;
    if (!dx.empty()) {
        for (qsizetype i = 0; i < n; ++i)
            adv[std::size_t(i)] = i < qsizetype(dx.size()) ? dx[std::size_t(i)] * xScale : 0;
    } else if (placed) {
        const double extra = dc.textCharExtra * xScale;
        for (qsizetype i = 0; i < n; ++i)
            adv[std::size_t(i)] = fm.horizontalAdvance(text.at(i)) * stretch + extra;
    }
    if (placed)
        for (double a : adv)
            total += a;
    else
        total = fm.horizontalAdvance(text) * stretch;
    if (!std::isfinite(total))
        total = 0;

    QPointF refPt = (dc.textAlign & TA_UPDATECP) ? dc.position : ref;
    const QPointF anchor = t.map(refPt);
    double x0 = 0;
    switch (dc.textAlign & TA_HORZ_MASK) {
    case TA_RIGHT: x0 = -total; break;
    case TA_CENTER: x0 = -total / 2; break;
    default: break;
    }
    double baseline = fm.ascent();
    switch (dc.textAlign & TA_VERT_MASK) {
    case TA_BASELINE: baseline = 0; break;
    case TA_BOTTOM: baseline = -fm.descent(); break;
    default: break;
    }
    if (dc.textAlign & TA_UPDATECP) {
        // total is in pixels and the position is logical: 120 pixels at a scale of 2 move it by
        // 60, backwards if x is mirrored. Centred text leaves it alone.
        const double logicalAdvance = total / xScale * (ux.x() < 0 ? -1 : 1);
        if ((dc.textAlign & TA_HORZ_MASK) == TA_RIGHT)
            dc.position.rx() -= logicalAdvance;
        else if ((dc.textAlign & TA_HORZ_MASK) != TA_CENTER)
            dc.position.rx() += logicalAdvance;
    }

    QTransform frame;
    frame.translate(clampCoord(anchor.x()), clampCoord(anchor.y()));
    frame.rotate(angle);
    const QRectF cell(x0, baseline - fm.ascent(), total, fm.ascent() + fm.descent());
    if (!spendArea(frame.mapRect(cell))) {
        clipDirty_ = true;
        return;
    }
    painter_.setTransform(frame * base_);
    if (dc.bkMode == OPAQUE && !(options & ETO_OPAQUE))
        painter_.fillRect(cell, dc.bkColor);
    painter_.setBackgroundMode(Qt::TransparentMode);
    painter_.setFont(font);
    painter_.setPen(dc.textColor);
    const QTransform glyphScale = QTransform::fromScale(stretch, 1);
    if (!placed) {
        // Factors apply from left to right, so the stretch widens the glyphs but not the offset
        // x0, which was computed with it already.
        painter_.setTransform(glyphScale * QTransform::fromTranslate(x0, baseline) * frame * base_);
        painter_.drawText(QPointF(0, 0), text);
    } else {
        double x = x0;
        for (qsizetype i = 0; i < n; ++i) {
            qsizetype len = 1;
            double a = adv[std::size_t(i)];
            // A surrogate pair is one character: both halves are drawn together and their advances
            // added.
            if (text.at(i).isHighSurrogate() && i + 1 < n) {
                len = 2;
                a += adv[std::size_t(i + 1)];
            }
            painter_.setTransform(glyphScale * QTransform::fromTranslate(x, baseline) * frame * base_);
            painter_.drawText(QPointF(0, 0), text.mid(i, len));
            x += a;
            i += len - 1;
        }
    }
    painter_.setTransform(base_);
    clipDirty_ = true; // the clipped-text rectangle must not stay
}

} // namespace gdi
