/*
 * Replays Windows GDI drawing calls on a QPainter. The current drawing state lives in dc, which
 * SaveDC and RestoreDC stack. Pens, brushes and fonts are copied into it from a table of numbered
 * objects. Shapes are mapped to pixels through Transform, then either gathered in the open path or
 * painted by drawShape. Setters that change the mapping or the clip only mark the cached transform
 * or the painter's clip as stale, and the next use rebuilds it. Work is charged to an element
 * budget and an area budget, which bound how much one play can draw.
 */
#include "GdiState.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QStringDecoder>

namespace gdi {

namespace {

// Pixel coordinates are kept within this range, so that a hostile extent
// cannot overflow the rasteriser or make it flatten enormous curves.
constexpr double kCoordLimit = 1 << 22;
// Points, records and characters one play may handle.
constexpr int64_t kElementBudget = 50'000'000;
// Saves beyond this depth are counted in savedOverflow_ instead of stored, so later restores still
// pair up with them.
constexpr int kMaxSaveDepth = 1024;
// Bounds the table both when it grows by itself in AddObject and when a file names a slot in
// PutObject.
constexpr std::size_t kMaxObjects = 65536;

// NaN and the infinities become 0, because std::clamp would pass a NaN through and converting that
// to int is undefined.
double clampCoord(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

// The numbers are the GDI R2 codes from 1 to 16. Copy (13) is the default. Black (1) and white
// (16) also land there, because qpen and qbrush replace the colour for them, and no-operation (11)
// is stopped earlier by applyRop2.
QPainter::CompositionMode rop2Mode(int rop2)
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
uint32_t rop3(uint8_t r, uint32_t p, uint32_t s, uint32_t d)
{
    // Each set bit of r adds the bits where pattern, source and destination have that one
    // combination. With r = 0xCC the terms 2, 3, 6 and 7 are added, which are those with a source
    // bit of one, so the result is the source itself.
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (r & (1 << i))
            out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return out;
}

// Raster operations that one of the painter's modes does exactly.
std::optional<QPainter::CompositionMode> sourceRop(uint8_t r)
{
    // For example, 0x88 has bits 3 and 7 set: source and destination are both one, whatever the
    // pattern, which is a plain AND. An empty result sends Blit to its method for arbitrary
    // operations.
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
std::optional<QPainter::CompositionMode> patternRop(uint8_t r)
{
    // For example, 0x5A has bits 1, 3, 4 and 6 set, the cases where pattern and destination
    // differ, which is XOR. An empty result makes patBlt compute the operation from the brush
    // colour.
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

// One immutable table shared by pointer. Selecting it copies no colours, and a dc that was saved
// with it keeps it alive.
const Colors& defaultPalette()
{
    static const Colors p = std::make_shared<const std::vector<QRgb>>(std::vector<QRgb>{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
        qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(192, 220, 192), qRgb(166, 202, 240),
        qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),
        qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)});
    return p;
}

// The style is the caller's choice: the stock null brush is built here too, with BS_NULL.
Brush solidBrush(int style, QColor color)
{
    Brush b;
    b.style = style;
    b.color = color;
    return b;
}

Pen stockPen(int style, QColor color)
{
    Pen p;
    p.style = style;
    p.color = color;
    return p;
}

// The positive height makes qfont treat 16 as the cell height instead of the em size. A new
// context starts with this font.
Font systemFont()
{
    Font f;
    f.face = QStringLiteral("Arial");
    f.height = 16;
    f.weight = 700;
    return f;
}

// Unions many regions pairwise, so n rectangles cost n log n, not n squared.
QRegion uniteAll(std::vector<QRegion> parts)
{
    if (parts.empty())
        return QRegion();
    // Five parts become three, then two, then one. An odd part at the end is carried over to the
    // next round so that it is not lost.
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

// Clamping comes before rounding, so the conversion to int stays in range.
QPolygon clampedPolygon(const QPolygonF& poly)
{
    QPolygon out;
    out.reserve(poly.size());
    for (const QPointF& p : poly)
        out << QPoint(int(std::lround(clampCoord(p.x()))), int(std::lround(clampCoord(p.y()))));
    return out;
}

// The corners may come in any order. QRect counts its second corner as inside, hence the minus
// one: edges 10 and 20 give a rectangle 10 pixels wide, and equal edges give an empty one.
QRect roundedRect(QPointF a, QPointF b)
{
    const int x0 = int(std::lround(clampCoord(std::min(a.x(), b.x()))));
    const int x1 = int(std::lround(clampCoord(std::max(a.x(), b.x()))));
    const int y0 = int(std::lround(clampCoord(std::min(a.y(), b.y()))));
    const int y1 = int(std::lround(clampCoord(std::max(a.y(), b.y()))));
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

// Covers bytes 0x80 to 0x9F, where Windows-1252 differs from Latin-1. DecodeAnsi subtracts 0x80 to
// find the entry. Bytes without a character, such as 0x81, keep their own number.
const ushort kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Null means that DecodeAnsi goes straight to its Windows-1252 table. A name returned here may
// still be unknown to the installed converter, which the caller must check.
const char* codepageFor(int charset)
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

// A prefix test, so a longer face name that begins with the word counts as well.
bool isSymbolFace(const QString& face) { return face.startsWith(QLatin1String("Symbol"), Qt::CaseInsensitive); }

} // namespace

QChar SymbolToUnicode(uint8_t c)
{
    static const ushort low[0x5F] = {
        // 0x20 - 0x7E
        0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212,
        0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
        0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
        0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
        0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5,
        0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
        0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C};
    static const ushort high[0x60] = {
        // 0xA0 - 0xFF
        0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191,
        0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
        0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283,
        0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
        0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211,
        0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0020, 0x232A, 0x222B, 0x2320,
        0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0020};
    // Byte 0x61 is entry 0x41 of the low table, the Greek alpha 0x03B1. Bytes below 0x20 and from
    // 0x7F to 0x9F are in neither table and keep their value.
    if (c >= 0x20 && c <= 0x7E)
        return QChar(low[c - 0x20]);
    if (c >= 0xA0)
        return QChar(high[c - 0xA0]);
    return QChar(c);
}

// The painter is held by reference and must outlive the context. Its state is saved here and
// restored by the destructor, so the caller gets it back unchanged.
Context::Context(QPainter& painter, const QRectF& dest, Mapping mapping, const QTransform& deviceToDest,
                 double pixelsPerMmX, double pixelsPerMmY)
    : painter_(painter), dest_(dest), mapping_(mapping), deviceToDest_(deviceToDest), pxPerMmX_(pixelsPerMmX),
      pxPerMmY_(pixelsPerMmY), budget_(kElementBudget)
{
    painter_.save();
    // What the methods here call pixels are coordinates under the transform the painter arrived
    // with. Later code sets this transform again, or multiplies by it, instead of starting from
    // the identity.
    base_ = painter_.worldTransform();
    const QRegion destRegion(dest.toAlignedRect());
    // The caller's own clip stays in force. Everything drawn is limited to it and to the
    // destination, whatever clip the file selects.
    baseClip_ = painter_.hasClipping() ? painter_.clipRegion().intersected(destRegion) : destRegion;
    // A visible area of 1000 by 1000 gets 64,000,000 + 67,108,864 pixels of painting. The fixed
    // part leaves a very small picture room for many overlapping shapes.
    const QRect area = baseClip_.boundingRect();
    // Filling the picture some sixty times over is more than any real
    // file asks for; beyond that the play stops.
    areaBudget_ = 64.0 * double(area.width()) * double(area.height()) + double(1 << 26);
    // Shapes cover whole pixels, as GDI draws them. Smoothed edges would also stop a repeated XOR
    // from cancelling itself. Text alone is smoothed.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.font = systemFont();
    dc.palette = defaultPalette();
}

Context::~Context() { painter_.restore(); }

// ---------------------------------------------------------------- objects

void Context::SetObjectCount(std::size_t count) { objects_.resize(std::min(count, kMaxObjects)); }

// Returns the slot taken, the lowest free one, or -1 when the table is full. Metafiles that refer
// to objects by creation order rely on the lowest slot being used first.
int Context::AddObject(Object object)
{
    // The search for the lowest free slot is paid for: a file that keeps a
    // full table busy cannot make every new object cost the whole table.
    for (std::size_t i = firstFree_; i < objects_.size(); ++i)
        if (std::holds_alternative<std::monostate>(objects_[i])) {
            // firstFree_ is a lower bound: no slot before it is empty. The search can therefore
            // start there, and only the slots passed over are charged.
            Spend(int64_t(i - firstFree_));
            objects_[i] = std::move(object);
            firstFree_ = i + 1;
            return int(i);
        }
    // SetObjectCount can shrink the table below firstFree_. Without the min the unsigned
    // difference would wrap to a huge charge.
    Spend(int64_t(objects_.size() - std::min(firstFree_, objects_.size())));
    firstFree_ = objects_.size();
    if (objects_.size() >= kMaxObjects)
        return -1;
    objects_.push_back(std::move(object));
    firstFree_ = objects_.size();
    return int(objects_.size() - 1);
}

// For files that choose the slot themselves. The table grows with empty slots up to the index, an
// occupied slot is overwritten, and an index past the limit is ignored.
void Context::PutObject(uint32_t index, Object object)
{
    if (index >= kMaxObjects)
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
    firstFree_ = 0; // slots named by the file: search from the start again
}

// Deleting does not affect an object that is still selected, because dc holds its own copy of it.
// The lower bound moves back so that AddObject finds this slot again.
void Context::DeleteObject(uint32_t index)
{
    if (index < objects_.size()) {
        objects_[index] = std::monostate();
        firstFree_ = std::min<std::size_t>(firstFree_, index);
    }
}

// Null for an index out of range as well as for an empty slot. The pointer leads into the table,
// so it must not be kept across a call that may grow it.
const Object* Context::ObjectAt(uint32_t index) const
{
    if (index >= objects_.size() || std::holds_alternative<std::monostate>(objects_[index]))
        return nullptr;
    return &objects_[index];
}

// The object's type decides which part of dc it replaces. A region becomes the clip, mapped with
// the transform in force now, so a later change of mapping does not move it. An empty slot changes
// nothing.
void Context::SelectObject(uint32_t index)
{
    const Object* o = ObjectAt(index);
    if (!o)
        return;
    if (auto* p = std::get_if<Pen>(o))
        dc.pen = *p;
    else if (auto* b = std::get_if<Brush>(o))
        dc.brush = *b;
    else if (auto* f = std::get_if<Font>(o))
        dc.font = *f;
    else if (auto* pal = std::get_if<Palette>(o); pal && pal->entries)
        dc.palette = pal->entries;
    else if (auto* r = std::get_if<Region>(o))
        CombineClip(LogicalRegion(*r), RGN_COPY);
}

void Context::SelectStockObject(uint32_t stock)
{
    // The top bit marks a stock handle in metafile records and is masked off, so 0x80000007 and 7
    // both select the black pen. Numbers without an entry leave dc as it is.
    switch (stock & 0x7FFFFFFF) {
    case 0: dc.brush = solidBrush(BS_SOLID, Qt::white); break;
    case 1: dc.brush = solidBrush(BS_SOLID, QColor(192, 192, 192)); break;
    case 2: dc.brush = solidBrush(BS_SOLID, QColor(128, 128, 128)); break;
    case 3: dc.brush = solidBrush(BS_SOLID, QColor(64, 64, 64)); break;
    case 4: dc.brush = solidBrush(BS_SOLID, Qt::black); break;
    case 5: dc.brush = solidBrush(BS_NULL, Qt::white); break;
    case 6: dc.pen = stockPen(PS_SOLID, Qt::white); break;
    case 7: dc.pen = stockPen(PS_SOLID, Qt::black); break;
    case 8: dc.pen = stockPen(PS_NULL, Qt::black); break;
    case 10:
    case 11:
    case 16: {
        Font f;
        f.face = QStringLiteral("Courier New");
        f.height = 12;
        dc.font = f;
        break;
    }
    case 12:
    case 17: {
        Font f;
        f.face = QStringLiteral("Arial");
        // A negative height is the em size, unlike the positive cell heights of the other stock
        // fonts, and qfont treats the two differently.
        f.height = -11;
        dc.font = f;
        break;
    }
    case 13:
    case 14: dc.font = systemFont(); break;
    case 15: dc.palette = defaultPalette(); break;
    case 18: dc.brush = solidBrush(BS_SOLID, Qt::white); break;
    case 19: dc.pen = stockPen(PS_SOLID, Qt::black); break;
    default: break;
    }
}

void Context::SelectPalette(uint32_t index)
{
    // An index with the top bit set names a stock object, for which the default palette is taken.
    // Otherwise a slot that holds no palette, or one without entries, keeps the current palette.
    if (index & 0x80000000u) {
        dc.palette = defaultPalette();
        return;
    }
    if (const Object* o = ObjectAt(index))
        if (auto* pal = std::get_if<Palette>(o))
            if (pal->entries)
                dc.palette = pal->entries;
}

// The returned table may have no colours, so a caller that takes an index modulo its size must
// test for that first.
const std::vector<QRgb>& Context::PaletteColors() const { return dc.palette ? *dc.palette : *defaultPalette(); }

QColor Context::Color(uint32_t ref) const
{
    // A top byte of 1 marks a palette index. An index beyond the palette wraps: 300 in a palette
    // of 256 becomes 44. Other references hold red in the lowest byte, so 0x0000FF is pure red.
    if ((ref >> 24) == 1) {
        const uint32_t i = ref & 0xFFFF;
        // An empty palette is replaced here because the modulo below would divide by zero.
        const std::vector<QRgb>& pal = PaletteColors().empty() ? *defaultPalette() : PaletteColors();
        return QColor(pal[i % pal.size()]);
    }
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// ---------------------------------------------------------------- mapping

void Context::SetMapMode(int mode)
{
    // An unknown mode is ignored as a whole, so the current extents stay in place.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    dc.mapMode = mode;
    transformValid_ = false;
    if (mapping_ == Mapping::WindowToDest)
        return; // the window always fills the destination
    // Millimetres per logical unit of the fixed modes.
    double mm = 0;
    // The fixed modes set both extents here. Isotropic only gets a start value, which SetWindowExt
    // and SetViewportExt may replace later.
    switch (mode) {
    case MM_TEXT: dc.windowExt = dc.viewportExt = QPointF(1, 1); return;
    case MM_LOMETRIC: mm = 0.1; break;
    case MM_HIMETRIC: mm = 0.01; break;
    case MM_LOENGLISH: mm = 0.254; break;
    case MM_HIENGLISH: mm = 0.0254; break;
    case MM_TWIPS: mm = 25.4 / 1440; break;
    case MM_ISOTROPIC: mm = 0.1; break;
    default: return; // anisotropic keeps the extents it had
    }
    // A thousand units are used to express the ratio. At 4 pixels per millimetre, MM_LOMETRIC maps
    // 1000 units to 100 mm, which is 400 pixels. The vertical extent is negative because y points
    // up in these modes.
    dc.windowExt = QPointF(1000, 1000);
    dc.viewportExt = QPointF(1000 * mm * pxPerMmX_, -1000 * mm * pxPerMmY_);
}

void Context::SetWindowOrg(QPointF p)
{
    dc.windowOrg = p;
    transformValid_ = false;
}

// A zero extent is refused because Transform divides by it.
void Context::SetWindowExt(QPointF e)
{
    if (e.x() == 0 || e.y() == 0)
        return;
    // When the mapping goes through the device, the fixed modes own their extents. With
    // WindowToDest the window is what gets fitted into the destination, so it is accepted in every
    // mode.
    if (mapping_ == Mapping::Device && dc.mapMode != MM_ISOTROPIC && dc.mapMode != MM_ANISOTROPIC)
        return;
    dc.windowExt = e;
    transformValid_ = false;
}

// With WindowToDest the destination rectangle takes the place of the viewport, so what the file
// says about a viewport is dropped here and in SetViewportExt.
void Context::SetViewportOrg(QPointF p)
{
    if (mapping_ == Mapping::WindowToDest)
        return;
    dc.viewportOrg = p;
    transformValid_ = false;
}

void Context::SetViewportExt(QPointF e)
{
    if (mapping_ == Mapping::WindowToDest || e.x() == 0 || e.y() == 0)
        return;
    if (dc.mapMode != MM_ISOTROPIC && dc.mapMode != MM_ANISOTROPIC)
        return;
    dc.viewportExt = e;
    transformValid_ = false;
}

// The product is formed in floating point, so large factors do not overflow an int. An extent of
// 1000 scaled by 3/2 becomes 1500. SetWindowExt then applies its own refusals, including that of a
// zero result.
void Context::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return;
    SetWindowExt(QPointF(dc.windowExt.x() * xNum / xDenom, dc.windowExt.y() * yNum / yDenom));
}

void Context::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return;
    SetViewportExt(QPointF(dc.viewportExt.x() * xNum / xDenom, dc.viewportExt.y() * yNum / yDenom));
}

namespace {
// Refuses non-finite or huge entries and matrices that flatten the plane to a line or a point,
// since such a matrix cannot be inverted, as Arc needs to do.
bool usableTransform(const QTransform& t)
{
    const double v[6] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (double x : v)
        if (!std::isfinite(x) || std::abs(x) > 1e9)
            return false;
    return std::abs(t.determinant()) > 1e-12;
}
} // namespace

// An unusable matrix is ignored and the previous world transform stays. ModifyWorldTransform ends
// here too, so a product that degenerates is refused in the same way.
void Context::SetWorldTransform(const QTransform& t)
{
    if (!usableTransform(t))
        return;
    dc.world = t;
    transformValid_ = false;
}

// Qt applies the left factor of a product first. Mode 2 therefore puts the new transform before
// the current one and mode 3 after it. Mode 1 resets to the identity and mode 4 replaces.
void Context::ModifyWorldTransform(const QTransform& t, int mode)
{
    QTransform next = dc.world;
    switch (mode) {
    case 1: next = QTransform(); break;
    case 2: next = t * dc.world; break;
    case 3: next = dc.world * t; break;
    case 4: next = t; break;
    default: return;
    }
    SetWorldTransform(next);
}

// The result is cached, so code that changes an origin, an extent, the mode or the world must
// clear transformValid_, or drawing goes on with the old mapping.
QTransform Context::Transform() const
{
    if (transformValid_)
        return transform_;
    QTransform page;
    if (mapping_ == Mapping::WindowToDest) {
        // A window 1000 units wide on a destination of 200 pixels gives a scale of 0.2. A negative
        // extent gives a negative scale, which mirrors that axis.
        double sx = dest_.width() / dc.windowExt.x();
        double sy = dest_.height() / dc.windowExt.y();
        if (dc.mapMode == MM_ISOTROPIC) {
            // Both axes take the smaller scale so that the picture fits without distortion. Each
            // keeps its own sign, or a mirrored axis would lose its mirroring.
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        // The translation makes the window origin land on the top left corner of the destination.
        page = QTransform(sx, 0, 0, sy, dest_.left() - dc.windowOrg.x() * sx, dest_.top() - dc.windowOrg.y() * sy);
        transform_ = dc.world * page;
    } else {
        double sx = dc.viewportExt.x() / dc.windowExt.x();
        double sy = dc.viewportExt.y() / dc.windowExt.y();
        if (dc.mapMode == MM_ISOTROPIC) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        page = QTransform(sx, 0, 0, sy, dc.viewportOrg.x() - dc.windowOrg.x() * sx,
                          dc.viewportOrg.y() - dc.windowOrg.y() * sy);
        // The world transform applies first, then the page mapping to device pixels, then the step
        // from the device to the destination. Changing the order would scale the translations
        // wrongly.
        transform_ = dc.world * page * deviceToDest_;
    }
    transformValid_ = true;
    return transform_;
}

void Context::SaveDC()
{
    if (saved_.size() >= kMaxSaveDepth) {
        ++savedOverflow_;
        return;
    }
    saved_.push_back(dc);
}

// A negative argument counts back from the latest save and a positive one names a level counted
// from 1. With three saves, -1 and 3 both undo one level, and 1 undoes all three. Zero, or a level
// that does not exist, changes nothing.
void Context::RestoreDC(int which)
{
    const int64_t depth = int64_t(saved_.size()) + savedOverflow_;
    // Widening before the negation matters: the smallest int has no positive counterpart in 32
    // bits.
    int64_t levels = which < 0 ? -int64_t(which) : depth - which + 1;
    if (which == 0 || levels <= 0 || levels > depth)
        return;
    // The counted saves are the most recent ones, so they are undone first. They stored no state,
    // and if they cover the whole request dc stays as it is.
    const int fromOverflow = int(std::min<int64_t>(levels, savedOverflow_));
    savedOverflow_ -= fromOverflow;
    levels -= fromOverflow;
    if (levels == 0)
        return;
    // The levels above the wanted one are dropped, which leaves the wanted state at the back of
    // the stack.
    saved_.resize(saved_.size() - std::size_t(levels - 1));
    dc = std::move(saved_.back());
    saved_.pop_back();
    // The transform and the painter's clip still belong to the state just replaced.
    transformValid_ = false;
    clipDirty_ = true;
}

// ---------------------------------------------------------------- clipping

QRegion Context::LogicalRegion(const Region& region) const
{
    // A region object can be used again and again: each use is paid for.
    Spend(int64_t(region.rects.size()) * 64);
    // An exhausted budget yields an empty region, which as a clip hides what follows.
    if (!Alive())
        return QRegion();
    const QTransform t = Transform();
    std::vector<QRegion> parts;
    parts.reserve(region.rects.size());
    for (const QRect& r : region.rects) {
        // QRect's right and bottom are the last pixels inside. Adding one gives the outer edge, so
        // that neighbouring rectangles still meet after scaling.
        const QRectF lr(QPointF(r.left(), r.top()), QPointF(r.right() + 1.0, r.bottom() + 1.0));
        // Two corners describe a rectangle only while the axes stay straight. Under rotation or
        // shear the whole outline is mapped and turned into a polygon.
        if (axisAligned())
            parts.emplace_back(roundedRect(t.map(lr.topLeft()), t.map(lr.bottomRight())));
        else
            parts.push_back(polygonRegion(t.map(QPolygonF(lr)), Qt::OddEvenFill));
    }
    return uniteAll(std::move(parts));
}

// For regions given in device pixels, which the window and world mapping must not move. Only two
// opposite corners are mapped, which requires a deviceToDest_ without rotation or shear.
QRegion Context::DeviceRegion(const Region& region) const
{
    Spend(int64_t(region.rects.size()) * 64);
    std::vector<QRegion> parts;
    parts.reserve(region.rects.size());
    for (const QRect& r : region.rects) {
        const QPointF a = deviceToDest_.map(QPointF(r.left(), r.top()));
        const QPointF b = deviceToDest_.map(QPointF(r.right() + 1.0, r.bottom() + 1.0));
        parts.emplace_back(roundedRect(a, b));
    }
    return uniteAll(std::move(parts));
}

// The region is already in pixels, so later changes of the mapping leave the clip where it is. An
// unknown mode changes nothing. An empty result is a valid clip that hides everything, which is
// why dc.clipped is kept apart from dc.clip.
void Context::CombineClip(const QRegion& pixels, int mode)
{
    // Without a clip of its own, dc counts as showing the full region, so that subtracting a box
    // leaves the rest visible.
    const QRegion current = dc.clipped ? dc.clip : fullRegion();
    switch (mode) {
    case RGN_AND: dc.clip = current.intersected(pixels); break;
    case RGN_OR: dc.clip = current.united(pixels); break;
    case RGN_XOR: dc.clip = current.xored(pixels); break;
    case RGN_DIFF: dc.clip = current.subtracted(pixels); break;
    case RGN_COPY: dc.clip = pixels; break;
    default: return;
    }
    dc.clipped = true;
    clipDirty_ = true;
}

// Only the file's clip goes. The painter still gets baseClip_ from applyClip.
void Context::ResetClip()
{
    dc.clipped = false;
    dc.clip = QRegion();
    clipDirty_ = true;
}


// Polygons far outside the picture are cut to it first: the region code
// cannot take coordinates in the millions.
QRegion Context::polygonRegion(const QPolygonF& pixels, Qt::FillRule rule) const
{
    // The margin of two pixels puts the edges made by the cut outside the visible part.
    const QRectF area = QRectF(baseClip_.boundingRect()).adjusted(-2, -2, 2, 2);
    if (area.contains(pixels.boundingRect()))
        return QRegion(clampedPolygon(pixels), rule);
    return QRegion(clampedPolygon(pixels.intersected(QPolygonF(area))), rule);
}

QRegion Context::boxRegion(const QRectF& logical) const
{
    const QTransform t = Transform();
    if (axisAligned())
        return QRegion(roundedRect(t.map(logical.topLeft()), t.map(logical.bottomRight())));
    return polygonRegion(t.map(QPolygonF(logical.normalized())), Qt::OddEvenFill);
}

void Context::IntersectClipRect(const QRectF& logical)
{
    CombineClip(boxRegion(logical), RGN_AND);
}

void Context::ExcludeClipRect(const QRectF& logical)
{
    CombineClip(boxRegion(logical), RGN_DIFF);
}

// Without a clip of its own there is nothing to move.
void Context::OffsetClip(QPointF logical)
{
    if (!dc.clipped)
        return;
    const QTransform t = Transform();
    // Taking the difference of two mapped points cancels the origins and leaves the pure offset in
    // pixels.
    const QPointF d = t.map(logical) - t.map(QPointF(0, 0));
    dc.clip.translate(int(std::lround(clampCoord(d.x()))), int(std::lround(clampCoord(d.y()))));
    clipDirty_ = true;
}

// The clip is handed to the painter only when it has changed, since drawing calls come far more
// often than clip changes. The base transform is set first because Qt reads the region in the
// current coordinates.
void Context::applyClip()
{
    if (!clipDirty_)
        return;
    painter_.setTransform(base_);
    painter_.setClipRegion(dc.clipped ? dc.clip.intersected(baseClip_) : baseClip_);
    clipDirty_ = false;
}

// Undoes what an earlier drawing call may have left on the painter. Callers set their composition
// mode, opacity or transform after this call, since it would reset them.
void Context::resetPainter()
{
    applyClip();
    painter_.setTransform(base_);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setOpacity(1.0);
    painter_.setBackgroundMode(dc.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(dc.bkColor);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Charges only the part inside the visible bounds, so a huge shape mostly off the picture costs
// little. Running out also clears the element budget, so one test of Alive covers both.
bool Context::spendArea(const QRectF& pixels)
{
    const QRectF visible = pixels.intersected(QRectF(baseClip_.boundingRect()));
    areaBudget_ -= std::max(0.0, visible.width()) * std::max(0.0, visible.height());
    if (areaBudget_ < 0)
        budget_ = 0;
    return Alive();
}

// ---------------------------------------------------------------- pens and brushes

bool Context::axisAligned() const
{
    // Mirrored axes count as aligned. A quarter turn does not, because it exchanges the axes
    // although rectangles stay rectangles.
    const QTransform t = Transform();
    return std::abs(t.m12()) < 1e-9 && std::abs(t.m21()) < 1e-9;
}

QPointF Context::toPixels(QPointF p) const
{
    const QPointF q = Transform().map(p);
    return QPointF(std::round(clampCoord(q.x())), std::round(clampCoord(q.y())));
}

// Points are clamped but not rounded, unlike in toPixels, so rotated curves keep their form.
QPainterPath Context::mapped(const QPainterPath& logical) const
{
    QPainterPath p = Transform().map(logical);
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        p.setElementPositionAt(i, clampCoord(e.x), clampCoord(e.y));
    }
    return p;
}

// A box from 10 to 20 becomes a path from 10 to 19, so that a one-pixel outline stays inside the
// box. The inner max keeps a box of no width from turning inside out.
QRectF Context::pixelBox(const QRectF& box) const
{
    const QPointF a = toPixels(box.topLeft());
    const QPointF b = toPixels(box.bottomRight());
    const double x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
    const double y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
    // The right and bottom edges lie just outside, as with every box.
    return QRectF(QPointF(x0, y0), QPointF(std::max(x0, x1 - 1), std::max(y0, y1 - 1)));
}

// Cosmetic pens and widths of zero or less give one pixel. Otherwise the scale is the square root
// of the area factor, the mean of both axes: with scales 4 and 1 it is 2, so a width of 3 becomes
// 6 pixels.
double Context::penPixels() const
{
    if (dc.pen.cosmetic || dc.pen.width <= 0)
        return 1;
    const double scale = std::sqrt(std::abs(Transform().determinant()));
    // Bounds the width by the destination: with a longest side of 100 pixels, no pen exceeds 416.
    const double cap = std::max(dest_.width(), dest_.height()) * 4 + 16;
    const double w = std::round(dc.pen.width * scale);
    if (!std::isfinite(w))
        return 1;
    return std::clamp(w, 1.0, cap);
}

QPen Context::qpen() const
{
    const Pen& pen = dc.pen;
    const int style = pen.style & PS_STYLE_MASK;
    if (style == PS_NULL)
        return QPen(Qt::NoPen);
    QColor color = pen.color;
    // The painter has no mode used here for these two operations, so the colour itself is replaced
    // and drawn with source-over.
    if (dc.rop2 == R2_BLACK)
        color = Qt::black;
    else if (dc.rop2 == R2_WHITE)
        color = Qt::white;
    const double w = penPixels();
    QPen q(color);
    // The width is already in pixels. A cosmetic pen keeps the painter's transform from scaling it
    // a second time.
    q.setCosmetic(true);
    q.setWidthF(w);
    q.setMiterLimit(10);
    if (w <= 1) {
        // One-pixel lines leave out their last pixel.
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
    } else {
        switch (pen.style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: q.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: q.setCapStyle(Qt::FlatCap); break;
        default: q.setCapStyle(Qt::RoundCap); break;
        }
        switch (pen.style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: q.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: q.setJoinStyle(Qt::MiterJoin); break;
        default: q.setJoinStyle(Qt::RoundJoin); break;
        }
    }
    // Styled lines: wide pens are solid unless they were made geometric.
    const bool styled = w <= 1 || (pen.style & PS_GEOMETRIC);
    if (styled && style != PS_SOLID && style != PS_INSIDEFRAME) {
        // Qt measures dashes in pen widths. At one pixel the numbers are therefore pixels, while a
        // pen 5 pixels wide turns 3 and 1 into 15 pixels of line and 5 of gap.
        QList<qreal> dashes;
        const bool thin = w <= 1;
        switch (style) {
        case PS_DASH: dashes = thin ? QList<qreal>{18, 6} : QList<qreal>{3, 1}; break;
        case PS_DOT: dashes = thin ? QList<qreal>{3, 3} : QList<qreal>{1, 1}; break;
        case PS_DASHDOT: dashes = thin ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1}; break;
        case PS_DASHDOTDOT: dashes = thin ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1}; break;
        case PS_ALTERNATE: dashes = {1, 1}; break;
        case PS_USERSTYLE: {
            // Only the dashes of a geometric pen are logical lengths that grow with the mapping.
            const double scale = (pen.style & PS_GEOMETRIC) ? std::sqrt(std::abs(Transform().determinant())) : 1.0;
            double sum = 0;
            for (double d : pen.dashes) {
                // The division by the width converts to Qt's unit: a dash of 20 pixels on a pen 4
                // wide is stored as 5.
                const double v = std::clamp(d * scale / w, 0.0, 1e4);
                dashes << v;
                sum += v;
            }
            // Qt needs pairs of dash and gap. An odd list is repeated, so three entries become six
            // and lines and gaps change places in the second half.
            if (dashes.size() % 2)
                dashes << dashes;
            // A pattern of almost no length would cut the line into countless pieces, so the line
            // is drawn solid.
            if (sum < 0.5)
                dashes.clear();
            break;
        }
        default: break;
        }
        if (!dashes.isEmpty())
            q.setDashPattern(dashes);
    }
    return q;
}

QBrush Context::qbrush(const Brush& b) const
{
    QColor color = b.color;
    if (dc.rop2 == R2_BLACK)
        return QBrush(Qt::black);
    if (dc.rop2 == R2_WHITE)
        return QBrush(Qt::white);
    switch (b.style) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    case BS_HATCHED: {
        static const Qt::BrushStyle hatches[6] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // A hatch number outside the table is moved to its nearest end, so the lookup stays in
        // bounds.
        return QBrush(color, hatches[std::clamp(b.hatch, 0, 5)]);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN8X8:
    case BS_MONOPATTERN:
        // A pattern brush without a picture falls back to its plain colour.
        if (b.pattern.isNull())
            return QBrush(color);
        // A monochrome pattern takes its colours from dc at the moment of drawing: zero bits the
        // text colour, one bits the background. Changing the table of the copy leaves the brush's
        // own image alone, so the next use can have other colours.
        if (b.monoPattern) {
            QImage mono = b.pattern;
            mono.setColorTable({dc.textColor.rgb(), dc.bkColor.rgb()});
            return QBrush(mono);
        }
        return QBrush(b.pattern);
    default: return QBrush(color);
    }
}

// False means that nothing is to be drawn. The mode must be set after resetPainter, which puts
// source-over back.
bool Context::applyRop2()
{
    if (dc.rop2 == R2_NOP)
        return false;
    painter_.setCompositionMode(rop2Mode(dc.rop2));
    return true;
}

// ---------------------------------------------------------------- shapes

void Context::drawShape(const QPainterPath& pixels, bool fill, bool stroke)
{
    // While a path is open, shapes are only collected, already in pixels, and cost nothing yet.
    // Clearing figureOpen_ makes the next line start a new figure at the current position instead
    // of continuing this shape.
    if (inPath_) {
        path_.addPath(pixels);
        figureOpen_ = false;
        return;
    }
    Spend(pixels.elementCount());
    if (!Alive() || pixels.isEmpty())
        return;
    const bool hasPen = stroke && (dc.pen.style & PS_STYLE_MASK) != PS_NULL;
    const bool hasBrush = fill && dc.brush.style != BS_NULL;
    if (!hasPen && !hasBrush)
        return;
    // The outline reaches beyond the path, so the charged area grows by the pen width on each
    // side.
    const double grow = hasPen ? penPixels() : 0;
    if (!spendArea(pixels.boundingRect().adjusted(-grow, -grow, grow, grow)))
        return;
    resetPainter();
    if (!applyRop2())
        return;
    QPainterPath p = pixels;
    p.setFillRule(dc.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // The fill goes first, so that the outline lies on top of it.
    if (hasBrush)
        painter_.fillPath(p, qbrush(dc.brush));
    if (hasPen)
        painter_.strokePath(p, qpen());
}

// Nothing is added to an open path yet. The next line or curve sees that no figure is open and
// starts one here.
void Context::MoveTo(QPointF p)
{
    dc.position = p;
    figureOpen_ = false;
}

void Context::LineTo(QPointF p)
{
    PolylineTo(QPolygonF{p});
}

// Takes its own start point and leaves the current position alone, unlike PolylineTo. A single
// point draws nothing.
void Context::Polyline(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.moveTo(toPixels(points[0]));
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(toPixels(points[i]));
    if (inPath_) {
        path_.addPath(path);
        figureOpen_ = false;
        return;
    }
    drawShape(path, false, true);
}

void Context::PolylineTo(const QPolygonF& points)
{
    if (points.isEmpty())
        return;
    if (inPath_) {
        // A start point is added only when no figure is open. Adding it for each call would split
        // connected lines into separate figures, and CloseFigure would then close only the last
        // one.
        if (!figureOpen_)
            path_.moveTo(toPixels(dc.position));
        for (const QPointF& p : points)
            path_.lineTo(toPixels(p));
        figureOpen_ = true;
        // The position is kept in logical units, so the next line starts where the mapping of that
        // time puts it.
        dc.position = points.back();
        return;
    }
    QPainterPath path;
    path.moveTo(toPixels(dc.position));
    for (const QPointF& p : points)
        path.lineTo(toPixels(p));
    dc.position = points.back();
    drawShape(path, false, true);
}

void Context::PolyBezier(const QPolygonF& points, bool fromCurrent)
{
    // Curves take three points each: two controls and an end. Without fromCurrent the first point
    // is the start, so seven points make two curves.
    qsizetype i = 0;
    QPointF start = dc.position;
    if (!fromCurrent) {
        if (points.isEmpty())
            return;
        start = points[0];
        i = 1;
    }
    QPainterPath path;
    const bool continueFigure = inPath_ && fromCurrent && figureOpen_;
    QPainterPath& target = inPath_ ? path_ : path;
    if (!continueFigure)
        target.moveTo(toPixels(start));
    // One or two points left over at the end do not make a curve and are ignored.
    for (; i + 2 < points.size(); i += 3)
        target.cubicTo(toPixels(points[i]), toPixels(points[i + 1]), toPixels(points[i + 2]));
    // The position moves to the end of the last whole curve. With 8 points that is index 8 / 3 * 3
    // - 1 = 5.
    if (fromCurrent && points.size() >= 3)
        dc.position = points[(points.size() / 3) * 3 - 1];
    if (inPath_) {
        // A curve that brought its own start does not leave a figure for later lines to continue.
        figureOpen_ = fromCurrent;
        return;
    }
    drawShape(path, false, true);
}

void Context::PolyDraw(const QPolygonF& points, const std::vector<uint8_t>& types)
{
    QPainterPath path;
    QPainterPath& target = inPath_ ? path_ : path;
    if (!(inPath_ && figureOpen_))
        target.moveTo(toPixels(dc.position));
    QPointF last = dc.position;
    QPointF figureStart = dc.position;
    // The shorter of the two lists decides, so neither is read past its end.
    const qsizetype n = std::min<qsizetype>(points.size(), qsizetype(types.size()));
    for (qsizetype i = 0; i < n; ++i) {
        // Bit 0 is the flag for closing the figure and is masked off. What is left is 6 for a
        // move, 2 for a line and 4 for a curve.
        const int type = types[i] & 6;
        if (type == 6) {
            target.moveTo(toPixels(points[i]));
            figureStart = points[i];
        } else if (type == 2) {
            target.lineTo(toPixels(points[i]));
        } else if (type == 4 && i + 2 < n) {
            target.cubicTo(toPixels(points[i]), toPixels(points[i + 1]), toPixels(points[i + 2]));
            // Moving on to the curve's end point makes the position and the closing flag below
            // come from that point.
            i += 2;
        } else {
            // An unknown type or a curve with too few points ends the drawing, but what came
            // before it is kept.
            break;
        }
        last = points[i];
        if (types[i] & 1) {
            // Closing draws back to where the figure began, so the position returns there too.
            target.closeSubpath();
            last = figureStart;
        }
    }
    dc.position = last;
    if (inPath_) {
        figureOpen_ = true;
        return;
    }
    drawShape(path, false, true);
}

// Two points are enough: the outline then runs there and back.
void Context::Polygon(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.moveTo(toPixels(points[0]));
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(toPixels(points[i]));
    path.closeSubpath();
    drawShape(path, true, true);
}

// All polygons go into one path, so the fill rule sees them together and an inner one can cut a
// hole. Drawn one by one, each would be filled. Those with fewer than two points are left out.
void Context::PolyPolygon(const std::vector<QPolygonF>& polygons)
{
    QPainterPath path;
    for (const QPolygonF& poly : polygons) {
        if (poly.size() < 2)
            continue;
        path.moveTo(toPixels(poly[0]));
        for (qsizetype i = 1; i < poly.size(); ++i)
            path.lineTo(toPixels(poly[i]));
        path.closeSubpath();
    }
    drawShape(path, true, true);
}

void Context::PolyPolyline(const std::vector<QPolygonF>& lines)
{
    for (const QPolygonF& line : lines)
        Polyline(line);
}

void Context::Rectangle(const QRectF& box)
{
    QPainterPath path;
    // Only an aligned box can be snapped to whole pixels by its corners. Otherwise the logical
    // outline is built first and mapped point by point.
    if (axisAligned())
        path.addRect(pixelBox(box));
    else
        path = mapped([&] {
            QPainterPath p;
            p.addRect(box.normalized());
            return p;
        }());
    drawShape(path, true, true);
}

void Context::RoundRect(const QRectF& box, QSizeF corner)
{
    QPainterPath path;
    if (axisAligned()) {
        const QRectF r = pixelBox(box);
        const QTransform t = Transform();
        // The corner size is the full width of the rounding ellipse, hence the half: 20 units at
        // scale 2 give a radius of 20 pixels. The radius is capped at half the box, where two
        // corners meet.
        const double rx = std::min(std::abs(corner.width() * t.m11()) / 2, r.width() / 2);
        const double ry = std::min(std::abs(corner.height() * t.m22()) / 2, r.height() / 2);
        path.addRoundedRect(r, rx, ry);
    } else {
        QPainterPath p;
        p.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
        path = mapped(p);
    }
    drawShape(path, true, true);
}

void Context::Ellipse(const QRectF& box)
{
    QPainterPath path;
    if (axisAligned()) {
        path.addEllipse(pixelBox(box));
    } else {
        QPainterPath p;
        p.addEllipse(box.normalized());
        path = mapped(p);
    }
    drawShape(path, true, true);
}

// With straight axes the arc is worked out in pixels. Otherwise it is built in logical units and
// mapped at the end. The start and end points only give directions from the centre and need not
// lie on the ellipse.
void Context::Arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end)
{
    const bool aligned = axisAligned();
    QRectF r;
    QPointF s, e;
    if (aligned) {
        r = pixelBox(box);
        s = toPixels(start);
        e = toPixels(end);
    } else {
        r = box.normalized();
        s = start;
        e = end;
    }
    const QPointF c = r.center();
    const double rx = r.width() / 2, ry = r.height() / 2;
    // A flat box has no ellipse, and its radius would be a divisor below.
    if (rx <= 0 || ry <= 0)
        return;
    // Dividing by the radii turns the ellipse into a circle, which is how Qt counts arc angles.
    // The sign of y is turned because Qt's angles run counter-clockwise while y grows downwards. A
    // point to the right gives 0, one straight above gives 90.
    auto angle = [&](QPointF p) { return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / M_PI; };
    const double a0 = angle(s);
    const double a1 = angle(e);
    bool ccw = dc.arcDirection != AD_CLOCKWISE;
    // The aligned case was measured after mapping, so a mirroring is already in its angles. Here
    // the path is mapped later, and a mirroring would then reverse the direction, so it is
    // reversed beforehand.
    if (!aligned && Transform().determinant() < 0)
        ccw = !ccw;
    double sweep = a1 - a0;
    if (!std::isfinite(sweep))
        return;
    // From 170 to -170 degrees the difference is -340. Counter-clockwise this becomes 20,
    // clockwise it stays -340. Equal angles give a full turn in either direction.
    if (ccw) {
        if (sweep <= 0)
            sweep += 360;
    } else if (sweep >= 0) {
        sweep -= 360;
    }
    QPainterPath p;
    switch (kind) {
    case ArcKind::Arc:
        p.arcMoveTo(r, a0);
        p.arcTo(r, a0, sweep);
        break;
    case ArcKind::ArcTo:
        // Starting at the current position makes arcTo add the straight line to the beginning of
        // the arc.
        p.moveTo(aligned ? toPixels(dc.position) : dc.position);
        p.arcTo(r, a0, sweep);
        break;
    case ArcKind::Chord:
        p.arcMoveTo(r, a0);
        p.arcTo(r, a0, sweep);
        p.closeSubpath();
        break;
    case ArcKind::Pie:
        p.moveTo(c);
        p.arcTo(r, a0, sweep);
        p.closeSubpath();
        break;
    }
    const QPointF endPoint = p.currentPosition();
    if (!aligned)
        p = mapped(p);
    if (kind == ArcKind::ArcTo) {
        // In the aligned case the end point is in pixels and must go back through the inverse,
        // because the position is kept in logical units.
        dc.position = aligned ? Transform().inverted().map(endPoint) : endPoint;
        if (inPath_) {
            // Joining the path to the open figure keeps it one figure, so a later close reaches
            // back to its first point.
            if (figureOpen_)
                path_.connectPath(p);
            else
                path_.addPath(p);
            figureOpen_ = true;
            return;
        }
    }
    // Only chords and pies enclose an area. Open arcs are stroked and not filled.
    const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
    drawShape(p, closed, true);
}

QPolygonF Context::arcPolygon(QPointF centre, double radius, double startDeg, double sweepDeg) const
{
    QPainterPath p;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.arcMoveTo(box, startDeg);
    p.arcTo(box, startDeg, sweepDeg);
    // value(0) gives an empty polygon when there is no arc, which AngleArc tests for.
    return p.toSubpathPolygons().value(0);
}

void Context::AngleArc(QPointF centre, double radius, double startDeg, double sweepDeg)
{
    if (!std::isfinite(startDeg) || !std::isfinite(sweepDeg) || radius <= 0)
        return;
    // Limits the sweep to four full turns in either direction.
    sweepDeg = std::clamp(sweepDeg, -360.0 * 4, 360.0 * 4);
    const QPolygonF arc = arcPolygon(centre, radius, startDeg, sweepDeg);
    if (arc.isEmpty())
        return;
    // The arc is flattened in logical units and drawn as lines from the current position, so it
    // connects to the figure before it and moves the position to its end.
    PolylineTo(arc);
}

void Context::SetPixel(QPointF p, const QColor& color)
{
    if (inPath_)
        return;
    // The colour is written directly: the pen's raster operation plays no part here.
    Spend(1);
    resetPainter();
    painter_.fillRect(QRectF(toPixels(p), QSizeF(1, 1)), color);
}

// Takes a region already in pixels. Regions are not part of a path, so the call does nothing while
// one is open.
void Context::FillRegion(const QRegion& pixels, const Brush& brush)
{
    if (inPath_ || brush.style == BS_NULL)
        return;
    Spend(pixels.rectCount());
    if (!spendArea(pixels.boundingRect()))
        return;
    resetPainter();
    if (!applyRop2())
        return;
    QPainterPath p;
    p.addRegion(pixels);
    painter_.fillPath(p, qbrush(brush));
}

void Context::FrameRegion(const QRegion& pixels, const Brush& brush, QSizeF logicalSize)
{
    const QTransform t = Transform();
    // The frame is at least one pixel thick, however small the scale, so that it does not vanish.
    const int w = int(std::clamp(std::round(std::abs(logicalSize.width() * t.m11())), 1.0, 4096.0));
    const int h = int(std::clamp(std::round(std::abs(logicalSize.height() * t.m22())), 1.0, 4096.0));
    // A pixel is interior when the places w to its left and right and h above and below it are all
    // in the region. For a box from 0 to 100 with w = 3 this leaves 3 to 97, and subtracting it
    // leaves a rim of 3 pixels.
    const QRegion inner = pixels.intersected(pixels.translated(w, 0))
                              .intersected(pixels.translated(-w, 0))
                              .intersected(pixels.translated(0, h))
                              .intersected(pixels.translated(0, -h));
    FillRegion(pixels.subtracted(inner), brush);
}

void Context::InvertRegion(const QRegion& pixels)
{
    if (inPath_)
        return;
    Spend(pixels.rectCount());
    if (!spendArea(pixels.boundingRect()))
        return;
    resetPainter();
    // This mode looks only at the destination, so the black below stands for no colour. Calling
    // twice on the same region restores the picture.
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    QPainterPath p;
    p.addRegion(pixels);
    painter_.fillPath(p, Qt::black);
}

// ---------------------------------------------------------------- text

QString Context::DecodeAnsi(const uint8_t* bytes, std::size_t count) const
{
    QString out;
    const int charset = dc.font.charset;
    // Symbol bytes are kept as they are, as characters 0 to 255. TextOut translates them later, by
    // the face name.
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
            // A string with a single invalid sequence is decoded again as a whole by the fallback
            // below, so no byte is lost to a replacement character.
            if (!decoder.hasError())
                return out;
            out.clear();
        }
    }
    out.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252[b - 0x80]) : QChar(b));
    }
    return out;
}

