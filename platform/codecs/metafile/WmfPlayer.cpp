// SPDX-License-Identifier: MIT
#include "platform/codecs/metafile/WmfPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCoreApplication>

#include "platform/SizeLimit.h"
#include "platform/Types.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/metafile/GdiState.h"
#include "platform/codecs/metafile/MetafileDib.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// Bounds the memory that the record list of one file can take.
constexpr std::size_t kMaxRecords = 20'000'000;

// A record's parameters; reading past them throws, and the record is skipped.
struct BadRecord {};

// A view of one record's parameters, without its 6-byte header. It does not own the bytes, so they
// must outlive it. n counts the parameter bytes, while size includes the header and serves to tell
// the forms of the blit records apart.
struct Params {
    const uint8_t* p;
    std::size_t n;
    std::size_t size;  // record size in bytes, header included
    // Takes an index in 16-bit words, not bytes: with n = 8 the last valid word is 3.
    uint16_t u(std::size_t word) const
    {
        if (2 * word + 2 > n)
            throw BadRecord();
        return ReadU16LE(p + 2 * word);
    }
    int16_t s(std::size_t word) const { return int16_t(u(word)); }
    // The low word comes first. Both words are checked, so a value cut in half throws.
    uint32_t u32(std::size_t word) const { return uint32_t(u(word)) | (uint32_t(u(word + 1)) << 16); }
    // Here the offset is in bytes, unlike in u and s. An offset equal to n gives an empty span and
    // does not throw.
    gdi::Bytes bytes(std::size_t from) const
    {
        if (from > n)
            throw BadRecord();
        return gdi::Bytes(p + from, n - from);
    }
};

// In the blit records the high byte is the number of parameter words of the form without a bitmap:
// META_DIBBITBLT, 0x0940, has 9. play relies on this to recognise that form.
enum Function : uint16_t {
    META_EOF = 0x0000, META_SAVEDC = 0x001E, META_REALIZEPALETTE = 0x0035, META_SETPALENTRIES = 0x0037,
    META_CREATEPALETTE = 0x00F7, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103, META_SETROP2 = 0x0104,
    META_SETRELABS = 0x0105, META_SETPOLYFILLMODE = 0x0106, META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108, META_RESTOREDC = 0x0127, META_INVERTREGION = 0x012A, META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C, META_SELECTOBJECT = 0x012D, META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142, META_DELETEOBJECT = 0x01F0, META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209, META_SETTEXTJUSTIFICATION = 0x020A,
    META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E, META_OFFSETWINDOWORG = 0x020F, META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213, META_MOVETO = 0x0214, META_OFFSETCLIPRGN = 0x0220, META_FILLREGION = 0x0228,
    META_SELECTPALETTE = 0x0234, META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324, META_POLYLINE = 0x0325, META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412, META_EXCLUDECLIPRECT = 0x0415, META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418, META_RECTANGLE = 0x041B, META_SETPIXEL = 0x041F, META_FRAMEREGION = 0x0429,
    META_TEXTOUT = 0x0521, META_POLYPOLYGON = 0x0538, META_ROUNDRECT = 0x061C, META_PATBLT = 0x061D,
    META_CREATEREGION = 0x06FF, META_ARC = 0x0817, META_PIE = 0x081A, META_CHORD = 0x0830, META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940, META_EXTTEXTOUT = 0x0A32, META_STRETCHBLT = 0x0B23, META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33, META_STRETCHDIB = 0x0F43,
};

QRectF box(const Params& a, std::size_t first)
{
    // bottom, right, top, left
    return QRectF(QPointF(a.s(first + 3), a.s(first + 2)), QPointF(a.s(first + 1), a.s(first)));
}

QPolygonF points(const Params& a, std::size_t firstWord, std::size_t count)
{
    // The count comes from the file, so it is held against the record before space is reserved.
    // Points are stored x first, unlike the single coordinates of most records.
    if (firstWord + 2 * count > a.n / 2)
        throw BadRecord();
    QPolygonF poly;
    poly.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        poly << QPointF(a.s(firstWord + 2 * i), a.s(firstWord + 2 * i + 1));
    return poly;
}

