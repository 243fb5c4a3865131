// SPDX-License-Identifier: MIT
#include "platform/codecs/metafile/EmfPlayer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <QCoreApplication>

#include "platform/SizeLimit.h"
#include "platform/Types.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/metafile/GdiState.h"
#include "platform/codecs/metafile/MetafileDib.h"

namespace {

// Checks an enhanced metafile, indexes its records and replays them on a QPainter. The EmfDocument
// constructor validates the header, walks the chain of records once, noting offset, size and type,
// and works out the picture's frame and size. Play then builds a gdi::Context that maps reference
// device pixels to the target and hands the indexed records to a Player, which reads fields by
// offset through Rec and calls the context. Pens, brushes, clip and transforms live in that
// context, so records must be played from the first and in file order. A broken chain throws from
// the constructor, while a record with bad contents loses only what it had left to do.
constexpr uint32_t kSignature = 0x464D4520; // " EMF"
// Bounds the memory of the index, since a record can be as small as 8 bytes and a large file could
// hold an enormous number of them.
constexpr std::size_t kMaxRecords = 20'000'000;

// Signals that a field or array does not fit in its record. Play catches it around a single
// record, so it never reaches the callers of EmfDocument.
struct BadRecord {};

// One record, header included; reading past its end throws.
struct Rec {
    // Points straight into the metafile's bytes, which must outlive the Rec and whatever view is
    // taken from it.
    const uint8_t* p;
    std::size_t size;
    // The check subtracts instead of adding, so a huge offset or length from the file cannot wrap
    // round and pass. Testing off first keeps size - off from going below zero. With size 20, off
    // 16 and n 4 pass, while off 17 fails because 4 > 3.
    void need(std::size_t off, std::size_t n) const
    {
        if (off > size || n > size - off)
            throw BadRecord();
    }
    uint32_t u32(std::size_t off) const
    {
        need(off, 4);
        return ReadU32LE(p + off);
    }
    int32_t i32(std::size_t off) const { return int32_t(u32(off)); }
    uint16_t u16(std::size_t off) const
    {
        need(off, 2);
        return ReadU16LE(p + off);
    }
    int16_t i16(std::size_t off) const { return int16_t(u16(off)); }
    uint8_t u8(std::size_t off) const
    {
        need(off, 1);
        return p[off];
    }
    // Reinterprets the stored bits, so the result can be NaN or infinite; code that divides by it
    // or inverts it has to test for that.
    float f32(std::size_t off) const { return std::bit_cast<float>(u32(off)); }
    gdi::Bytes bytes(std::size_t off, std::size_t n) const
    {
        need(off, n);
        return gdi::Bytes(p + off, n);
    }
    QPointF point(std::size_t off) const { return QPointF(i32(off), i32(off + 4)); }
    // Takes the two corners as stored, without sorting them, so a reversed box has a negative
    // width or height.
    QRectF box(std::size_t off) const { return QRectF(point(off), point(off + 8)); }
    QTransform xform(std::size_t off) const
    {
        // The six floats are stored in the same order as QTransform's affine constructor takes
        // them: m11, m12, m21, m22, dx, dy.
        return QTransform(f32(off), f32(off + 4), f32(off + 8), f32(off + 12), f32(off + 16), f32(off + 20));
    }
};

// The values are the type numbers found in the file, so they must not be renumbered. The header
// and end records are dealt with by the EmfDocument constructor; a type without a case in play is
// passed over silently.
enum Type : uint32_t {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_OFFSETCLIPRGN = 26, EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29, EMR_INTERSECTCLIPRECT = 30, EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40,
    EMR_ANGLEARC = 41, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46,
    EMR_PIE = 47, EMR_SELECTPALETTE = 48, EMR_CREATEPALETTE = 49, EMR_SETPALETTEENTRIES = 50, EMR_LINETO = 54,
    EMR_ARCTO = 55, EMR_POLYDRAW = 56, EMR_SETARCDIRECTION = 57, EMR_BEGINPATH = 59, EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64, EMR_FLATTENPATH = 65,
    EMR_WIDENPATH = 66, EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68, EMR_COMMENT = 70, EMR_FILLRGN = 71,
    EMR_FRAMERGN = 72, EMR_INVERTRGN = 73, EMR_PAINTRGN = 74, EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77, EMR_MASKBLT = 78, EMR_SETDIBITSTODEVICE = 80, EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91, EMR_POLYDRAW16 = 92, EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94, EMR_EXTCREATEPEN = 95, EMR_POLYTEXTOUTA = 96, EMR_POLYTEXTOUTW = 97,
    EMR_SMALLTEXTOUT = 108, EMR_ALPHABLEND = 114, EMR_TRANSPARENTBLT = 116, EMR_GRADIENTFILL = 118,
};

// Reads count points from off, either as pairs of 16-bit values (4 bytes a point) or of 32-bit
// values (8 bytes).
QPolygonF points(const Rec& r, std::size_t off, std::size_t count, bool small)
{
    const std::size_t step = small ? 4 : 8;
    // Limits count before it is multiplied, so count * step cannot wrap and reserve is not asked
    // for more than the record could hold. A 100-byte record allows at most 25 small points here,
    // and the need call below then checks the exact place.
    if (count > r.size / step)
        throw BadRecord();
    r.need(off, count * step);
    QPolygonF poly;
    poly.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t o = off + i * step;
        poly << (small ? QPointF(r.i16(o), r.i16(o + 2)) : QPointF(r.i32(o), r.i32(o + 4)));
    }
    return poly;
}