QFont Context::qfont(double heightPx, double widthPx, double& stretch) const
{
    const Font& f = dc.font;
    QFont q(f.face.isEmpty() ? QStringLiteral("Arial") : f.face);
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
    // GDI places characters by their plain advances. Kerning would pull some pairs closer
    // together.
    q.setKerning(false);
    double em = heightPx;
    if (f.height > 0) {
        // A positive height is the cell height: ascent plus descent.
        QFont probe = q;
        // The face's proportions are measured at 100 pixels. If ascent and descent add up to 112
        // there, a cell height of 56 gives an em size of 56 * 100 / 112 = 50.
        probe.setPixelSize(100);
        const QFontMetricsF pm(probe);
        const double cell = pm.ascent() + pm.descent();
        if (cell > 0)
            em = heightPx * 100 / cell;
    }
    stretch = 1;
    // Very large sizes are capped. A size that rounds to zero returns a default font, which
    // TextOut recognises by its pixel size and does not draw.
    const int px = int(std::lround(std::min(em, 20000.0)));
    if (px < 1)
        return QFont();
    q.setPixelSize(px);
    // Qt fonts have no free width in pixels, so the ratio goes back to the caller, who scales the
    // glyphs: a wanted width of 12 over a natural 8 gives 1.5. A width of zero keeps the natural
    // shape.
    if (widthPx > 0) {
        const double natural = QFontMetricsF(q).averageCharWidth();
        if (natural > 0)
            stretch = std::clamp(widthPx / natural, 0.05, 20.0);
    }
    return q;
}