// A region object: rectangles of its scans, right and bottom outside.
gdi::Region readRegion(const Params& a)
{
    // Word 5 is the number of scans, words 7 to 10 the bounding box, and the scans start at word
    // 11. Without scans the box itself is the region. QRect includes its last row and column,
    // hence the -1; empty rectangles are left out.
    gdi::Region region;
    const int scanCount = a.u(5);
    if (scanCount == 0) {
        const QRect r(QPoint(a.s(7), a.s(8)), QPoint(a.s(9) - 1, a.s(10) - 1));
        if (r.isValid())
            region.rects.push_back(r);
        return region;
    }
    std::size_t w = 11;
    // A scan is a count, top, bottom, then count x values in pairs of left and right, then the
    // count again. A scan with count 2 thus takes 3 + 2 + 1 = 6 words.
    for (int s = 0; s < scanCount; ++s) {
        const int count = a.u(w);
        const int top = a.s(w + 1);
        const int bottom = a.s(w + 2);
        w += 3;
        for (int k = 0; k + 1 < count; k += 2) {
            const QRect r(QPoint(a.s(w), top), QPoint(a.s(w + 1) - 1, bottom - 1));
            if (r.isValid())
                region.rects.push_back(r);
            w += 2;
        }
        w += 1 + (count & 1); // trailing count
    }
    return region;
}

// The first five words are height, width, escapement, orientation and weight; word 3, the
// orientation, is not used. Single bytes follow from offset 10.
gdi::Font readFont(const Params& a)
{
    gdi::Font f;
    f.height = a.s(0);
    f.width = a.s(1);
    f.escapement = a.s(2);
    f.weight = a.s(4);
    const gdi::Bytes b = a.bytes(10);
    if (b.size() < 8)
        throw BadRecord();
    f.italic = b[0] != 0;
    f.underline = b[1] != 0;
    f.strikeOut = b[2] != 0;
    f.charset = b[3];
    f.pitchAndFamily = b[7];
    // The name ends at a zero byte, after 32 bytes or with the record, whichever comes first, so
    // it need not be terminated.
    for (std::size_t i = 8; i < b.size() && i < 8 + 32 && b[i]; ++i)
        f.face.append(QChar(b[i]));
    f.face = f.face.trimmed();
    return f;
}

// Carries out one record at a time on the drawing context. State between records lives in the
// context, apart from the constant shift, so records must be played in file order. A record too
// short for its parameters throws BadRecord, which WmfDocument::Play catches.
class Player {
public:
    // shift: added to every window origin the file sets.
    Player(gdi::Context& ctx, QPointF shift) : ctx_(ctx), shift_(shift) {}
    void play(const Params& a, uint16_t function);

private:
    // Gives null both for an index without an object and for an object of another kind, so callers
    // need one test.
    const gdi::Region* region(uint32_t index) const
    {
        const gdi::Object* o = ctx_.ObjectAt(index);
        return o ? std::get_if<gdi::Region>(o) : nullptr;
    }
    void text(QPointF ref, const uint8_t* chars, std::size_t count, const std::vector<double>& dx, int options,
              const QRectF* rect)
    {
        // The false for followWorld keeps the baseline from turning with the transform; only the
        // font's escapement slants the text.
        ctx_.TextOut(ref, ctx_.DecodeAnsi(chars, count), dx, options, rect, false);
    }
    void dibBlit(const Params& a, gdi::Bytes dib, uint32_t usage, QRectF src, QPointF dest, QSizeF size,
                 uint32_t rop, bool fromBottom);
    gdi::Context& ctx_;
    QPointF shift_;
};

// Draws a packed bitmap. With fromBottom, src.top() counts up from the bottom row and is turned
// into a distance from the top: in a bitmap 100 rows high, a source 30 high at 10 starts at 100 -
// 10 - 30 = 60. Bitmaps stored top-down need no such change.
void Player::dibBlit(const Params&, gdi::Bytes dib, uint32_t usage, QRectF src, QPointF dest, QSizeF size,
                     uint32_t rop, bool fromBottom)
{
    gdi::BlitSource source;
    const gdi::DibImage decoded = gdi::DecodePackedDib(dib, usage, ctx_.PaletteColors());
    source.image = decoded.image;
    if (source.image.isNull()) {
        // A bitmap that cannot be decoded still reaches Blit with its raster operation, just
        // without a source.
        ctx_.Blit(nullptr, src, dest, size, rop);
        return;
    }
    // The DIB calls measure the source from the bottom row of a bottom-up bitmap.
    if (fromBottom && decoded.bottomUp)
        src.moveTop(source.image.height() - src.top() - src.height());
    ctx_.Blit(&source, src, dest, size, rop);
}