// The record holds the number of polygons, the total of points, one count for each polygon, and
// then the points of all polygons in one run. With two polygons of 3 and 4 small points, the
// counts are at 32 and 36 and the points start at 40 and 52.
std::vector<QPolygonF> polyPolygons(const Rec& r, bool small)
{
    const std::size_t n = r.u32(24);
    const std::size_t total = r.u32(28);
    // A count and a point each take at least 4 bytes, so larger numbers cannot be genuine.
    // Refusing them here also keeps the reserve below in proportion to the record.
    if (n > r.size / 4 || total > r.size / 4)
        throw BadRecord();
    std::size_t at = 32 + 4 * n;
    std::vector<QPolygonF> polys;
    polys.reserve(n);
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t count = r.u32(32 + 4 * i);
        // used never passes total, so the subtraction cannot wrap. Counts that add up to less than
        // total are accepted.
        if (count > total - used)
            throw BadRecord();
        polys.push_back(points(r, at, count, small));
        at += count * (small ? 4 : 8);
        used += count;
    }
    return polys;
}

// RGNDATA: a header of 32 bytes, then the rectangles.
gdi::Region regionData(const Rec& r, std::size_t off, std::size_t bytes)
{
    gdi::Region region;
    r.need(off, bytes);
    // Too short even for the header means an empty region, not a bad record.
    if (bytes < 32)
        return region;
    const std::size_t count = r.u32(off + 8);
    // Each rectangle takes 16 bytes after the header, so 64 bytes hold at most 2. The need call
    // above has already shown that these bytes lie inside the record.
    if (count > (bytes - 32) / 16)
        throw BadRecord();
    region.rects.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t o = off + 32 + 16 * i;
        // Kept well inside int, so that widths cannot overflow.
        auto c = [&](std::size_t at) { return int(std::clamp<int32_t>(r.i32(at), -(1 << 29), 1 << 29)); };
        // The stored right and bottom edges are exclusive while QRect's corners are inclusive,
        // hence the - 1: left 10 and right 20 become columns 10 to 19, a width of 10. Equal or
        // reversed edges give an invalid rectangle, which is dropped.
        const QRect rect(QPoint(c(o), c(o + 4)), QPoint(c(o + 8) - 1, c(o + 12) - 1));
        if (rect.isValid())
            region.rects.push_back(rect);
    }
    return region;
}

// Turns one record at a time into calls on the context. It keeps no state of its own beyond the
// reference, so what one record leaves for the next is found in ctx_.
class Player {
public:
    explicit Player(gdi::Context& ctx) : ctx_(ctx) {}
    void play(const Rec& r, uint32_t type);

private:
    // Returns null when the index holds no brush. Otherwise the result points either at the
    // caller's stock variable or into the context's object table, so stock must live as long as
    // the result is used.
    const gdi::Brush* brushAt(uint32_t index, gdi::Brush& stock) const;
    // rows is given only for records that carry part of a bitmap's scan lines, and alpha only for
    // EMR_ALPHABLEND; both go straight to the decoder.
    gdi::DibImage dib(const Rec& r, std::size_t at, uint32_t usage, int rows = 0, bool alpha = false) const;
    void bitBlt(const Rec& r, uint32_t type);
    void extTextOut(const Rec& r, std::size_t emrText, bool wide, bool followWorld);
    gdi::Context& ctx_;
};

const gdi::Brush* Player::brushAt(uint32_t index, gdi::Brush& stock) const
{
    if (index & 0x80000000u) {
        // Stock brushes are made by selecting them into a scratch state.
        const gdi::DcState saved = ctx_.dc;
        ctx_.SelectStockObject(index);
        stock = ctx_.dc.brush;
        // The whole state is put back, so the lookup does not change the brush that later records
        // draw with.
        ctx_.dc = saved;
        return &stock;
    }
    const gdi::Object* o = ctx_.ObjectAt(index);
    // An empty slot and an object of another kind both end as null, and the region cases then draw
    // nothing.
    return o ? std::get_if<gdi::Brush>(o) : nullptr;
}

// The bitmap of a record: offsets and sizes of its header and its bits at
// `at` (offBmi, cbBmi, offBits, cbBits).
gdi::DibImage Player::dib(const Rec& r, std::size_t at, uint32_t usage, int rows, bool alpha) const
{
    const uint32_t offBmi = r.u32(at), cbBmi = r.u32(at + 4), offBits = r.u32(at + 8), cbBits = r.u32(at + 12);
    // No header means that the record has no bitmap, which is normal for raster operations without
    // a source. The null image tells the caller so.
    if (cbBmi == 0)
        return gdi::DibImage();
    // Both offsets count from the start of the record, and bytes() throws if either block leaves
    // it. Colours given as palette indices depend on the palette of the moment, so decoding has to
    // happen during playback and not in advance.
    return gdi::DecodeDib(r.bytes(offBmi, cbBmi), r.bytes(offBits, cbBits), usage, ctx_.PaletteColors(), rows, alpha);
}

