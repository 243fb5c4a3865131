// SPDX-License-Identifier: MIT
// The device context that Windows metafiles and enhanced metafiles are
// played into: the objects records create (pens, brushes, fonts, palettes,
// regions), the state SaveDC keeps (colours, modes, mapping, clipping), and
// the drawing operations both formats reduce to, carried out on a QPainter.
//
// Geometry is mapped to the painter's pixels here and drawn there without
// anti-aliasing, as the classic device context draws; text is anti-aliased.
// Every operation is bounded: coordinates are clamped, sizes capped, and a
// work budget stops a hostile file from keeping the painter busy for ever.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

namespace gdi {

// Values shared by both formats.
enum : int {
    // background modes
    TRANSPARENT = 1, OPAQUE = 2,
    // polygon fill modes
    ALTERNATE = 1, WINDING = 2,
    // map modes
    MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
    MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8,
    // pen styles
    PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0x0F,
    PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000, PS_GEOMETRIC = 0x10000,
    // brush styles and hatches
    BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_INDEXED = 4, BS_DIBPATTERN = 5,
    BS_DIBPATTERNPT = 6, BS_PATTERN8X8 = 7, BS_DIBPATTERN8X8 = 8, BS_MONOPATTERN = 9,
    HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5,
    // text alignment
    TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_HORZ_MASK = 6, TA_BOTTOM = 8, TA_BASELINE = 24,
    TA_VERT_MASK = 24,
    // text-out options
    ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_GLYPH_INDEX = 0x10, ETO_NO_RECT = 0x100, ETO_SMALL_CHARS = 0x200,
    ETO_PDY = 0x2000,
    // clip combination
    RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5,
    // binary raster operations
    R2_BLACK = 1, R2_NOP = 11, R2_COPYPEN = 13, R2_WHITE = 16,
    // arc direction
    AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2,
    // stretch modes
    HALFTONE = 4,
    SYMBOL_CHARSET = 2,
};

// Ternary raster operations used by name.
enum : uint32_t {
    SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
    PATCOPY = 0x00F00021, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
};

struct Pen {
    int style = PS_SOLID;
    double width = 0;          // logical units; 0 draws one pixel wide
    bool cosmetic = false;     // always one pixel wide, whatever the mapping
    QColor color = Qt::black;
    std::vector<double> dashes; // user style, in logical units
};

struct Brush {
    int style = BS_SOLID;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;            // pattern brushes
    bool monoPattern = false;  // 1-bit pattern drawn in the text and background colours
};

struct Font {
    QString face;
    int height = 0;
    int width = 0;
    int escapement = 0;        // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1;
    int pitchAndFamily = 0;
};

// Colour tables are shared, not copied, by the states SaveDC keeps.
using Colors = std::shared_ptr<const std::vector<QRgb>>;

struct Palette {
    Colors entries;
};

// A region object: rectangles in logical units (Windows metafiles) or in
// reference-device pixels (enhanced metafiles).
struct Region {
    std::vector<QRect> rects;
};

using Object = std::variant<std::monostate, Pen, Brush, Font, Palette, Region>;

// Everything SaveDC saves.
struct DcState {
    Pen pen;
    Brush brush;
    Font font;
    Colors palette;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    int rop2 = R2_COPYPEN;
    int stretchMode = 1;
    int textAlign = 0;
    int textCharExtra = 0;
    int arcDirection = AD_COUNTERCLOCKWISE;
    int mapMode = MM_TEXT;
    QPointF windowOrg{0, 0};
    QPointF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QPointF viewportExt{1, 1};
    QTransform world;
    bool clipped = false;
    QRegion clip;              // painter pixels
    QPointF position;          // current position, logical
};

// A bitmap as a blit reads it.
struct BlitSource {
    QImage image;              // top-down
    bool monochromeDdb = false; // 1-bit device bitmap: 0 takes the text colour, 1 the background
};

class Context {
public:
    enum class Mapping { WindowToDest, Device };

    // Draws into dest of the painter. With WindowToDest (Windows metafiles)
    // the window the file sets is stretched over dest; with Device (enhanced
    // metafiles) the file's reference device is mapped by deviceToDest.
    Context(QPainter& painter, const QRectF& dest, Mapping mapping, const QTransform& deviceToDest = QTransform(),
            double pixelsPerMmX = 96 / 25.4, double pixelsPerMmY = 96 / 25.4);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    DcState dc;

    // False once the work budget is spent: the player stops.
    bool Alive() const { return budget_ > 0; }
    void Spend(int64_t work) const { budget_ -= work + 1; }

    // Object table. Windows metafiles fill the lowest free slot; enhanced
    // metafiles name the slot.
    void SetObjectCount(std::size_t count);
    int AddObject(Object object);
    void PutObject(uint32_t index, Object object);
    void DeleteObject(uint32_t index);
    const Object* ObjectAt(uint32_t index) const;
    void SelectObject(uint32_t index);
    void SelectStockObject(uint32_t stock);
    void SelectPalette(uint32_t index);

    // The selected palette's colours.
    const std::vector<QRgb>& PaletteColors() const;
    // A COLORREF, palette indices resolved through the selected palette.
    QColor Color(uint32_t colorRef) const;

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF p);
    void SetWindowExt(QPointF e);
    void SetViewportOrg(QPointF p);
    void SetViewportExt(QPointF e);
    void ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
    void ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    void SetWorldTransform(const QTransform& t);
    void ModifyWorldTransform(const QTransform& t, int mode);
    void StateChanged() { transformValid_ = false; }
    QTransform Transform() const; // logical to painter pixels