// Parameters stand in the reverse order of the GDI call's arguments, so y usually comes before x
// and word 0 often holds the last argument. They are read before the context is called, which
// keeps a record that is too short from being half applied.
void Player::play(const Params& a, uint16_t function)
{
    gdi::DcState& dc = ctx_.dc;
    switch (function) {
    case META_SAVEDC: ctx_.SaveDC(); break;
    case META_RESTOREDC: ctx_.RestoreDC(a.s(0)); break;
    case META_SETBKMODE: dc.bkMode = a.u(0); break;
    case META_SETMAPMODE: ctx_.SetMapMode(a.u(0)); break;
    // The binary raster operations are numbered 1 to 16; other values are moved to the nearest of
    // these.
    case META_SETROP2: dc.rop2 = std::clamp<int>(a.u(0), 1, 16); break;
    case META_SETPOLYFILLMODE: dc.polyFillMode = a.u(0); break;
    case META_SETSTRETCHBLTMODE: dc.stretchMode = a.u(0); break;
    case META_SETTEXTCHAREXTRA: dc.textCharExtra = a.s(0); break;
    case META_SETTEXTALIGN: dc.textAlign = a.u(0); break;
    case META_SETBKCOLOR: dc.bkColor = ctx_.Color(a.u32(0)); break;
    case META_SETTEXTCOLOR: dc.textColor = ctx_.Color(a.u32(0)); break;
    // The shift is non-zero only for files whose size came from the box of their drawing. It has
    // to be added to each origin the file sets, or the drawing would move out of that box.
    case META_SETWINDOWORG: ctx_.SetWindowOrg(QPointF(a.s(1), a.s(0)) + shift_); break;
    case META_SETWINDOWEXT: ctx_.SetWindowExt(QPointF(a.s(1), a.s(0))); break;
    // No shift is added here: dc.windowOrg contains it already, and adding it again would move the
    // picture twice.
    case META_OFFSETWINDOWORG: ctx_.SetWindowOrg(dc.windowOrg + QPointF(a.s(1), a.s(0))); break;
    case META_SCALEWINDOWEXT: ctx_.ScaleWindowExt(a.s(3), a.s(2), a.s(1), a.s(0)); break;
    case META_SETVIEWPORTORG: ctx_.SetViewportOrg(QPointF(a.s(1), a.s(0))); break;
    case META_SETVIEWPORTEXT: ctx_.SetViewportExt(QPointF(a.s(1), a.s(0))); break;
    case META_EXCLUDECLIPRECT: ctx_.ExcludeClipRect(box(a, 0)); break;
    case META_INTERSECTCLIPRECT: ctx_.IntersectClipRect(box(a, 0)); break;
    case META_OFFSETCLIPRGN: ctx_.OffsetClip(QPointF(a.s(1), a.s(0))); break;
    // An index that does not name a region takes the clip away. The region is converted by the
    // mapping in force now, not by the one at its creation.
    case META_SELECTCLIPREGION:
        if (const gdi::Region* r = region(a.u(0)))
            ctx_.CombineClip(ctx_.LogicalRegion(*r), gdi::RGN_COPY);
        else
            ctx_.ResetClip();
        break;
    case META_SELECTOBJECT: ctx_.SelectObject(a.u(0)); break;
    case META_DELETEOBJECT: ctx_.DeleteObject(a.u(0)); break;
    case META_SELECTPALETTE: ctx_.SelectPalette(a.u(0)); break;
    case META_CREATEPALETTE: {
        std::vector<QRgb> entries;
        // Word 0 is passed over, word 1 is the count. Entries take 4 bytes from offset 4, of which
        // the first three are red, green and blue. If the record ends early, the whole entries
        // before that are kept.
        const int count = a.u(1);
        const gdi::Bytes b = a.bytes(4);
        for (int i = 0; i < count && std::size_t(4 * i + 3) < b.size(); ++i)
            entries.push_back(qRgb(b[4 * i], b[4 * i + 1], b[4 * i + 2]));
        ctx_.AddObject(gdi::Palette{std::make_shared<const std::vector<QRgb>>(std::move(entries))});
        break;
    }
    case META_CREATEPENINDIRECT: {
        gdi::Pen pen;
        pen.style = a.u(0);
        // The width is a point of which only x, word 1, counts. Word 2 is its y, so the colour
        // starts at word 3.
        pen.width = std::abs(double(a.s(1)));
        pen.color = ctx_.Color(a.u32(3));
        ctx_.AddObject(pen);
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        gdi::Brush brush;
        brush.style = a.u(0);
        brush.color = ctx_.Color(a.u32(1));
        brush.hatch = a.u(3);
        // Styles other than null and hatched are drawn as solid in the brush's colour, as this
        // record has no room for a pattern.
        if (brush.style != gdi::BS_NULL && brush.style != gdi::BS_HATCHED)
            brush.style = gdi::BS_SOLID;
        ctx_.AddObject(brush);
        break;
    }
    case META_CREATEFONTINDIRECT: ctx_.AddObject(readFont(a)); break;
    case META_CREATEREGION: ctx_.AddObject(readRegion(a)); break;
    case META_DIBCREATEPATTERNBRUSH: {
        gdi::Brush brush;
        brush.style = gdi::BS_DIBPATTERN;
        // Word 1 says what the colour table holds, but for the style BS_PATTERN it is ignored and
        // the table is read as plain colours.
        const uint32_t usage = a.u(0) == gdi::BS_PATTERN ? uint32_t(gdi::DIB_RGB_COLORS) : a.u(1);
        brush.pattern = gdi::DecodePackedDib(a.bytes(4), usage, ctx_.PaletteColors()).image;
        // An undecodable pattern still adds a brush. Records name objects by their index, and
        // later objects would land in other slots if this one were left out.
        if (brush.pattern.isNull())
            brush.style = gdi::BS_SOLID;
        ctx_.AddObject(brush);
        break;
    }
    case META_CREATEPATTERNBRUSH: {
        // A device bitmap header, a reserved block, then the bits.
        const gdi::Bytes b = a.bytes(0);
        if (b.size() < 28)
            throw BadRecord();
        // DecodeBitmap16 expects the rows straight after the 10 header bytes, so header and bits
        // are joined in a new buffer.
        std::vector<uint8_t> bitmap(b.begin(), b.begin() + 10);
        bitmap.insert(bitmap.end(), b.begin() + 28, b.end());
        gdi::Brush brush;
        brush.style = gdi::BS_PATTERN;
        brush.pattern = gdi::DecodeBitmap16(gdi::Bytes(bitmap.data(), bitmap.size()));
        // One-bit patterns are marked because their two colours are not part of the bitmap. A null
        // image has no valid format, so this stays false for it.
        brush.monoPattern = brush.pattern.format() == QImage::Format_Mono;
        if (brush.pattern.isNull())
            brush.style = gdi::BS_SOLID;
        ctx_.AddObject(brush);
        break;
    }
    case META_MOVETO: ctx_.MoveTo(QPointF(a.s(1), a.s(0))); break;
    case META_LINETO: ctx_.LineTo(QPointF(a.s(1), a.s(0))); break;
    case META_POLYGON: ctx_.Polygon(points(a, 1, a.u(0))); break;
    case META_POLYLINE: ctx_.Polyline(points(a, 1, a.u(0))); break;
    case META_POLYPOLYGON: {
        const std::size_t n = a.u(0);
        std::vector<QPolygonF> polys;
        // Word 0 is the number of polygons and their point counts follow, so the points begin at
        // word 1 + n. With counts 3 and 4, the polygons start at words 3 and 9.
        std::size_t w = 1 + n;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t count = a.u(1 + i);
            polys.push_back(points(a, w, count));
            w += 2 * count;
        }
        ctx_.PolyPolygon(polys);
        break;
    }
    case META_RECTANGLE: ctx_.Rectangle(box(a, 0)); break;
    case META_ELLIPSE: ctx_.Ellipse(box(a, 0)); break;
    // The two corner sizes come first, which moves the box to word 2.
    case META_ROUNDRECT: ctx_.RoundRect(box(a, 2), QSizeF(a.s(1), a.s(0))); break;
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        const auto kind = function == META_ARC   ? gdi::Context::ArcKind::Arc
                          : function == META_PIE ? gdi::Context::ArcKind::Pie
                                                 : gdi::Context::ArcKind::Chord;
        // Words 0 to 3 hold the end and start points of the arc, each y first; the start point is
        // passed first.
        ctx_.Arc(kind, box(a, 4), QPointF(a.s(3), a.s(2)), QPointF(a.s(1), a.s(0)));
        break;
    }
    case META_SETPIXEL: ctx_.SetPixel(QPointF(a.s(3), a.s(2)), ctx_.Color(a.u32(0))); break;
    case META_FILLREGION:
        // Draws only if both indices name objects of the right kind, region first and brush
        // second; otherwise the record has no effect.
        if (const gdi::Region* r = region(a.u(0)))
            if (const gdi::Object* o = ctx_.ObjectAt(a.u(1)))
                if (auto* b = std::get_if<gdi::Brush>(o))
                    ctx_.FillRegion(ctx_.LogicalRegion(*r), *b);
        break;
    case META_FRAMEREGION:
        if (const gdi::Region* r = region(a.u(0)))
            if (const gdi::Object* o = ctx_.ObjectAt(a.u(1)))
                if (auto* b = std::get_if<gdi::Brush>(o))
                    ctx_.FrameRegion(ctx_.LogicalRegion(*r), *b, QSizeF(a.s(3), a.s(2)));
        break;
    case META_PAINTREGION:
        if (const gdi::Region* r = region(a.u(0)))
            ctx_.FillRegion(ctx_.LogicalRegion(*r), dc.brush);
        break;
    case META_INVERTREGION:
        if (const gdi::Region* r = region(a.u(0)))
            ctx_.InvertRegion(ctx_.LogicalRegion(*r));
        break;
    case META_TEXTOUT: {
        const std::size_t len = a.u(0);
        // The text starts at byte 2 and is padded to whole words, and the position follows it.
        // Five characters take 3 words, so y is word 4 and x is word 5.
        const std::size_t after = 1 + (len + 1) / 2;
        const gdi::Bytes s = a.bytes(2);
        if (s.size() < len)
            throw BadRecord();
        text(QPointF(a.s(after + 1), a.s(after)), s.data(), len, {}, 0, nullptr);
        break;
    }
    case META_EXTTEXTOUT: {
        const QPointF ref(a.s(1), a.s(0));
        const std::size_t len = a.u(2);
        const int options = a.u(3);
        std::size_t at = 8;
        QRectF rect;
        // The rectangle is in the record only if one of these options is set. Its 8 bytes then
        // move the text from byte 8 to byte 16.
        const bool hasRect = options & (gdi::ETO_OPAQUE | gdi::ETO_CLIPPED);
        if (hasRect) {
            rect = QRectF(QPointF(a.s(4), a.s(5)), QPointF(a.s(6), a.s(7)));
            at = 16;
        }
        const gdi::Bytes s = a.bytes(at);
        if (s.size() < len)
            throw BadRecord();
        std::vector<double> dx;
        // The advances follow the text, padded to an even length: five characters from byte 8 put
        // them at 8 + 6 = 14. They are optional and used only if there is one for each byte of
        // text; with dx empty, TextOut takes the widths from the font.
        const std::size_t dxAt = at + ((len + 1) & ~std::size_t(1));
        if (len && dxAt + 2 * len <= a.n) {
            dx.reserve(len);
            for (std::size_t i = 0; i < len; ++i)
                dx.push_back(a.s(dxAt / 2 + i));
        }
        text(ref, s.data(), len, dx, options, hasRect ? &rect : nullptr);
        break;
    }
    case META_PATBLT:
        ctx_.Blit(nullptr, QRectF(), QPointF(a.s(5), a.s(4)), QSizeF(a.s(3), a.s(2)), a.u32(0));
        break;
    case META_BITBLT:
    case META_STRETCHBLT: {
        const bool stretch = function == META_STRETCHBLT;
        // The form without a bitmap is known by its length alone: META_BITBLT, 0x0922, is then (9
        // + 3) * 2 = 24 bytes long, header included.
        const bool noBitmap = a.size == std::size_t((function >> 8) + 3) * 2;
        const uint32_t rop = a.u32(0);
        std::size_t w = 2;
        QSizeF srcSize;
        if (stretch) {
            srcSize = QSizeF(a.s(w + 1), a.s(w));
            w += 2;
        }
        const QPointF srcPos(a.s(w + 1), a.s(w));
        // Without a bitmap an unused word stands between the source position and the destination
        // size. Omitting this step would shift the four values after it by one word.
        w += 2 + (noBitmap ? 1 : 0);
        const QSizeF size(a.s(w + 1), a.s(w));
        const QPointF dest(a.s(w + 3), a.s(w + 2));
        w += 4;
        // An unscaled copy has no source size of its own. It takes the destination's without the
        // sign, since a negative size there only mirrors the result.
        if (!stretch)
            srcSize = QSizeF(std::abs(size.width()), std::abs(size.height()));
        gdi::BlitSource source;
        if (!noBitmap) {
            source.image = gdi::DecodeBitmap16(a.bytes(2 * w));
            // Marks one-bit bitmaps, whose colours are not in the file, so that they can be told
            // from coloured ones.
            source.monochromeDdb = source.image.format() == QImage::Format_Mono;
        }
        ctx_.Blit(source.image.isNull() ? nullptr : &source, QRectF(srcPos, srcSize), dest, size, rop);
        break;
    }
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT: {
        const bool stretch = function == META_DIBSTRETCHBLT;
        // The layout is that of the device bitmap records above: META_DIBSTRETCHBLT, 0x0B41,
        // without a bitmap is (11 + 3) * 2 = 28 bytes long.
        const bool noBitmap = a.size == std::size_t((function >> 8) + 3) * 2;
        const uint32_t rop = a.u32(0);
        std::size_t w = 2;
        QSizeF srcSize;
        if (stretch) {
            srcSize = QSizeF(a.s(w + 1), a.s(w));
            w += 2;
        }
        const QPointF srcPos(a.s(w + 1), a.s(w));
        w += 2 + (noBitmap ? 1 : 0);
        const QSizeF size(a.s(w + 1), a.s(w));
        const QPointF dest(a.s(w + 3), a.s(w + 2));
        w += 4;
        if (!stretch)
            srcSize = QSizeF(std::abs(size.width()), std::abs(size.height()));
        if (noBitmap)
            ctx_.Blit(nullptr, QRectF(), dest, size, rop);
        else
            dibBlit(a, a.bytes(2 * w), gdi::DIB_RGB_COLORS, QRectF(srcPos, srcSize), dest, size, rop, false);
        break;
    }
    case META_STRETCHDIB:
        // The bitmap starts after 11 parameter words, at byte 22. This record has a word for the
        // colour usage, and its source position is measured from the bottom.
        dibBlit(a, a.bytes(22), a.u(2), QRectF(QPointF(a.s(6), a.s(5)), QSizeF(a.s(4), a.s(3))),
                QPointF(a.s(10), a.s(9)), QSizeF(a.s(8), a.s(7)), a.u32(0), true);
        break;
    case META_SETDIBTODEV: {
        // The record holds scan lines startScan .. startScan + scans - 1.
        const QSizeF size(a.s(6), a.s(5));
        const int scans = a.u(1), startScan = a.u(2);
        const gdi::Bytes packed = a.bytes(18);
        std::size_t bitsAt = 0;
        // A scan count of 0 has to stop here, because DecodeDib takes 0 rows to mean the whole
        // bitmap.
        if (scans == 0 || !gdi::PackedDibLayout(packed, a.u(0), bitsAt))
            break;
        const gdi::DibImage d = gdi::DecodeDib(packed.first(bitsAt), packed.subspan(bitsAt), a.u(0), ctx_.PaletteColors(), scans);
        if (d.image.isNull())
            break;
        const double fullH = d.fullHeight;
        // First the source's top row is found in the whole bitmap, then the rows above the decoded
        // band are taken off. With 100 rows in all, a source 30 high at 10 from the bottom has its
        // top at 60. If the record holds 50 scans from scan 0, the band begins at row 100 - 0 - 50
        // = 50, so the source starts at row 10 of the band.
        double top = d.bottomUp ? fullH - a.s(3) - size.height() : a.s(3);
        top -= d.bottomUp ? fullH - startScan - d.image.height() : startScan;
        gdi::BlitSource source;
        source.image = d.image;
        ctx_.Blit(&source, QRectF(QPointF(a.s(4), top), size), QPointF(a.s(8), a.s(7)), size, gdi::SRCCOPY);
        break;
    }
    default: break; // escapes, palette animation, flood fills, layout: nothing to draw
    }
}