// The five blit records share one layout up to offset 100; the stretching ones add a source size
// there. The field at 40 is a raster operation, a blend setting or a colour, depending on the
// type.
void Player::bitBlt(const Rec& r, uint32_t type)
{
    const QPointF dest = r.point(24);
    const QSizeF size(r.i32(32), r.i32(36));
    const uint32_t rop = r.u32(40);
    QTransform xform = r.xform(52);
    // A transform that is not finite or is nearly singular would give a useless source rectangle,
    // so it is replaced by the identity.
    if (!std::isfinite(xform.determinant()) || std::abs(xform.determinant()) < 1e-12)
        xform = QTransform();
    const QPointF srcPos = xform.map(r.point(44));
    // EMR_BITBLT and EMR_MASKBLT have no source size of their own, so the destination's size is
    // used, scaled by the source transform. abs drops the sign here, but size keeps it for the
    // context: a width of -10 under the identity reads 10 source columns.
    QSizeF srcSize(std::abs(size.width() * xform.m11()), std::abs(size.height() * xform.m22()));
    const bool stretched = type != EMR_BITBLT && type != EMR_MASKBLT;
    // Read only for the stretching types, because in an EMR_BITBLT offset 100 is already past the
    // fixed fields and may be past the end of the record.
    if (stretched)
        srcSize = QSizeF(std::abs(r.i32(100) * xform.m11()), std::abs(r.i32(104) * xform.m22()));
    const QRectF src(srcPos, srcSize);
    const uint32_t usage = r.u32(80);
    if (type == EMR_ALPHABLEND) {
        // Here rop carries the blend setting: bits 16 to 23 are the overall alpha and bit 24 asks
        // for the bitmap's own alpha. 0x01FF0000 gives 255 with per-pixel alpha, 0x00800000 gives
        // 128 without it.
        const int constAlpha = (rop >> 16) & 0xFF;
        const bool perPixel = (rop >> 24) & 1;
        const gdi::DibImage d = dib(r, 84, usage, 0, perPixel);
        ctx_.AlphaBlit(d.image, src, dest, size, constAlpha);
        return;
    }
    if (type == EMR_TRANSPARENTBLT) {
        const gdi::DibImage d = dib(r, 84, usage);
        // For this type rop is not a raster operation but the colour to be treated as transparent.
        ctx_.TransparentBlit(d.image, src, dest, size, ctx_.Color(rop).rgb());
        return;
    }
    gdi::BlitSource source;
    source.image = dib(r, 84, usage).image;
    // Without a bitmap the context gets a null source, so that operations using only the brush and
    // the destination still work.
    ctx_.Blit(source.image.isNull() ? nullptr : &source, src, dest, size, rop);
}

// at is where the text's own fields begin, but the string and spacing offsets stored in them count
// from the start of the record. That is why the whole record is passed and not a part of it.
void Player::extTextOut(const Rec& r, std::size_t at, bool wide, bool followWorld)
{
    const QPointF ref = r.point(at);
    const std::size_t count = r.u32(at + 8);
    const std::size_t offString = r.u32(at + 12);
    const int options = int(r.u32(at + 16));
    const QRectF rect = r.box(at + 20);
    const std::size_t offDx = r.u32(at + 36);
    // A character needs at least one byte, so a larger count is false; the test comes before count
    // is doubled or used to size the string.
    if (count > r.size)
        throw BadRecord();
    QString text;
    if (wide) {
        const gdi::Bytes b = r.bytes(offString, 2 * count);
        text.resize(qsizetype(count));
        for (std::size_t i = 0; i < count; ++i)
            text[qsizetype(i)] = QChar(char16_t(b[2 * i] | (b[2 * i + 1] << 8)));
    } else {
        const gdi::Bytes b = r.bytes(offString, count);
        text = ctx_.DecodeAnsi(b.data(), b.size());
    }
    // Spacing is per byte of the text; a multi-byte text leaves it out.
    std::vector<double> dx;
    // With ETO_PDY the spacing is stored as x, y pairs. Only the x value is used, so the step
    // between entries is 8 bytes instead of 4.
    const std::size_t per = (options & gdi::ETO_PDY) ? 2 : 1;
    // Spacing that does not fit in the record is ignored and the text is still drawn, unlike a
    // string that does not fit, which throws.
    if (offDx && count && offDx <= r.size && per * 4 * count <= r.size - offDx && std::size_t(text.size()) == count) {
        dx.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            dx.push_back(r.i32(offDx + 4 * per * i));
    }
    // The stored rectangle counts only when it is to be filled or clipped to; otherwise the
    // context gets null.
    const bool hasRect = !(options & gdi::ETO_NO_RECT) && (options & (gdi::ETO_OPAQUE | gdi::ETO_CLIPPED));
    ctx_.TextOut(ref, text, dx, options, hasRect ? &rect : nullptr, followWorld);
}

