// SPDX-License-Identifier: MIT
// The drawing context: construction, the symbol font's characters and the
// object table (pens, brushes, fonts, palettes). Mapping and clipping,
// shapes, text, raster operations and paths are in the Gdi*.cpp files
// beside this one.
#include "platform/codecs/metafile/GdiInternal.h"

namespace gdi {

using namespace internal;

// Bytes outside the two tables, 0x00 to 0x1F and 0x7F to 0x9F, come back unchanged as code points.
// For example 0x61 reads low[0x41], which is 0x03B1, the Greek alpha.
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
    if (c >= 0x20 && c <= 0x7E)
        return QChar(low[c - 0x20]);
    // No upper test is needed: a uint8_t stops at 0xFF, which gives index 0x5F, the last entry of
    // the table.
    if (c >= 0xA0)
        return QChar(high[c - 0xA0]);
    return QChar(c);
}

Context::Context(QPainter& painter, const QRectF& dest, Mapping mapping, const QTransform& deviceToDest,
                 double pixelsPerMmX, double pixelsPerMmY)
    : painter_(painter), dest_(dest), mapping_(mapping), deviceToDest_(deviceToDest), pxPerMmX_(pixelsPerMmX),
      pxPerMmY_(pixelsPerMmY), budget_(kElementBudget)
{
    // Paired with the restore() in the destructor, so the hints set below don't outlast the
    // context. The painter is held by reference and must outlive it.
    painter_.save();
    base_ = painter_.worldTransform();
    const QRegion destRegion(dest.toAlignedRect());
    // A painter without clipping reports an empty clip region, and intersecting with that would
    // leave nothing to draw on, hence the test.
    baseClip_ = painter_.hasClipping() ? painter_.clipRegion().intersected(destRegion) : destRegion;
    const QRect area = baseClip_.boundingRect();
    // Filling the picture some sixty times over is more than any real
    // file asks for; beyond that the play stops.
    areaBudget_ = 64.0 * double(area.width()) * double(area.height()) + double(1 << 26);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.font = systemFont();
    dc.palette = defaultPalette();
}

Context::~Context() { painter_.restore(); }

// ---------------------------------------------------------------- objects

void Context::SetObjectCount(std::size_t count) { objects_.resize(std::min(count, kMaxObjects)); }

// Returns the slot used, or -1 when the table is full. With slots 0 to 2 taken and slot 1 then
// deleted, the next object goes into slot 1 and the search after that starts at 2.
int Context::AddObject(Object object)
{
    // The search for the lowest free slot is paid for: a file that keeps a
    // full table busy cannot make every new object cost the whole table.
    for (std::size_t i = firstFree_; i < objects_.size(); ++i)
        if (std::holds_alternative<std::monostate>(objects_[i])) {
            Spend(int64_t(i - firstFree_));
            objects_[i] = std::move(object);
            firstFree_ = i + 1;
            return int(i);
        }
    // SetObjectCount can shrink the table and leave firstFree_ beyond its end; without the min the
    // unsigned subtraction would wrap to a huge cost.
    Spend(int64_t(objects_.size() - std::min(firstFree_, objects_.size())));
    // The whole table is now known to be occupied, so a further call won't walk it again until a
    // deletion or PutObject lowers the mark.
    firstFree_ = objects_.size();
    if (objects_.size() >= kMaxObjects)
        return -1;
    objects_.push_back(std::move(object));
    firstFree_ = objects_.size();
    return int(objects_.size() - 1);
}

// Replaces whatever the slot held. Index 5 in a table of 3 grows it to 6 and leaves slots 3 and 4
// empty; an index at or past kMaxObjects is dropped.
void Context::PutObject(uint32_t index, Object object)
{
    if (index >= kMaxObjects)
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
    firstFree_ = 0; // slots named by the file: search from the start again
}

void Context::DeleteObject(uint32_t index)
{
    if (index < objects_.size()) {
        // The slot is emptied, not erased, so the other objects keep their indices. A pen, brush,
        // font or palette already selected stays in force, because dc holds its own copy or a
        // share of the colours.
        objects_[index] = std::monostate();
        firstFree_ = std::min<std::size_t>(firstFree_, index);
    }
}

// Null means out of range or empty. The pointer goes into the vector, so don't keep it across
// calls that add objects or resize the table.
const Object* Context::ObjectAt(uint32_t index) const
{
    if (index >= objects_.size() || std::holds_alternative<std::monostate>(objects_[index]))
        return nullptr;
    return &objects_[index];
}

// Selecting a region isn't remembered as a selection: it replaces the clip at once, using the
// mapping in force now. An empty slot or a palette without entries changes nothing.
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
    // The top bit is masked off, so 0x80000007 and 7 both select the black pen. Numbers without a
    // case, such as 9, leave the state as it was.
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
        // By GDI convention a negative height measures the characters and a positive one, as for
        // the fixed-pitch font above, the whole cell.
        f.height = -11;
        dc.font = f;
        break;
    }
    case 13:
    case 14: dc.font = systemFont(); break;
    case 15: dc.palette = defaultPalette(); break;
    // In GDI 18 and 19 are the DC brush and DC pen, whose colours can be changed; here they have
    // their default white and black.
    case 18: dc.brush = solidBrush(BS_SOLID, Qt::white); break;
    case 19: dc.pen = stockPen(PS_SOLID, Qt::black); break;
    default: break;
    }
}

void Context::SelectPalette(uint32_t index)
{
    // Any index with the top bit set means the default palette, whatever the lower bits say.
    if (index & 0x80000000u) {
        dc.palette = defaultPalette();
        return;
    }
    if (const Object* o = ObjectAt(index))
        if (auto* pal = std::get_if<Palette>(o))
            if (pal->entries)
                dc.palette = pal->entries;
}

const std::vector<QRgb>& Context::PaletteColors() const { return dc.palette ? *dc.palette : *defaultPalette(); }

// A top byte of 1 marks a palette index in the low 16 bits; any other value is read as red, green,
// blue from the lowest byte up, so 0x000080FF is red 255, green 128, blue 0.
QColor Context::Color(uint32_t ref) const
{
    if ((ref >> 24) == 1) {
        const uint32_t i = ref & 0xFFFF;
        // An empty table would make the modulo below divide by zero, so the default one steps in.
        // Indices past the end wrap: 18 in a 16-colour palette reads entry 2.
        const std::vector<QRgb>& pal = PaletteColors().empty() ? *defaultPalette() : PaletteColors();
        return QColor(pal[i % pal.size()]);
    }
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

} // namespace gdi