// The box around what the records draw, for files that give no size, in
// units from the window origin in force when each record is met.
struct Bounds {
    double left = 0, top = 0, right = 0, bottom = 0;
    // Tells an empty box from one at the origin; the other fields count only once this is set.
    bool any = false;
    void add(QPointF p)
    {
        if (!any) {
            left = right = p.x();
            top = bottom = p.y();
            any = true;
            return;
        }
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
};

// Adds the points of one drawing record, less the window origin in force. Records not listed here
// add nothing. It reads parameters as play does, and the word numbers in both must agree. On a
// short record it throws BadRecord, and points added before that stay in the box.
void growBounds(Bounds& bounds, const Params& a, uint16_t function, QPointF origin)
{
    auto add = [&](double x, double y) { bounds.add(QPointF(x, y) - origin); };
    auto addPoints = [&](const QPolygonF& poly) {
        for (const QPointF& p : poly)
            add(p.x(), p.y());
    };
    switch (function) {
    // Two opposite corners are enough, and their order does not matter, as Bounds sorts them out.
    case META_RECTANGLE:
    case META_ELLIPSE:
        add(a.s(3), a.s(2));
        add(a.s(1), a.s(0));
        break;
    case META_ROUNDRECT:
        add(a.s(5), a.s(4));
        add(a.s(3), a.s(2));
        break;
    case META_ARC:
    case META_PIE:
    case META_CHORD:
        add(a.s(7), a.s(6));
        add(a.s(5), a.s(4));
        break;
    case META_MOVETO:
    case META_LINETO: add(a.s(1), a.s(0)); break;
    case META_SETPIXEL: add(a.s(3), a.s(2)); break;
    case META_POLYGON:
    case META_POLYLINE: addPoints(points(a, 1, a.u(0))); break;
    case META_POLYPOLYGON: {
        const std::size_t n = a.u(0);
        std::size_t w = 1 + n;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t count = a.u(1 + i);
            addPoints(points(a, w, count));
            w += 2 * count;
        }
        break;
    }
    case META_TEXTOUT: {
        // Only the reference point of the text counts, since its extent would need the font.
        const std::size_t after = 1 + (std::size_t(a.u(0)) + 1) / 2;
        add(a.s(after + 1), a.s(after));
        break;
    }
    case META_EXTTEXTOUT: add(a.s(1), a.s(0)); break;
    case META_PATBLT:
        add(a.s(5), a.s(4));
        // The far corner is position plus size; a negative size puts it to the left or above.
        add(a.s(5) + a.s(3), a.s(4) + a.s(2));
        break;
    case META_STRETCHDIB:
        add(a.s(10), a.s(9));
        add(a.s(10) + a.s(8), a.s(9) + a.s(7));
        break;
    default: break;
    }
}

} // namespace