// Offsets count from the start of the record, whose first 8 bytes are its type and size. Any read
// may throw BadRecord, and whatever the record has already done to the context by then stays done.
void Player::play(const Rec& r, uint32_t type)
{
    gdi::DcState& dc = ctx_.dc;
    switch (type) {
    case EMR_POLYBEZIER:
    // The count is at 24 and the points start at 28; the bounding box stored before them is not
    // used.
    case EMR_POLYBEZIER16: ctx_.PolyBezier(points(r, 28, r.u32(24), type == EMR_POLYBEZIER16), false); break;
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: ctx_.PolyBezier(points(r, 28, r.u32(24), type == EMR_POLYBEZIERTO16), true); break;
    case EMR_POLYGON:
    case EMR_POLYGON16: ctx_.Polygon(points(r, 28, r.u32(24), type == EMR_POLYGON16)); break;
    case EMR_POLYLINE:
    case EMR_POLYLINE16: ctx_.Polyline(points(r, 28, r.u32(24), type == EMR_POLYLINE16)); break;
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: ctx_.PolylineTo(points(r, 28, r.u32(24), type == EMR_POLYLINETO16)); break;
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: ctx_.PolyPolyline(polyPolygons(r, type == EMR_POLYPOLYLINE16)); break;
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16: ctx_.PolyPolygon(polyPolygons(r, type == EMR_POLYPOLYGON16)); break;
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: {
        const bool small = type == EMR_POLYDRAW16;
        const std::size_t count = r.u32(24);
        const QPolygonF pts = points(r, 28, count, small);
        // One type byte for each point follows directly after the points. points() has already
        // refused an oversized count, so this offset cannot wrap.
        const gdi::Bytes t = r.bytes(28 + count * (small ? 4 : 8), count);
        ctx_.PolyDraw(pts, std::vector<uint8_t>(t.begin(), t.end()));
        break;
    }
    case EMR_SETWINDOWEXTEX: ctx_.SetWindowExt(r.point(8)); break;
    case EMR_SETWINDOWORGEX: ctx_.SetWindowOrg(r.point(8)); break;
    case EMR_SETVIEWPORTEXTEX: ctx_.SetViewportExt(r.point(8)); break;
    case EMR_SETVIEWPORTORGEX: ctx_.SetViewportOrg(r.point(8)); break;
    case EMR_SCALEVIEWPORTEXTEX: ctx_.ScaleViewportExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20)); break;
    case EMR_SCALEWINDOWEXTEX: ctx_.ScaleWindowExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20)); break;
    case EMR_SETMAPMODE: ctx_.SetMapMode(int(r.u32(8))); break;
    case EMR_SETWORLDTRANSFORM: ctx_.SetWorldTransform(r.xform(8)); break;
    case EMR_MODIFYWORLDTRANSFORM: ctx_.ModifyWorldTransform(r.xform(8), int(r.u32(32))); break;
    case EMR_SETPIXELV: ctx_.SetPixel(r.point(8), ctx_.Color(r.u32(16))); break;
    case EMR_SETBKMODE: dc.bkMode = int(r.u32(8)); break;
    case EMR_SETPOLYFILLMODE: dc.polyFillMode = int(r.u32(8)); break;
    // Forces the value into the range of GDI's binary raster operations, 1 to 16: 0 becomes 1 and
    // 99 becomes 16.
    case EMR_SETROP2: dc.rop2 = int(std::clamp<uint32_t>(r.u32(8), 1, 16)); break;
    case EMR_SETSTRETCHBLTMODE: dc.stretchMode = int(r.u32(8)); break;
    case EMR_SETTEXTALIGN: dc.textAlign = int(r.u32(8)); break;
    case EMR_SETTEXTCOLOR: dc.textColor = ctx_.Color(r.u32(8)); break;
    case EMR_SETBKCOLOR: dc.bkColor = ctx_.Color(r.u32(8)); break;
    case EMR_SETARCDIRECTION: dc.arcDirection = int(r.u32(8)); break;
    case EMR_OFFSETCLIPRGN: ctx_.OffsetClip(r.point(8)); break;
    case EMR_MOVETOEX: ctx_.MoveTo(r.point(8)); break;
    case EMR_LINETO: ctx_.LineTo(r.point(8)); break;
    case EMR_EXCLUDECLIPRECT: ctx_.ExcludeClipRect(r.box(8)); break;
    case EMR_INTERSECTCLIPRECT: ctx_.IntersectClipRect(r.box(8)); break;
    case EMR_SAVEDC: ctx_.SaveDC(); break;
    case EMR_RESTOREDC: ctx_.RestoreDC(r.i32(8)); break;
    case EMR_SELECTOBJECT: {
        const uint32_t index = r.u32(8);
        // The high bit marks a stock object, which has no slot in the file's object table.
        if (index & 0x80000000u)
            ctx_.SelectStockObject(index);
        else
            ctx_.SelectObject(index);
        break;
    }
    case EMR_DELETEOBJECT: ctx_.DeleteObject(r.u32(8)); break;
    case EMR_CREATEPEN: {
        gdi::Pen pen;
        pen.style = int(r.u32(12));
        // Converted to double before abs, because the smallest 32-bit integer has no positive
        // counterpart as an int. The y half of the stored width, at 20, is skipped.
        pen.width = std::abs(double(r.i32(16)));
        pen.color = ctx_.Color(r.u32(24));
        ctx_.PutObject(r.u32(8), pen);
        break;
    }
    case EMR_EXTCREATEPEN: {
        gdi::Pen pen;
        pen.style = int(r.u32(28));
        pen.cosmetic = !(pen.style & gdi::PS_GEOMETRIC);
        pen.width = r.u32(32);
        const uint32_t brushStyle = r.u32(36);
        pen.color = ctx_.Color(r.u32(40));
        // A pen whose brush is null draws nothing, so only the line style bits are replaced; the
        // bits for type, caps and joins stay.
        if (brushStyle == gdi::BS_NULL)
            pen.style = (pen.style & ~gdi::PS_STYLE_MASK) | gdi::PS_NULL;
        // At most 64 dash entries are taken, and the loop also stops at the end of the record. A
        // 60-byte record that claims 10 entries yields two, from 52 and 56, and the pen is still
        // created.
        const std::size_t entries = std::min<std::size_t>(r.u32(48), 64);
        if ((pen.style & gdi::PS_STYLE_MASK) == gdi::PS_USERSTYLE)
            for (std::size_t i = 0; i < entries && 52 + 4 * i + 4 <= r.size; ++i)
                pen.dashes.push_back(r.u32(52 + 4 * i));
        ctx_.PutObject(r.u32(8), pen);
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        gdi::Brush brush;
        brush.style = int(r.u32(12));
        brush.color = ctx_.Color(r.u32(16));
        brush.hatch = int(r.u32(20));
        // Styles other than null and hatched are drawn as solid in the given colour.
        if (brush.style != gdi::BS_NULL && brush.style != gdi::BS_HATCHED)
            brush.style = gdi::BS_SOLID;
        ctx_.PutObject(r.u32(8), brush);
        break;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        gdi::Brush brush;
        brush.style = gdi::BS_DIBPATTERNPT;
        const gdi::DibImage d = dib(r, 16, r.u32(12));
        brush.pattern = d.image;
        // Each pixel is reduced to light or dark by its grey value, 128 and above being light, and
        // stored as index 1 or 0 so that the colours can be chosen when the brush is used. Larger
        // bitmaps keep their own colours, which bounds this slow pixel-by-pixel loop.
        if (type == EMR_CREATEMONOBRUSH && !d.image.isNull() && d.image.width() <= 256 && d.image.height() <= 256) {
            // Drawn in the text and background colours of the moment.
            QImage mono(d.image.size(), QImage::Format_Mono);
            mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            for (int y = 0; y < mono.height(); ++y)
                for (int x = 0; x < mono.width(); ++x)
                    mono.setPixel(x, y, qGray(d.image.pixel(x, y)) >= 128 ? 1 : 0);
            brush.pattern = mono;
            brush.monoPattern = true;
        }
        // A missing bitmap still gives a usable brush, so that the slot is filled and later
        // selections find an object.
        if (brush.pattern.isNull())
            brush.style = gdi::BS_SOLID;
        ctx_.PutObject(r.u32(8), brush);
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        gdi::Font f;
        f.height = r.i32(12);
        f.width = r.i32(16);
        f.escapement = r.i32(20);
        f.weight = r.i32(28);
        f.italic = r.u8(32) != 0;
        f.underline = r.u8(33) != 0;
        f.strikeOut = r.u8(34) != 0;
        f.charset = r.u8(35);
        f.pitchAndFamily = r.u8(39);
        // The face name is up to 32 UTF-16 units and ends at a zero, at the limit or at the end of
        // the record, whichever comes first. A record cut short in the name therefore still makes
        // a font.
        for (std::size_t i = 0; i < 32 && 40 + 2 * i + 2 <= r.size; ++i) {
            const uint16_t c = r.u16(40 + 2 * i);
            if (!c)
                break;
            f.face.append(QChar(char16_t(c)));
        }
        f.face = f.face.trimmed();
        ctx_.PutObject(r.u32(8), f);
        break;
    }
    case EMR_CREATEPALETTE: {
        std::vector<QRgb> entries;
        const std::size_t count = r.u16(14);
        // An entry is 4 bytes, red, green and blue first; the fourth is ignored. A count larger
        // than the record holds gives a shorter palette.
        for (std::size_t i = 0; i < count && 16 + 4 * i + 4 <= r.size; ++i)
            entries.push_back(qRgb(r.u8(16 + 4 * i), r.u8(17 + 4 * i), r.u8(18 + 4 * i)));
        ctx_.PutObject(r.u32(8), gdi::Palette{std::make_shared<const std::vector<QRgb>>(std::move(entries))});
        break;
    }
    case EMR_SETPALETTEENTRIES: {
        const gdi::Object* o = ctx_.ObjectAt(r.u32(8));
        const auto* pal = o ? std::get_if<gdi::Palette>(o) : nullptr;
        if (!pal || !pal->entries)
            break;
        // The entries are shared and const, so the change is made on a copy and stored as a new
        // palette. Other holders of the old list are not affected.
        std::vector<QRgb> next = *pal->entries;
        const std::size_t start = r.u32(12), count = r.u32(16);
        // Stops at entry 4096 so that a large start cannot force a huge palette. Writing past the
        // end grows the list with black: a palette of 2 entries changed at 5 gets 6, with 2 to 4
        // black.
        for (std::size_t i = 0; i < count && start + i < 4096 && 20 + 4 * i + 4 <= r.size; ++i) {
            if (start + i >= next.size())
                next.resize(start + i + 1, qRgb(0, 0, 0));
            next[start + i] = qRgb(r.u8(20 + 4 * i), r.u8(21 + 4 * i), r.u8(22 + 4 * i));
        }
        ctx_.PutObject(r.u32(8), gdi::Palette{std::make_shared<const std::vector<QRgb>>(std::move(next))});
        break;
    }
    case EMR_SELECTPALETTE: ctx_.SelectPalette(r.u32(8)); break;
    case EMR_ANGLEARC: ctx_.AngleArc(r.point(8), r.u32(16), r.f32(20), r.f32(24)); break;
    case EMR_ELLIPSE: ctx_.Ellipse(r.box(8)); break;
    case EMR_RECTANGLE: ctx_.Rectangle(r.box(8)); break;
    case EMR_ROUNDRECT: ctx_.RoundRect(r.box(8), QSizeF(r.i32(24), r.i32(28))); break;
    case EMR_ARC: ctx_.Arc(gdi::Context::ArcKind::Arc, r.box(8), r.point(24), r.point(32)); break;
    case EMR_ARCTO: ctx_.Arc(gdi::Context::ArcKind::ArcTo, r.box(8), r.point(24), r.point(32)); break;
    case EMR_CHORD: ctx_.Arc(gdi::Context::ArcKind::Chord, r.box(8), r.point(24), r.point(32)); break;
    case EMR_PIE: ctx_.Arc(gdi::Context::ArcKind::Pie, r.box(8), r.point(24), r.point(32)); break;
    case EMR_BEGINPATH: ctx_.BeginPath(); break;
    case EMR_ENDPATH: ctx_.EndPath(); break;
    case EMR_CLOSEFIGURE: ctx_.CloseFigure(); break;
    case EMR_FILLPATH: ctx_.FillPath(); break;
    case EMR_STROKEANDFILLPATH: ctx_.StrokeAndFillPath(); break;
    case EMR_STROKEPATH: ctx_.StrokePath(); break;
    case EMR_WIDENPATH: ctx_.WidenPath(); break;
    case EMR_SELECTCLIPPATH: ctx_.SelectClipPath(int(r.u32(8))); break;
    case EMR_ABORTPATH: ctx_.AbortPath(); break;
    case EMR_FILLRGN: {
        // Declared outside the if because the brush pointer may refer to it while the region is
        // being filled.
        gdi::Brush stock;
        if (const gdi::Brush* b = brushAt(r.u32(28), stock))
            ctx_.FillRegion(ctx_.DeviceRegion(regionData(r, 32, r.u32(24))), *b);
        break;
    }
    case EMR_FRAMERGN: {
        gdi::Brush stock;
        // The region data starts at 40 here, not at 32, because the width and height of the frame
        // come first.
        if (const gdi::Brush* b = brushAt(r.u32(28), stock))
            ctx_.FrameRegion(ctx_.DeviceRegion(regionData(r, 40, r.u32(24))), *b, QSizeF(r.i32(32), r.i32(36)));
        break;
    }
    case EMR_INVERTRGN: ctx_.InvertRegion(ctx_.DeviceRegion(regionData(r, 28, r.u32(24)))); break;
    case EMR_PAINTRGN: ctx_.FillRegion(ctx_.DeviceRegion(regionData(r, 28, r.u32(24))), dc.brush); break;
    case EMR_EXTSELECTCLIPRGN: {
        const std::size_t bytes = r.u32(8);
        const int mode = int(r.u32(12));
        // Too few bytes for a region header means no region. With RGN_COPY that removes the clip;
        // other modes leave it as it was.
        if (bytes < 32) {
            if (mode == gdi::RGN_COPY)
                ctx_.ResetClip();
            break;
        }
        ctx_.CombineClip(ctx_.DeviceRegion(regionData(r, 16, bytes)), mode);
        break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_MASKBLT:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT: bitBlt(r, type); break;
    case EMR_STRETCHDIBITS: {
        const QPointF dest = r.point(24);
        // For a bottom-up bitmap this rectangle is turned over further down: in an image of 100
        // rows, top 10 and height 20 become top 70, from 100 - 10 - 20.
        QRectF src(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
        const QSizeF size(r.i32(72), r.i32(76));
        const uint32_t rop = r.u32(68);
        const gdi::DibImage d = dib(r, 48, r.u32(64));
        gdi::BlitSource source;
        source.image = d.image;
        // The source is measured from the bottom row of a bottom-up bitmap.
        if (!d.image.isNull() && d.bottomUp)
            src.moveTop(d.image.height() - src.top() - src.height());
        ctx_.Blit(source.image.isNull() ? nullptr : &source, src, dest, size, rop);
        break;
    }
    case EMR_SETDIBITSTODEVICE: {
        const QPointF dest = r.point(24);
        const QSizeF size(r.i32(40), r.i32(44));
        const int64_t startScan = r.u32(68);
        const int64_t scans = r.u32(72);
        // Checked in 64 bits before the cast to int below. No scan lines means nothing to draw.
        if (scans <= 0 || scans > 65500)
            break;
        const gdi::DibImage d = dib(r, 48, r.u32(64), int(scans));
        if (d.image.isNull())
            break;
        // The record holds scan lines startScan .. startScan + scans - 1.
        const double fullH = d.fullHeight;
        // Source positions are first turned into rows from the top of the full bitmap, then made
        // relative to the band that was decoded. For a bottom-up bitmap of 100 rows, drawn whole
        // with startScan 20 and 30 lines stored, top is 0 and firstRow is 100 - 20 - 30 = 50, so
        // the source starts at row -50 of the band.
        double top = d.bottomUp ? fullH - r.i32(36) - size.height() : r.i32(36);
        const double firstRow = d.bottomUp ? fullH - double(startScan) - double(d.image.height()) : double(startScan);
        top -= firstRow;
        gdi::BlitSource source;
        source.image = d.image;
        // Source and destination have the same size, so this record copies without scaling.
        ctx_.Blit(&source, QRectF(QPointF(r.i32(32), top), size), dest, size, gdi::SRCCOPY);
        break;
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: extTextOut(r, 36, type == EMR_EXTTEXTOUTW, r.u32(24) == 2); break;
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: {
        const std::size_t n = r.u32(36);
        // Each string has a block of 40 bytes, which limits n and with it the length of the loop
        // below.
        if (n > r.size / 40)
            throw BadRecord();
        // The strings are drawn one by one, so those before a bad one remain on the picture.
        for (std::size_t i = 0; i < n; ++i)
            extTextOut(r, 40 + 40 * i, type == EMR_POLYTEXTOUTW, r.u32(24) == 2);
        break;
    }
    case EMR_SMALLTEXTOUT: {
        const QPointF ref = r.point(8);
        const std::size_t count = r.u32(16);
        const int options = int(r.u32(20));
        const bool followWorld = r.u32(24) == 2;
        std::size_t at = 36;
        QRectF rect;
        const bool hasRect = !(options & gdi::ETO_NO_RECT);
        // The rectangle is present only without ETO_NO_RECT, and it moves the string from offset
        // 36 to 52.
        if (hasRect) {
            rect = r.box(36);
            at = 52;
        }
        if (count > r.size)
            throw BadRecord();
        QString text;
        // The flag chooses between one byte a character, decoded through the context, and two
        // bytes of UTF-16. This record has no spacing, so an empty list is passed on.
        if (options & gdi::ETO_SMALL_CHARS) {
            const gdi::Bytes b = r.bytes(at, count);
            text = ctx_.DecodeAnsi(b.data(), b.size());
        } else {
            const gdi::Bytes b = r.bytes(at, 2 * count);
            for (std::size_t i = 0; i < count; ++i)
                text.append(QChar(char16_t(b[2 * i] | (b[2 * i + 1] << 8))));
        }
        ctx_.TextOut(ref, text, {}, options, hasRect ? &rect : nullptr, followWorld);
        break;
    }
    case EMR_GRADIENTFILL: {
        const std::size_t nVer = r.u32(24), nTri = r.u32(28);
        const uint32_t mode = r.u32(32);
        // A vertex takes 16 bytes and a shape at least 8. Triangles take 12, so an excess of them
        // is caught later by the reads in the loop.
        if (nVer > r.size / 16 || nTri > r.size / 8)
            throw BadRecord();
        std::vector<gdi::Context::Vertex> v;
        v.reserve(nVer);
        for (std::size_t i = 0; i < nVer; ++i) {
            const std::size_t o = 36 + 16 * i;
            // Colour channels are 16 bits wide and only the high byte is kept: 0xFF00 becomes 255
            // and 0x8000 becomes 128. The alpha channel after them is not read.
            v.push_back({r.point(o), QColor(r.u16(o + 8) >> 8, r.u16(o + 10) >> 8, r.u16(o + 12) >> 8)});
        }
        const std::size_t at = 36 + 16 * nVer;
        for (std::size_t i = 0; i < nTri; ++i) {
            if (mode == 2) {
                const uint32_t a = r.u32(at + 12 * i), b = r.u32(at + 12 * i + 4), c = r.u32(at + 12 * i + 8);
                // An index outside the vertex list drops this triangle alone; the ones after it
                // are still drawn.
                if (a < nVer && b < nVer && c < nVer)
                    ctx_.GradientTriangle(v[a], v[b], v[c]);
            } else if (mode <= 1) {
                // Rectangles name two vertices, so their entries are 8 bytes apart instead of 12.
                // Modes 0 and 1 differ only in the flag passed on, and a mode above 2 draws
                // nothing.
                const uint32_t a = r.u32(at + 8 * i), b = r.u32(at + 8 * i + 4);
                if (a < nVer && b < nVer)
                    ctx_.GradientRect(v[a], v[b], mode == 1);
            }
        }
        break;
    }
    default: break; // comments (EMF+ among them), colour management, escapes: nothing to draw
    }
}

} // namespace