void Context::TextOut(QPointF ref, const QString& textIn, const std::vector<double>& dx, int options,
                      const QRectF* rect, bool followWorld)
{
    if (inPath_ || !Alive())
        return;
    // A character is charged as eight elements, since drawing a glyph costs more than a line
    // point.
    Spend(textIn.size() * 8);
    const QTransform t = Transform();
    resetPainter();

    // The rectangle is used only when an option asks for it. It is filled before the clip is
    // narrowed and before any text is drawn, and it works without text too.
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
    // Glyph indices belong to the font of the machine that made the file and cannot be shown as
    // characters, so only the rectangle is drawn for them.
    if (textIn.isEmpty() || (options & ETO_GLYPH_INDEX)) {
        // The painter's clip may have been narrowed above. Marking it stale makes the next drawing
        // set the real one again, and each later exit from here on does the same.
        clipDirty_ = true;
        return;
    }

    QString text = textIn;
    if (isSymbolFace(dc.font.face))
        for (QChar& ch : text) {
            const ushort u = ch.unicode();
            // Symbol characters come either as plain bytes or in the private range from 0xF020,
            // where the low byte is the code: 0xF061 is byte 0x61, the alpha.
            if (u < 0x100 || (u >= 0xF020 && u <= 0xF0FF))
                ch = SymbolToUnicode(uint8_t(u & 0xFF));
        }

    // The images of the two unit vectors give the pixels per logical unit along each axis.
    // Measured as lengths, they hold under rotation as well.
    const QPointF o = t.map(QPointF(0, 0));
    const QPointF ux = t.map(QPointF(1, 0)) - o;
    const QPointF uy = t.map(QPointF(0, 1)) - o;
    const double xScale = std::hypot(ux.x(), ux.y());
    const double yScale = std::hypot(uy.x(), uy.y());
    if (!(xScale > 0) || !(yScale > 0) || !std::isfinite(xScale) || !std::isfinite(yScale)) {
        clipDirty_ = true;
        return;
    }
    const Font& f = dc.font;
    // Height 0 asks for a default size, taken as 16 pixels whatever the mapping. The sign only
    // tells cell from em height, which qfont looks up itself.
    const double heightPx = f.height == 0 ? 16.0 : std::abs(double(f.height)) * yScale;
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
    // A horizontal axis, even a mirrored one, leaves the angle at zero, so that mirrored text does
    // not turn upside down.
    if (followWorld && !(std::abs(ux.y()) < 1e-9 * xScale))
        angle = std::atan2(ux.y(), ux.x()) * 180 / M_PI;
    // The escapement counts tenths of a degree counter-clockwise, while Qt turns clockwise on
    // screen for positive angles: 900 becomes -90.
    angle -= f.escapement / 10.0;

    // Character advances in pixels.
    const qsizetype n = text.size();
    std::vector<double> adv(std::size_t(n), 0.0);
    // Placed text is drawn character by character. Without given spacing the string is drawn in
    // one piece, which lets Qt join and shape it.
    const bool placed = !dx.empty() || dc.textCharExtra != 0;
    double total = 0;
    if (!dx.empty()) {
        // Characters beyond the end of the spacing list get no advance of their own.
        for (qsizetype i = 0; i < n; ++i)
            adv[std::size_t(i)] = i < qsizetype(dx.size()) ? dx[std::size_t(i)] * xScale : 0;
    } else if (placed) {
        const double extra = dc.textCharExtra * xScale;
        for (qsizetype i = 0; i < n; ++i)
            adv[std::size_t(i)] = fm.horizontalAdvance(text.at(i)) * stretch + extra;
    }
    // The total width must come from the same advances the drawing uses, or centred and
    // right-aligned text would be off.
    if (placed)
        for (double a : adv)
            total += a;
    else
        total = fm.horizontalAdvance(text) * stretch;
    if (!std::isfinite(total))
        total = 0;

    // In this mode the text starts at the current position and the point passed in is ignored.
    QPointF refPt = (dc.textAlign & TA_UPDATECP) ? dc.position : ref;
    const QPointF anchor = t.map(refPt);
    double x0 = 0;
    // x0 is where the text begins along the baseline: 0 for left, -50 for centred text 100 pixels
    // wide, -100 for right-aligned.
    switch (dc.textAlign & TA_HORZ_MASK) {
    case TA_RIGHT: x0 = -total; break;
    case TA_CENTER: x0 = -total / 2; break;
    default: break;
    }
    // The baseline offset grows downwards. By default the reference is the top of the cell, so the
    // baseline lies one ascent below it. For bottom alignment it lies one descent above.
    double baseline = fm.ascent();
    switch (dc.textAlign & TA_VERT_MASK) {
    case TA_BASELINE: baseline = 0; break;
    case TA_BOTTOM: baseline = -fm.descent(); break;
    default: break;
    }
    if (dc.textAlign & TA_UPDATECP) {
        // The advance goes back to logical units: 80 pixels at scale 2 move the position by 40. On
        // a mirrored axis it is subtracted, so that it still moves with the text. Centred text
        // leaves the position alone.
        const double logicalAdvance = total / xScale * (ux.x() < 0 ? -1 : 1);
        if ((dc.textAlign & TA_HORZ_MASK) == TA_RIGHT)
            dc.position.rx() -= logicalAdvance;
        else if ((dc.textAlign & TA_HORZ_MASK) != TA_CENTER)
            dc.position.rx() += logicalAdvance;
    }

    // The text gets a coordinate system of its own, with its origin at the reference point and x
    // along the baseline. The cell is given in that system and turns with the text.
    QTransform frame;
    frame.translate(clampCoord(anchor.x()), clampCoord(anchor.y()));
    frame.rotate(angle);
    const QRectF cell(x0, baseline - fm.ascent(), total, fm.ascent() + fm.descent());
    if (!spendArea(frame.mapRect(cell))) {
        clipDirty_ = true;
        return;
    }
    painter_.setTransform(frame * base_);
    // When the whole rectangle was filled already, a second fill behind the characters is not
    // needed.
    if (dc.bkMode == OPAQUE && !(options & ETO_OPAQUE))
        painter_.fillRect(cell, dc.bkColor);
    // Otherwise the painter would lay its own background behind each drawn piece, over the edges
    // of neighbouring glyphs.
    painter_.setBackgroundMode(Qt::TransparentMode);
    painter_.setFont(font);
    painter_.setPen(dc.textColor);
    const QTransform glyphScale = QTransform::fromScale(stretch, 1);
    if (!placed) {
        // Read from left to right: the glyphs are stretched about their own origin, moved to their
        // start on the baseline, turned with the frame, and last put under the caller's transform.
        // Stretching later would shift the start as well.
        painter_.setTransform(glyphScale * QTransform::fromTranslate(x0, baseline) * frame * base_);
        painter_.drawText(QPointF(0, 0), text);
    } else {
        double x = x0;
        for (qsizetype i = 0; i < n; ++i) {
            qsizetype len = 1;
            double a = adv[std::size_t(i)];
            // The two halves of a surrogate pair are one character and must be drawn together.
            // Their advances are added, and the index skips the second half.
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

// ---------------------------------------------------------------- raster operations

void Context::drawImage(const QImage& image, const QRectF& src, QPointF destPos, QSizeF destSize, bool smooth)
{
    const QTransform t = Transform();
    // Three mapped corners fix the target in full, including rotation, shear and mirroring.
    const QPointF p0 = t.map(destPos);
    const QPointF p1 = t.map(destPos + QPointF(destSize.width(), 0));
    const QPointF p2 = t.map(destPos + QPointF(0, destSize.height()));
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // With straight edges the target is rounded to whole pixels, so adjoining images meet without
    // gaps. A target that rounds to nothing is left out.
    if (std::abs(p1.y() - p0.y()) < 1e-6 && std::abs(p2.x() - p0.x()) < 1e-6) {
        const long x0 = std::lround(clampCoord(p0.x())), x1 = std::lround(clampCoord(p1.x()));
        const long y0 = std::lround(clampCoord(p0.y())), y1 = std::lround(clampCoord(p2.y()));
        if (x0 == x1 || y0 == y1)
            return;
        const QRect target(QPoint(int(std::min(x0, x1)), int(std::min(y0, y1))),
                           QSize(int(std::abs(x1 - x0)), int(std::abs(y1 - y0))));
        if (!spendArea(target))
            return;
        // The target rectangle has no negative size, so the pixels are mirrored instead, in a copy
        // of just the part needed.
        if (x1 < x0 || y1 < y0) {
            const QImage part = image.copy(src.toAlignedRect()).mirrored(x1 < x0, y1 < y0);
            painter_.drawImage(target, part);
        } else {
            painter_.drawImage(QRectF(target), image, src);
        }
        return;
    }
    const double sw = src.width(), sh = src.height();
    if (sw <= 0 || sh <= 0)
        return;
    // The matrix takes source pixels to the target: its first row is the mapped top edge divided
    // by the source width, its second row the left edge divided by the height. A source 100 pixels
    // wide on an edge of 200 gives a factor of 2.
    const QTransform m((p1.x() - p0.x()) / sw, (p1.y() - p0.y()) / sw, (p2.x() - p0.x()) / sh,
                       (p2.y() - p0.y()) / sh, p0.x(), p0.y());
    if (!usableTransform(m) || !spendArea(m.mapRect(QRectF(0, 0, sw, sh))))
        return;
    // The source's corner is moved to the origin first, because the matrix expects the part to
    // begin there.
    painter_.setTransform(QTransform::fromTranslate(-src.x(), -src.y()) * m * base_);
    painter_.drawImage(src.topLeft(), image, src);
    painter_.setTransform(base_);
}

namespace {
// The part of src inside the image; the destination shrinks with it.
bool clipSource(const QImage& image, QRectF& src, QPointF& destPos, QSizeF& destSize)
{
    if (src.width() <= 0 || src.height() <= 0)
        return false;
    const QRectF inside = src.intersected(QRectF(image.rect()));
    if (inside.isEmpty())
        return false;
    if (inside != src) {
        // Source -10 to 90 on a destination 200 wide has a factor of 2. Ten columns lie outside
        // the image, so the destination starts 20 further on and becomes 180 wide. Without this
        // the visible part would be stretched over the full size.
        const double kx = destSize.width() / src.width(), ky = destSize.height() / src.height();
        destPos += QPointF((inside.left() - src.left()) * kx, (inside.top() - src.top()) * ky);
        destSize = QSizeF(inside.width() * kx, inside.height() * ky);
        src = inside;
    }
    return true;
}
} // namespace

// For operations that do not depend on a source. Blit has tested that before it calls.
void Context::patBlt(QPointF destPos, QSizeF destSize, uint8_t r)
{
    const QTransform t = Transform();
    QPainterPath area;
    if (axisAligned()) {
        area.addRect(QRectF(roundedRect(t.map(destPos), t.map(destPos + QPointF(destSize.width(), destSize.height())))));
    } else {
        QPainterPath p;
        p.addRect(QRectF(destPos, destSize).normalized());
        area = mapped(p);
    }
    if (area.isEmpty() || !spendArea(area.boundingRect()))
        return;
    resetPainter();
    // These four results do not depend on the pattern, so they are drawn even when the null brush
    // is selected.
    switch (r) {
    case 0x00: painter_.fillPath(area, Qt::black); return;
    case 0xFF: painter_.fillPath(area, Qt::white); return;
    case 0xAA: return;
    case 0x55:
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillPath(area, Qt::black);
        return;
    default: break;
    }
    if (auto mode = patternRop(r)) {
        if (dc.brush.style == BS_NULL)
            return;
        painter_.setCompositionMode(*mode);
        painter_.fillPath(area, qbrush(dc.brush));
        return;
    }
    // Any other operation, with the brush taken as its colour.
    const uint32_t p = dc.brush.color.rgb();
    // a is the result over a black destination and b over a white one. Where a bit of a and b
    // differs, the destination matters. The first pass keeps the destination only in those bits
    // and the second XORs a onto it: a destination bit of 0 gives a, and a bit of 1 gives (a ^ b)
    // ^ a = b.
    const uint32_t a = rop3(r, p, 0, 0) | 0xFF000000u;
    const uint32_t b = rop3(r, p, 0, 0xFFFFFFFFu) | 0xFF000000u;
    painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter_.fillPath(area, QColor::fromRgb((a ^ b) | 0xFF000000u));
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_.fillPath(area, QColor::fromRgb(a));
}

void Context::Blit(const BlitSource* source, const QRectF& srcIn, QPointF destPos, QSizeF destSize, uint32_t rop)
{
    if (inPath_ || !Alive())
        return;
    Spend(1);
    // The operation's index is the third byte of the code: 0x00CC0020, a plain copy, gives 0xCC.
    const uint8_t r = uint8_t((rop >> 16) & 0xFF);
    // Compares the results for a source bit of one with those for zero. For 0xCC they are 0x33 and
    // 0x00, so the source matters. For 0xF0 both are 0x30, so the call can do without an image.
    const bool usesSource = ((r >> 2) & 0x33) != (r & 0x33);
    if (!usesSource) {
        patBlt(destPos, destSize, r);
        return;
    }
    if (!source || source->image.isNull())
        return;
    QRectF src = srcIn;
    if (!clipSource(source->image, src, destPos, destSize))
        return;
    QImage image = source->image;
    // A monochrome bitmap shows its zero bits in the text colour and its one bits in the
    // background colour of the moment. Only the local copy is recoloured.
    if (source->monochromeDdb) {
        image.setColorTable({dc.textColor.rgb(), dc.bkColor.rgb()});
    }
    resetPainter();
    const bool smooth = dc.stretchMode == HALFTONE;
    if (auto mode = sourceRop(r)) {
        // The bitwise modes are meant for the colour bits, so an alpha channel is dropped before
        // they are used.
        if (*mode != QPainter::CompositionMode_SourceOver && image.hasAlphaChannel())
            image = image.convertToFormat(QImage::Format_RGB32);
        painter_.setCompositionMode(*mode);
        // Smoothing is kept for plain copies. Mixed colours at the edges would give meaningless
        // bits in an AND or XOR.
        drawImage(image, src, destPos, destSize, smooth && *mode == QPainter::CompositionMode_SourceOver);
        return;
    }
    // Any other operation: result = A xor ((A xor B) and D), where A is the
    // result over a black destination and B over a white one.
    const QRect s = src.toAlignedRect().intersected(image.rect());
    if (s.isEmpty())
        return;
    QImage part = image.copy(s).convertToFormat(QImage::Format_RGB32);
    QImage a(part.size(), QImage::Format_RGB32);
    QImage c(part.size(), QImage::Format_RGB32);
    if (a.isNull() || c.isNull())
        return;
    // This path computes each source pixel here, so the work is charged by the size of the source
    // as well as by the area painted.
    Spend(int64_t(part.width()) * part.height() / 16);
    const uint32_t p = dc.brush.color.rgb();
    bool needsDestination = false;
    for (int y = 0; y < part.height(); ++y) {
        const auto* sp = reinterpret_cast<const uint32_t*>(part.constScanLine(y));
        auto* ap = reinterpret_cast<uint32_t*>(a.scanLine(y));
        auto* cp = reinterpret_cast<uint32_t*>(c.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const uint32_t va = rop3(r, p, sp[x], 0);
            const uint32_t vb = rop3(r, p, sp[x], 0xFFFFFFFFu);
            ap[x] = va | 0xFF000000u;
            cp[x] = (va ^ vb) | 0xFF000000u;
            // Notes whether the result depends on the destination at any pixel. If it does not,
            // one plain copy of a is enough.
            needsDestination |= ((va ^ vb) & 0x00FFFFFFu) != 0;
        }
    }
    const QRectF local(0, 0, part.width(), part.height());
    if (needsDestination) {
        // The AND must come first: it clears the destination bits that do not count, and the XOR
        // then puts in the result. The other way round it would erase part of a. Both passes go
        // without smoothing so that they hit the same pixels.
        painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        drawImage(c, local, destPos, destSize, false);
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    } else {
        painter_.setCompositionMode(QPainter::CompositionMode_Source);
    }
    drawImage(a, local, destPos, destSize, false);
}

void Context::AlphaBlit(const QImage& premultiplied, const QRectF& srcIn, QPointF destPos, QSizeF destSize,
                        int constAlpha)
{
    if (inPath_ || !Alive() || premultiplied.isNull())
        return;
    Spend(1);
    QRectF src = srcIn;
    if (!clipSource(premultiplied, src, destPos, destSize))
        return;
    resetPainter();
    // The constant alpha multiplies the alpha of the pixels: 128 draws them at about half their
    // strength. Values outside 0 to 255 are clamped.
    painter_.setOpacity(std::clamp(constAlpha, 0, 255) / 255.0);
    drawImage(premultiplied, src, destPos, destSize, true);
}

void Context::TransparentBlit(const QImage& image, const QRectF& srcIn, QPointF destPos, QSizeF destSize, QRgb key)
{
    if (inPath_ || !Alive() || image.isNull())
        return;
    Spend(1);
    QRectF src = srcIn;
    if (!clipSource(image, src, destPos, destSize))
        return;
    const QRect s = src.toAlignedRect().intersected(image.rect());
    // The format needs an alpha channel, because matching pixels are set to 0, which is fully
    // transparent.
    QImage part = image.copy(s).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        // The top byte is left out of the comparison, since it may differ between the image and
        // the key.
        for (int x = 0; x < part.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu))
                line[x] = 0;
    }
    resetPainter();
    // Drawn without smoothing, which would blend the edges of the cut-out areas.
    drawImage(part, QRectF(0, 0, part.width(), part.height()), destPos, destSize, false);
}

void Context::GradientRect(const Vertex& a, const Vertex& b, bool vertical)
{
    if (inPath_ || !Alive())
        return;
    Spend(1);
    const QPointF pa = toPixels(a.p), pb = toPixels(b.p);
    const QRectF area = QRectF(roundedRect(pa, pb));
    if (area.isEmpty() || !spendArea(area))
        return;
    resetPainter();
    // The gradient line runs along one axis only, from the first corner to the second, so the
    // colours follow the corners even when the second lies to the left or above.
    QLinearGradient g(pa, vertical ? QPointF(pa.x(), pb.y()) : QPointF(pb.x(), pa.y()));
    g.setColorAt(0, a.c);
    g.setColorAt(1, b.c);
    painter_.fillRect(area, g);
}

void Context::GradientTriangle(const Vertex& a, const Vertex& b, const Vertex& c)
{
    if (inPath_ || !Alive())
        return;
    Spend(3);
    // Shaded in the mean colour of its corners.
    const QColor mean((a.c.red() + b.c.red() + c.c.red()) / 3, (a.c.green() + b.c.green() + c.c.green()) / 3,
                      (a.c.blue() + b.c.blue() + c.c.blue()) / 3);
    // Painted straight with the mean colour: neither the pen nor the selected raster operation has
    // a part in it.
    QPainterPath p;
    p.moveTo(toPixels(a.p));
    p.lineTo(toPixels(b.p));
    p.lineTo(toPixels(c.p));
    p.closeSubpath();
    if (!spendArea(p.boundingRect()))
        return;
    resetPainter();
    painter_.fillPath(p, mean);
}

// ---------------------------------------------------------------- paths

void Context::BeginPath()
{
    // A path that was begun and not used is thrown away. From here until inPath_ is cleared,
    // shapes are gathered instead of painted.
    path_ = QPainterPath();
    inPath_ = true;
    figureOpen_ = false;
}

void Context::AbortPath()
{
    path_ = QPainterPath();
    inPath_ = false;
    figureOpen_ = false;
}

// Later lines start a new figure at the current position, which closing does not move.
void Context::CloseFigure()
{
    if (inPath_ && !path_.isEmpty()) {
        path_.closeSubpath();
        figureOpen_ = false;
    }
}

void Context::FillPath()
{
    // drawShape would add the shape to the path again if a path were still open. The path is
    // copied first because AbortPath empties it. StrokePath and StrokeAndFillPath keep the same
    // order.
    inPath_ = false;
    const QPainterPath p = path_;
    AbortPath();
    drawShape(p, true, false);
}

void Context::StrokePath()
{
    inPath_ = false;
    const QPainterPath p = path_;
    AbortPath();
    drawShape(p, false, true);
}

void Context::StrokeAndFillPath()
{
    inPath_ = false;
    const QPainterPath p = path_;
    AbortPath();
    drawShape(p, true, true);
}

void Context::SelectClipPath(int mode)
{
    // The path is used up by this call, even when the mode turns out to be unknown and the clip
    // stays.
    QPainterPath p = path_;
    AbortPath();
    p.setFillRule(dc.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    Spend(p.elementCount());
    QPainterPath area;
    area.addRect(QRectF(baseClip_.boundingRect()).adjusted(-2, -2, 2, 2));
    // A path that reaches far outside is cut to the visible area, with a small margin, before it
    // is flattened, so that later steps work on moderate coordinates.
    if (!area.contains(p.boundingRect()))
        p = p.intersected(area);
    CombineClip(polygonRegion(p.toFillPolygon(), p.fillRule()), mode);
}

// Replaces the path by the outline of the stroke the current pen would draw, for a later fill or
// clip. The path is in pixels, so the pen width must be too.
void Context::WidenPath()
{
    if (path_.isEmpty())
        return;
    QPainterPathStroker stroker(qpen());
    stroker.setWidth(penPixels());
    path_ = stroker.createStroke(path_);
}

} // namespace gdi