// A cheap test that does not read the records. The placeable key is enough by itself; without it,
// the plain header must be of type 1 or 2 and 9 words long. The constructor checks the rest and
// throws.
bool WmfDocument::Recognise(ByteView data)
{
    if (data.size() >= 4 && ReadU32LE(data.data()) == kPlaceableKey)
        return true;
    if (data.size() < 18)
        return false;
    const uint16_t type = ReadU16LE(data.data());
    return (type == 1 || type == 2) && ReadU16LE(data.data() + 2) == 9;
}

// Keeps its own copy of the file, on which the offsets in records_ rest. One pass checks the
// record chain, lists the records and gathers what is needed for the size. The size then comes
// from the placeable header, else from the first window extent, else from the box of the drawing.
WmfDocument::WmfDocument(ByteView data)
    : bytes_(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()))
{
    const auto* d = reinterpret_cast<const uint8_t*>(bytes_.constData());
    const std::size_t total = std::size_t(bytes_.size());
    std::size_t off = 0;
    QRect bbox;
    int unitsPerInch = 0;
    if (total >= 4 && ReadU32LE(d) == kPlaceableKey) {
        if (total < 22)
            throw Exception(QCoreApplication::translate("WmfPlayer", "The Windows metafile is truncated"));
        placeable_ = true;
        // QRect includes its last row and column, so with the -1 width() is right minus left.
        bbox = QRect(QPoint(int16_t(ReadU16LE(d + 6)), int16_t(ReadU16LE(d + 8))),
                     QPoint(int16_t(ReadU16LE(d + 10)) - 1, int16_t(ReadU16LE(d + 12)) - 1));
        unitsPerInch = ReadU16LE(d + 14);
        off = 22;
    }
    if (total < off + 18)
        throw Exception(QCoreApplication::translate("WmfPlayer", "The Windows metafile is truncated"));
    const uint16_t type = ReadU16LE(d + off);
    if ((type != 1 && type != 2) || ReadU16LE(d + off + 2) != 9)
        throw Exception(QCoreApplication::translate("WmfPlayer", "Not a Windows metafile, or its header is damaged"));
    // The header counts the file size in words from its own start, so the placeable header is not
    // part of it.
    const uint64_t declared = uint64_t(ReadU32LE(d + off + 6)) * 2;
    objectCount_ = ReadU16LE(d + off + 10);

    // Walk the records once: each must lie inside the file, and the list
    // ends with the end-of-file record.
    std::size_t pos = off + 18;
    bool sawEnd = false;
    // The window the picture is drawn in: the first extent the records set,
    // with the origin in force with it before anything is drawn.
    QPointF origin, windowOrg, windowExt;
    bool originFixed = false;
    Bounds drawn;
    while (pos + 6 <= total) {
        const uint64_t size = uint64_t(ReadU32LE(d + pos)) * 2;
        const uint16_t function = ReadU16LE(d + pos + 4);
        // A record is at least its 6-byte header; with a size of 0 the walk would stay on the same
        // spot forever.
        if (size < 6)
            throw Exception(QCoreApplication::translate("WmfPlayer", "The Windows metafile is damaged (a record at offset %1 has size %2)")
                                .arg(pos)
                                .arg(size));
        // pos does not exceed total here, so the difference cannot wrap, while pos + size is
        // avoided.
        if (size > total - pos)
            throw Exception(QCoreApplication::translate("WmfPlayer", "The Windows metafile is truncated or damaged (a record runs past the end of the file)"));
        if (function == META_EOF) {
            sawEnd = true;
            break;
        }
        if (records_.size() >= kMaxRecords)
            throw Exception(QCoreApplication::translate("WmfPlayer", "The Windows metafile has too many records"));
        // Stores where the parameters are and how long they are, without the header. Play adds the
        // 6 bytes back to get the full size.
        records_.push_back({uint32_t(pos + 6), uint32_t(size - 6), function});
        const Params a{d + pos + 6, std::size_t(size - 6), std::size_t(size)};
        try {
            switch (function) {
            case META_SETWINDOWORG: origin = QPointF(a.s(1), a.s(0)); break;
            case META_OFFSETWINDOWORG: origin += QPointF(a.s(1), a.s(0)); break;
            case META_SETWINDOWEXT:
                // Only the first extent with both sides non-zero is taken, as later ones may
                // belong to parts of the picture.
                if (windowExt.isNull() && a.s(0) != 0 && a.s(1) != 0)
                    windowExt = QPointF(a.s(1), a.s(0));
                break;
            default:
                // A placeable file carries its own box, so its drawing is not measured.
                if (!placeable_)
                    growBounds(drawn, a, function, origin);
                break;
            }
        } catch (const BadRecord&) {
        }
        // Follows the origin until an extent is known and something has been drawn. An origin set
        // after the extent but before the first drawing therefore still counts, and later changes
        // do not.
        if (!originFixed)
            windowOrg = origin;
        originFixed = !windowExt.isNull() && drawn.any;
        pos += std::size_t(size);
    }
    // A file without an end record is accepted if the last record ends exactly at the end of the
    // data and the header does not claim more bytes than there are.
    if (!sawEnd && (pos != total || declared > total - off))
        throw Exception(QCoreApplication::translate("WmfPlayer", "The Windows metafile is truncated"));

    int64_t width = 0, height = 0;
    if (placeable_ && unitsPerInch > 0 && bbox.width() > 0 && bbox.height() > 0) {
        // Converts to 96 dots per inch: a box 2880 units wide at 1440 units per inch becomes 192
        // pixels.
        width = MulDiv(bbox.width(), 96, unitsPerInch);
        height = MulDiv(bbox.height(), 96, unitsPerInch);
        window_ = QRectF(bbox.left(), bbox.top(), bbox.width(), bbox.height());
    } else if (!windowExt.isNull()) {
        // A negative extent turns its axis over; the window still covers the picture.
        width = MulDiv(int32_t(std::abs(windowExt.x())), 96, 1440);
        // The extent is read as 1440 units to the inch: -2880 gives 192 pixels. window_ keeps the
        // sign, so Play still turns the axis over.
        height = MulDiv(int32_t(std::abs(windowExt.y())), 96, 1440);
        window_ = QRectF(windowOrg, QSizeF(windowExt.x(), windowExt.y()));
    } else if (drawn.any) {
        // One unit to the pixel over the box of the drawing, measured from
        // the file's own origin: that origin is moved to the box's corner.
        width = std::max<int64_t>(1, int64_t(std::ceil(drawn.right - drawn.left)));
        height = std::max<int64_t>(1, int64_t(std::ceil(drawn.bottom - drawn.top)));
        // A rectangle from (100, 100) to (300, 200) under the origin (50, 50) gives a box from
        // (50, 50) to (250, 150), so 200 by 100 pixels. Played with the shift, the origin becomes
        // (100, 100) and the rectangle starts in the picture's corner.
        originShift_ = QPointF(drawn.left, drawn.top);
        window_ = QRectF(originShift_, QSizeF(double(width), double(height)));
    }
    if (width <= 0 || height <= 0)
        throw Exception(QCoreApplication::translate("WmfPlayer", "The Windows metafile does not give the size of its picture"));
    CheckPictureSize(width, height, 24);
    size_ = QSize(int(width), int(height));
}