bool EmfDocument::Recognise(ByteView data)
{
    // The 44 bytes are just enough to reach the end of the signature at 40. This is a quick test
    // of the kind of file; the constructor may still reject the data.
    return data.size() >= 44 && ReadU32LE(data.data()) == EMR_HEADER && ReadU32LE(data.data() + 40) == kSignature;
}

// After construction the records are known to lie within the data and the frame and size are set,
// so Play can use the index without checking the chain again.
EmfDocument::EmfDocument(ByteView data)
    : bytes_(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()))
{
    const auto* d = reinterpret_cast<const uint8_t*>(bytes_.constData());
    const std::size_t total = std::size_t(bytes_.size());
    // The last header field read unconditionally is the height in millimetres at 84, which ends at
    // 88.
    if (total < 88)
        throw Exception(QCoreApplication::translate("EmfPlayer", "The enhanced metafile is truncated"));
    if (ReadU32LE(d) != EMR_HEADER || ReadU32LE(d + 40) != kSignature)
        throw Exception(QCoreApplication::translate("EmfPlayer", "Not an enhanced metafile"));
    const std::size_t headerSize = ReadU32LE(d + 4);
    const std::size_t declared = ReadU32LE(d + 48);
    if (headerSize < 88 || headerSize % 4)
        throw Exception(QCoreApplication::translate("EmfPlayer", "The enhanced metafile's header is damaged"));
    if (headerSize > total || declared > total)
        throw Exception(QCoreApplication::translate("EmfPlayer", "The enhanced metafile is truncated"));
    // A declared size smaller than the header, such as 0, is ignored and all the data is used.
    // Otherwise bytes after the declared end are left alone.
    const std::size_t end = declared >= headerSize ? declared : total;
    handles_ = uint16_t(d[56] | (d[57] << 8));

    // Starts after the header, so the header record is never indexed or played.
    std::size_t pos = headerSize;
    bool sawEnd = false;
    while (pos + 8 <= end) {
        const uint32_t type = ReadU32LE(d + pos);
        const std::size_t size = ReadU32LE(d + pos + 4);
        // A size below 8 could not cover the record's own type and size, and a size of 0 would
        // keep the loop in one place for ever.
        if (size < 8 || size % 4)
            throw Exception(QCoreApplication::translate("EmfPlayer", "The enhanced metafile is damaged (a record at offset %1 has size %2)")
                                .arg(pos)
                                .arg(size));
        if (size > end - pos)
            throw Exception(QCoreApplication::translate("EmfPlayer", "The enhanced metafile is truncated or damaged (a record runs past the end)"));
        // The end record is not indexed, and whatever follows it is ignored.
        if (type == EMR_EOF) {
            sawEnd = true;
            break;
        }
        if (records_.size() >= kMaxRecords)
            throw Exception(QCoreApplication::translate("EmfPlayer", "The enhanced metafile has too many records"));
        records_.push_back({uint32_t(pos), uint32_t(size), type});
        pos += size;
    }
    // A file without an end record is accepted if its last record stops exactly at the end. With
    // end at 100 and pos at 96, the 4 bytes left over cannot be a record, so the file counts as
    // cut off.
    if (!sawEnd && pos != end)
        throw Exception(QCoreApplication::translate("EmfPlayer", "The enhanced metafile is truncated"));

    auto i32 = [&](std::size_t o) { return int32_t(ReadU32LE(d + o)); };
    // Limits the edges to 2^29 either way, so that a width of at most 2^30 + 1 still fits in an
    // int.
    auto side = [&](std::size_t o) { return std::clamp<int32_t>(i32(o), -(1 << 29), 1 << 29); };
    const QRect bounds(QPoint(side(8), side(12)), QPoint(side(16), side(20))); // inclusive
    // Widened to 64 bits so that the differences below cannot overflow. The frame is in hundredths
    // of a millimetre, while the bounds above are in device pixels.
    const int64_t frameL = i32(24), frameT = i32(28), frameR = i32(32), frameB = i32(36);
    const int32_t devX = i32(72), devY = i32(76), mmX = i32(80), mmY = i32(84);
    // If any of these is zero or negative, the pixel densities keep their initial values.
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
        pxPerMmX_ = double(devX) / mmX;
        pxPerMmY_ = double(devY) / mmY;
        // Micrometres are finer, when a writer filled them in sensibly.
        if (headerSize >= 108) {
            const int32_t umX = i32(100), umY = i32(104);
            // Used only when they agree with the millimetres to within 1. For 1920 pixels, 509 mm
            // and 508800 micrometres, the density becomes 3.7736 pixels per mm instead of 3.7721.
            if (umX > 0 && umY > 0 && std::abs(umX / 1000.0 - mmX) <= 1 && std::abs(umY / 1000.0 - mmY) <= 1) {
                pxPerMmX_ = devX * 1000.0 / umX;
                pxPerMmY_ = devY * 1000.0 / umY;
            }
        }
    }
    const int64_t frameW = frameR - frameL, frameH = frameB - frameT;
    int64_t width = 0, height = 0;
    // The upper limits make the casts to int32_t below lossless.
    if (frameW > 0 && frameH > 0 && frameW < (int64_t(1) << 31) && frameH < (int64_t(1) << 31)) {
        // There are 2540 hundredths of a millimetre in an inch, so this gives the size at 96
        // pixels per inch: a frame width of 5080 becomes 192. A very small frame still gets one
        // pixel.
        width = std::max(1, MulDiv(int32_t(frameW), 96, 2540));
        height = std::max(1, MulDiv(int32_t(frameH), 96, 2540));
        // Unlike width and height, the frame is kept in pixels of the reference device, the units
        // in which Play maps the drawing.
        frame_ = QRectF(frameL / 100.0 * pxPerMmX_, frameT / 100.0 * pxPerMmY_, frameW / 100.0 * pxPerMmX_,
                        frameH / 100.0 * pxPerMmY_);
        // Some writers put the frame at the origin while the drawing lies
        // elsewhere; when most of the drawing falls outside the frame, the
        // frame is moved onto it so that the picture shows.
        if (bounds.width() > 0 && bounds.height() > 0) {
            const QRectF drawn(bounds.left(), bounds.top(), bounds.width(), bounds.height());
            const QRectF inside = drawn.intersected(frame_);
            // Compares areas, and moves the frame without resizing it. A drawing of 100 by 100 at
            // (500, 500) does not meet a 200 by 200 frame at the origin, so the frame goes to
            // (500, 500).
            if (inside.width() * inside.height() < 0.5 * drawn.width() * drawn.height())
                frame_.moveTopLeft(drawn.topLeft());
        }
    } else if (bounds.width() > 0 && bounds.height() > 0) {
        // Without a usable frame the bounds serve instead: pixels are turned into millimetres and
        // then into 96 per inch. At 3.78 pixels per mm, 378 pixels are 100 mm and come out as 378.
        width = std::max<int64_t>(1, std::llround(bounds.width() * 96.0 / 25.4 / pxPerMmX_));
        height = std::max<int64_t>(1, std::llround(bounds.height() * 96.0 / 25.4 / pxPerMmY_));
        frame_ = QRectF(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    } else {
        throw Exception(QCoreApplication::translate("EmfPlayer", "The enhanced metafile has an empty picture frame"));
    }
    CheckPictureSize(width, height, 24);
    size_ = QSize(int(width), int(height));
}