    void SaveDC();
    void RestoreDC(int which);

    // Clipping.
    void IntersectClipRect(const QRectF& logical);
    void ExcludeClipRect(const QRectF& logical);
    void CombineClip(const QRegion& pixels, int mode);
    void ResetClip();
    void OffsetClip(QPointF logical);
    QRegion LogicalRegion(const Region& region) const;  // logical rectangles to pixels
    QRegion DeviceRegion(const Region& region) const;   // reference-device rectangles to pixels

    // Drawing, in logical units.
    void MoveTo(QPointF p);
    void LineTo(QPointF p);
    void Polyline(const QPolygonF& points);
    void PolylineTo(const QPolygonF& points);
    void PolyBezier(const QPolygonF& points, bool fromCurrent);
    void PolyDraw(const QPolygonF& points, const std::vector<uint8_t>& types);
    void Polygon(const QPolygonF& points);
    void PolyPolygon(const std::vector<QPolygonF>& polygons);
    void PolyPolyline(const std::vector<QPolygonF>& lines);
    void Rectangle(const QRectF& box);
    void RoundRect(const QRectF& box, QSizeF corner);
    void Ellipse(const QRectF& box);
    enum class ArcKind { Arc, ArcTo, Chord, Pie };
    void Arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end);
    void AngleArc(QPointF centre, double radius, double startDeg, double sweepDeg);
    void SetPixel(QPointF p, const QColor& color);
    void FillRegion(const QRegion& pixels, const Brush& brush);
    void FrameRegion(const QRegion& pixels, const Brush& brush, QSizeF logicalSize);
    void InvertRegion(const QRegion& pixels);

    // Text at a logical reference point; dx in logical units per character.
    void TextOut(QPointF ref, const QString& text, const std::vector<double>& dx, int options, const QRectF* rect,
                 bool followWorld);
    // The text of an ANSI record in the selected font's character set.
    QString DecodeAnsi(const uint8_t* bytes, std::size_t count) const;

    // Raster operations. dest: logical corner and extent (either may be
    // negative, mirroring); src: pixels of the source, top-down.
    void Blit(const BlitSource* source, const QRectF& src, QPointF destPos, QSizeF destSize, uint32_t rop);
    void AlphaBlit(const QImage& premultiplied, const QRectF& src, QPointF destPos, QSizeF destSize, int constAlpha);
    void TransparentBlit(const QImage& image, const QRectF& src, QPointF destPos, QSizeF destSize, QRgb key);
    struct Vertex {
        QPointF p;
        QColor c;
    };
    void GradientRect(const Vertex& a, const Vertex& b, bool vertical);
    void GradientTriangle(const Vertex& a, const Vertex& b, const Vertex& c);

    // Paths (enhanced metafiles).
    void BeginPath();
    void EndPath() { inPath_ = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath(int mode);
    void WidenPath();

private:
    QPointF toPixels(QPointF p) const;
    // The open figure through the points, in pixels.
    QPainterPath pixelPath(const QPolygonF& points) const;
    QPainterPath mapped(const QPainterPath& logical) const;
    bool axisAligned() const;
    QRectF pixelBox(const QRectF& box) const;
    QRegion polygonRegion(const QPolygonF& pixels, Qt::FillRule rule) const;
    QRegion boxRegion(const QRectF& logical) const; // rounded, right and bottom one pixel in
    void drawShape(const QPainterPath& pixels, bool fill, bool stroke);
    void addToPath(const QPainterPath& pixels, bool continueFigure);
    bool applyRop2();
    double penPixels() const;
    QPen qpen() const;
    QBrush qbrush(const Brush& b) const;
    void applyClip();
    void resetPainter();
    void drawImage(const QImage& image, const QRectF& src, QPointF destPos, QSizeF destSize, bool smooth);
    QRegion fullRegion() const { return baseClip_; }
    QFont qfont(double heightPx, double widthPx, double& stretch) const;
    bool spendArea(const QRectF& pixels);
    void patBlt(QPointF destPos, QSizeF destSize, uint8_t rop);
    QPolygonF arcPolygon(QPointF centre, double radius, double startDeg, double sweepDeg) const;

    QPainter& painter_;
    QRectF dest_;
    Mapping mapping_;
    QTransform deviceToDest_;
    double pxPerMmX_;
    double pxPerMmY_;
    QTransform base_;          // the painter's own transform when we started
    QRegion baseClip_;         // dest, within the painter's own clip
    mutable QTransform transform_;
    mutable bool transformValid_ = false;
    bool clipDirty_ = true;
    mutable int64_t budget_;
    double areaBudget_ = 0;
    std::vector<Object> objects_;
    std::size_t firstFree_ = 0;     // no free slot below this one
    std::vector<DcState> saved_;
    int savedOverflow_ = 0;
    bool inPath_ = false;
    bool figureOpen_ = false;
    QPainterPath path_;        // painter pixels
};

// Unicode for one byte of the Symbol font.
QChar SymbolToUnicode(uint8_t c);

} // namespace gdi