// Starts from a new context on each call, so a Play leaves nothing behind in the document. window_
// is mapped onto dest, and the file's own window records then act on top of that.
void WmfDocument::Play(QPainter& painter, const QRectF& dest) const
{
    gdi::Context ctx(painter, dest, gdi::Context::Mapping::WindowToDest);
    ctx.SetObjectCount(std::size_t(objectCount_));
    // The mode is set before the extents because GDI honours them only in the modes that can be
    // scaled.
    ctx.SetMapMode(gdi::MM_ANISOTROPIC);
    ctx.SetWindowOrg(window_.topLeft());
    ctx.SetWindowExt(QPointF(window_.width(), window_.height()));
    Player player(ctx, originShift_);
    const auto* d = reinterpret_cast<const uint8_t*>(bytes_.constData());
    for (const Record& r : records_) {
        // Once the context is no longer alive, the records that remain are passed over and the
        // picture stays as far as it got.
        if (!ctx.Alive())
            break;
        ctx.Spend(0);
        try {
            // The offsets were checked against the file by the constructor, so only the contents
            // of a record can still be too short.
            player.play(Params{d + r.offset, r.length, std::size_t(r.length) + 6}, r.function);
        } catch (const BadRecord&) {
            // A record whose contents do not fit is left out.
        }
    }
}