// Builds a new context on each call and changes nothing in the document, so one playback leaves no
// state behind for the next.
void EmfDocument::Play(QPainter& painter, const QRectF& dest) const
{
    double sx = dest.width() / frame_.width();
    double sy = dest.height() / frame_.height();
    QPointF origin(frame_.left(), frame_.top());
    // Reference devices are given in whole millimetres, so a picture made at
    // screen resolution maps a fraction of a percent off 1:1; drawn at its
    // own size it is played pixel for pixel.
    if (std::abs(dest.width() - size_.width()) < 0.5 && std::abs(dest.height() - size_.height()) < 0.5 &&
        std::abs(sx - 1) < 0.01 && std::abs(sy - 1) < 0.01) {
        sx = sy = 1;
        // The origin is rounded too, since a fractional offset would put the drawing between
        // pixels even at a scale of 1.
        origin = QPointF(std::round(origin.x()), std::round(origin.y()));
    }
    // Scales about the frame's corner and lands it on the corner of dest. With origin 100, scale 2
    // and dest.left 10, the x offset is 10 - 200 = -190, so device x 100 maps to 10.
    const QTransform deviceToDest(sx, 0, 0, sy, dest.left() - origin.x() * sx, dest.top() - origin.y() * sy);
    gdi::Context ctx(painter, dest, gdi::Context::Mapping::Device, deviceToDest, pxPerMmX_, pxPerMmY_);
    // Has to come before the first record, because the create records fill the slots of this
    // table.
    ctx.SetObjectCount(std::size_t(handles_));
    Player player(ctx);
    const auto* d = reinterpret_cast<const uint8_t*>(bytes_.constData());
    for (const Record& r : records_) {
        // Asked again before each record, so playback ends early once the context reports that it
        // is no longer alive.
        if (!ctx.Alive())
            break;
        ctx.Spend(0);
        try {
            // Only BadRecord is caught below; an exception of another type from the context ends
            // the playback and reaches the caller.
            player.play(Rec{d + r.offset, r.size}, r.type);
        } catch (const BadRecord&) {
            // A record whose contents do not fit is left out.
        }
    }
}
