// SPDX-License-Identifier: MIT
// Windows metafiles and enhanced metafiles: files built here record by
// record (exact pixels), the corpus files against their reference
// renderings (loosely: those are another renderer's anti-aliased output),
// and damaged input of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "CorpusSupport.h"
#include "TestSupport.h"
#include "imaging/PixelRoutines.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/metafile/Metafile.h"
#include "platform/Picture.h"

namespace {

// ------------------------------------------------------------------ builders

struct Bytes {
    std::vector<uint8_t> d;
    void u16(uint32_t v)
    {
        d.push_back(uint8_t(v));
        d.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void raw(const std::vector<uint8_t>& b) { d.insert(d.end(), b.begin(), b.end()); }
    void put32(std::size_t at, uint32_t v)
    {
        if (at + 4 <= d.size())
            std::memcpy(d.data() + at, &v, 4); // little-endian machine
    }
};

// An enhanced metafile: a header for a reference device, then records.
class Emf {
public:
    struct Reference {
        int devX, devY, mmX, mmY, umX, umY; // um 0: no micrometre fields
    };
    // A 96-dot screen, described exactly in micrometres.
    static constexpr Reference kScreen96{1920, 1080, 508, 286, 508000, 285750};

    // inclusiveFrame: the frame's right and bottom on the last pixel, as
    // some writers give it.
    Emf(int width, int height, Reference ref = kScreen96, bool inclusiveFrame = false)
    {
        const bool um = ref.umX > 0;
        h.u32(1);
        h.u32(um ? 108 : 88);
        for (int v : {0, 0, width - 1, height - 1})
            h.u32(uint32_t(v));
        const int inset = inclusiveFrame ? 1 : 0;
        for (int v : {0, 0, MulDiv(width, 2540, 96) - inset, MulDiv(height, 2540, 96) - inset})
            h.u32(uint32_t(v));
        h.u32(0x464D4520);
        h.u32(0x10000);
        h.u32(0); // bytes, filled in by Data()
        h.u32(0); // records
        h.u16(8); // handles
        h.u16(0);
        h.u32(0);
        h.u32(0);
        h.u32(0);
        for (int v : {ref.devX, ref.devY, ref.mmX, ref.mmY})
            h.u32(uint32_t(v));
        if (um) {
            h.u32(0);
            h.u32(0);
            h.u32(0);
            h.u32(uint32_t(ref.umX));
            h.u32(uint32_t(ref.umY));
        }
    }
    Emf& rec(uint32_t type, const std::vector<uint32_t>& params, const std::vector<uint8_t>& tail = {})
    {
        body.u32(type);
        body.u32(uint32_t(8 + 4 * params.size() + ((tail.size() + 3) & ~std::size_t(3))));
        for (uint32_t p : params)
            body.u32(p);
        body.raw(tail);
        while (body.d.size() % 4)
            body.d.push_back(0);
        ++records;
        return *this;
    }
    std::vector<uint8_t> Data() const
    {
        Bytes out = h;
        out.raw(body.d);
        out.u32(14); // EOF
        out.u32(20);
        out.u32(0);
        out.u32(16);
        out.u32(20);
        out.put32(48, uint32_t(out.d.size()));
        out.put32(52, uint32_t(records + 2));
        return out.d;
    }
    Bytes h, body;
    int records = 0;
};

// A Windows metafile with a placeable header (units per inch as given).
class Wmf {
public:
    Wmf(int left, int top, int right, int bottom, int inch, bool placeable = true) : placeable_(placeable)
    {
        if (placeable) {
            h.u32(0x9AC6CDD7);
            h.u16(0);
            for (int v : {left, top, right, bottom})
                h.u16(uint16_t(v));
            h.u16(uint16_t(inch));
            h.u32(0);
            h.u16(0);
        }
    }
    Wmf& rec(uint16_t function, const std::vector<int>& words)
    {
        body.u32(uint32_t(3 + words.size()));
        body.u16(function);
        for (int w : words)
            body.u16(uint16_t(w));
        return *this;
    }
    std::vector<uint8_t> Data() const
    {
        Bytes out = h;
        const std::size_t start = out.d.size();
        out.u16(1);
        out.u16(9);
        out.u16(0x300);
        out.u32(uint32_t((18 + body.d.size() + 6) / 2));
        out.u16(8);
        out.u32(0);
        out.u16(0);
        out.raw(body.d);
        out.u32(3); // EOF
        out.u16(0);
        (void)start;
        return out.d;
    }
    Bytes h, body;

private:
    bool placeable_;
};

ByteView view(const std::vector<uint8_t>& d) { return ByteView(d.data(), d.size()); }

std::unique_ptr<TBitmap> render(const std::vector<uint8_t>& data)
{
    const auto m = TMetafile::FromData(view(data));
    return GraphicToBitmap(m.get());
}

TColor at(const TBitmap& b, int x, int y) { return b.PixelColor(x, y); }

// A BITMAPINFOHEADER for a 24-bit bottom-up DIB and its rows.
std::vector<uint8_t> dib24Header(int w, int h)
{
    Bytes b;
    b.u32(40);
    b.u32(uint32_t(w));
    b.u32(uint32_t(h));
    b.u16(1);
    b.u16(24);
    for (int i = 0; i < 6; ++i)
        b.u32(0);
    return b.d;
}

std::vector<uint8_t> dib24Bits(const TBitmap& src)
{
    std::vector<uint8_t> bits;
    const std::size_t stride = ((std::size_t(src.Width()) * 3 + 3) / 4) * 4;
    for (int y = src.Height() - 1; y >= 0; --y) {
        const uint8_t* row = src.ConstScanLine(y);
        bits.insert(bits.end(), row, row + std::size_t(src.Width()) * 3);
        bits.resize(bits.size() + stride - std::size_t(src.Width()) * 3, 0);
    }
    return bits;
}

// EMR_STRETCHDIBITS drawing bits at (x, y), w x h, with the given raster operation.
void stretchDib(Emf& e, const TBitmap& src, int x, int y, uint32_t rop = 0x00CC0020)
{
    const std::vector<uint8_t> header = dib24Header(src.Width(), src.Height());
    const std::vector<uint8_t> bits = dib24Bits(src);
    const int w = src.Width(), h = src.Height();
    std::vector<uint8_t> tail = header;
    tail.insert(tail.end(), bits.begin(), bits.end());
    e.rec(81, {0, 0, uint32_t(w - 1), uint32_t(h - 1), uint32_t(x), uint32_t(y), 0, 0, uint32_t(w), uint32_t(h), 80,
               uint32_t(header.size()), uint32_t(80 + header.size()), uint32_t(bits.size()), 0, rop, uint32_t(w),
               uint32_t(h)},
          tail);
}

// ------------------------------------------------------------------ hand-made files

TEST(Metafile, StretchDibitsOnScreenReferencePlaysExactly)
{
    struct Case {
        int w, h;
        Emf::Reference ref;
        bool inclusiveFrame = false;
    };
    // Screens described in whole millimetres are a fraction of a percent
    // off 96 dots per inch; the picture must still come back pixel for pixel.
    const Case cases[] = {{7, 5, Emf::kScreen96}, {1, 1, Emf::kScreen96}, {301, 203, {1920, 1080, 508, 286, 0, 0}},
                          {640, 480, {1366, 768, 361, 203, 0, 0}}, {33, 17, {1024, 768, 271, 203, 271000, 203000}},
                          {1000, 3, Emf::kScreen96, true}};
    for (const Case& c : cases) {
        const TBitmap src = GradientBitmap(c.w, c.h);
        Emf e(c.w, c.h, c.ref, c.inclusiveFrame);
        stretchDib(e, src, 0, 0);
        const auto out = render(e.Data());
        ASSERT_EQ(out->Width(), c.w);
        ASSERT_EQ(out->Height(), c.h);
        EXPECT_EQ(out->PixelFormat(), TPixelFormat::pf24bit);
        long long differing = 0;
        for (int y = 0; y < c.h; ++y)
            differing += std::memcmp(out->ConstScanLine(y), src.ConstScanLine(y), std::size_t(c.w) * 3) != 0;
        EXPECT_EQ(differing, 0) << c.w << "x" << c.h << " on " << c.ref.devX << "x" << c.ref.devY;
    }
}

TEST(Metafile, RasterOperations)
{
    // A 4 x 4 source of one colour over a destination filled first by PATCOPY
    // with a solid brush of another.
    const TColor dst = RGBColor(0x0F, 0xF0, 0x33);
    const TColor srcColor = RGBColor(0x55, 0x0F, 0xF0);
    auto bits = [](TColor c) {
        TBitmap b;
        b.Allocate(4, 4, TPixelFormat::pf24bit);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                b.ScanLine(y)[3 * x] = uint8_t(GetBValue(c));
                b.ScanLine(y)[3 * x + 1] = uint8_t(GetGValue(c));
                b.ScanLine(y)[3 * x + 2] = uint8_t(GetRValue(c));
            }
        return b;
    };
    struct Case {
        uint32_t rop;
        TColor expected;
    };
    const Case cases[] = {
        {0x00CC0020, srcColor},                              // SRCCOPY
        {0x00EE0086, TColor(dst | srcColor)},                // SRCPAINT
        {0x008800C6, TColor(dst & srcColor)},                // SRCAND
        {0x00660046, TColor(dst ^ srcColor)},                // SRCINVERT
        {0x00440328, TColor(srcColor & ~dst & 0xFFFFFF)},    // SRCERASE
        {0x00330008, TColor(~srcColor & 0xFFFFFF)},          // NOTSRCCOPY
        {0x00F00021, RGBColor(0x80, 0x40, 0x20)},            // PATCOPY with the brush below
        {0x005A0049, TColor(dst ^ RGBColor(0x80, 0x40, 0x20))}, // PATINVERT
        {0x00550009, TColor(~dst & 0xFFFFFF)},               // DSTINVERT
        {0x00000042, clBlack},                               // BLACKNESS
        {0x00FF0062, clWhite},                               // WHITENESS
        {0x00B8074A, TColor((srcColor & dst) | (~srcColor & RGBColor(0x80, 0x40, 0x20) & 0xFFFFFF))}, // PSDPxax
    };
    for (const Case& c : cases) {
        Emf e(8, 8);
        e.rec(39, {1, 0, uint32_t(dst), 0});   // solid brush in the destination colour
        e.rec(37, {1});
        e.rec(76, {0, 0, 7, 7, 0, 0, 8, 8, 0x00F00021, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, 0, 0, 0, 0});
        e.rec(39, {2, 0, uint32_t(RGBColor(0x80, 0x40, 0x20)), 0});
        e.rec(37, {2});
        stretchDib(e, bits(srcColor), 2, 2, c.rop);
        const auto out = render(e.Data());
        EXPECT_EQ(at(*out, 3, 3), c.expected) << std::hex << c.rop;
        EXPECT_EQ(at(*out, 0, 0), dst) << std::hex << c.rop;
        EXPECT_EQ(at(*out, 6, 6), dst) << std::hex << c.rop;
    }
}

TEST(Metafile, ShapesFollowDeviceContextRules)
{
    // 20 x 20 pixels at 1440 units to the inch: 15 units a pixel.
    Wmf w(0, 0, 300, 300, 1440);
    w.rec(0x020B, {0, 0}).rec(0x020C, {20, 20});               // window 20 x 20
    w.rec(0x02FC, {0, 0x00FF, 0x0000, 0});                       // red brush
    w.rec(0x012D, {0});
    w.rec(0x041B, {8, 8, 2, 2});                                 // Rectangle(2, 2, 8, 8)
    w.rec(0x02FA, {5, 0, 0, 0, 0});                              // null pen
    w.rec(0x012D, {1});
    w.rec(0x041B, {18, 18, 12, 12});                             // Rectangle(12, 12, 18, 18)
    const auto out = render(w.Data());
    ASSERT_EQ(out->Width(), 20);
    ASSERT_EQ(out->Height(), 20);
    // Black outline on 2..7, red inside, white around.
    EXPECT_EQ(at(*out, 2, 2), clBlack);
    EXPECT_EQ(at(*out, 7, 7), clBlack);
    EXPECT_EQ(at(*out, 7, 4), clBlack);
    EXPECT_EQ(at(*out, 4, 4), clRed);
    EXPECT_EQ(at(*out, 8, 8), clWhite);
    EXPECT_EQ(at(*out, 1, 1), clWhite);
    // Without a pen the filled box is one pixel smaller: 12..16.
    EXPECT_EQ(at(*out, 12, 12), clRed);
    EXPECT_EQ(at(*out, 16, 16), clRed);
    EXPECT_EQ(at(*out, 17, 17), clWhite);
    // Nothing else was drawn.
    EXPECT_EQ(at(*out, 0, 19), clWhite);
    EXPECT_EQ(at(*out, 19, 0), clWhite);
}

TEST(Metafile, MappingClippingAndState)
{
    // The enhanced metafile equivalent of "draw a 10-unit square at 100 units
    // per inch, scaled into 40 pixels, clipped to its left half".
    Emf e(40, 40);
    e.rec(17, {8});                   // MM_ANISOTROPIC
    e.rec(9, {10, 10});               // window extent
    e.rec(11, {40, 40});              // viewport extent
    e.rec(33, {});                    // SaveDC
    e.rec(30, {0, 0, 5, 10});         // IntersectClipRect: left half
    e.rec(39, {1, 0, uint32_t(clBlue), 0});
    e.rec(37, {1});
    e.rec(37, {0x80000008});          // NULL_PEN
    e.rec(43, {0, 0, 10, 10});        // Rectangle
    e.rec(34, {uint32_t(-1)});        // RestoreDC: clip gone
    e.rec(35, {0x3F800000, 0, 0, 0x3F800000, 0x40A00000, 0}); // world: shift 5 units right
    e.rec(39, {2, 0, uint32_t(clLime), 0});
    e.rec(37, {2});
    e.rec(43, {0, 8, 5, 10});         // Rectangle at y 8..10, shifted to x 5..10
    const auto out = render(e.Data());
    EXPECT_EQ(at(*out, 5, 5), clBlue);
    EXPECT_EQ(at(*out, 18, 5), clBlue);
    EXPECT_EQ(at(*out, 21, 5), clWhite);   // clipped away
    EXPECT_EQ(at(*out, 30, 35), clLime);   // drawn after the restore, moved by the world transform
    EXPECT_EQ(at(*out, 10, 35), clBlue);   // under the first square only
}

TEST(Metafile, TextIsDrawnInTheFontsColour)
{
    Emf e(120, 40);
    std::vector<uint8_t> font(92, 0);
    const int32_t height = -24;
    std::memcpy(font.data(), &height, 4);
    const int32_t weight = 700;
    std::memcpy(font.data() + 16, &weight, 4);
    const char16_t face[] = u"Arial";
    std::memcpy(font.data() + 28, face, sizeof(face));
    std::vector<uint32_t> fontParams = {1};
    e.rec(82, fontParams, font);
    e.rec(37, {1});
    e.rec(24, {uint32_t(clRed)});      // text colour
    e.rec(18, {1});                    // transparent background
    const std::u16string text = u"Hello";
    std::vector<uint8_t> str(text.size() * 2);
    std::memcpy(str.data(), text.data(), str.size());
    e.rec(84, {0, 0, 0, 0, 1, 0, 0, 4, 4, uint32_t(text.size()), 76, 0, 0, 0, 0, 0, 0}, str);
    const auto out = render(e.Data());
    int red = 0, other = 0;
    for (int y = 0; y < out->Height(); ++y)
        for (int x = 0; x < out->Width(); ++x) {
            const TColor c = at(*out, x, y);
            if (c == clRed)
                ++red;
            else if (c != clWhite && (GetGValue(c) != GetBValue(c) || GetRValue(c) < GetGValue(c)))
                ++other;
        }
    EXPECT_GT(red, 30);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(at(*out, 110, 35), clWhite);
}

// Files without the placeable header take their size from the window their
// records set, or from what they draw; the picture must land inside it.
TEST(Metafile, WindowOfFilesWithoutThePlaceableHeader)
{
    // A box filled in one colour, without an outline.
    auto box = [](Wmf& w, TColor c, int left, int top, int right, int bottom) {
        w.rec(0x02FC, {0, int(c & 0xFFFF), int(c >> 16), 0}).rec(0x012D, {1});
        w.rec(0x041B, {bottom, right, top, left}).rec(0x01F0, {1});
    };
    auto start = [] {
        Wmf w(0, 0, 0, 0, 0, false);
        w.rec(0x02FA, {5, 0, 0, 0, 0}).rec(0x012D, {0}); // null pen
        return w;
    };
    struct Probe {
        int x, y;
        TColor c;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int w, h;
        std::vector<Probe> probes;
    };
    std::vector<Case> cases;
    {
        // 1500 x 900 twips from (-500, -300): 100 x 60 pixels, 15 units each.
        Wmf w = start();
        w.rec(0x020B, {-300, -500}).rec(0x020C, {900, 1500});
        box(w, clRed, -500, -300, -200, -150);
        box(w, clBlue, 700, 450, 1000, 600);
        cases.push_back({"origin before the extent", w.Data(), 100, 60, {{5, 5, clRed}, {95, 55, clBlue}, {50, 30, clWhite}}});
    }
    {
        Wmf w = start();
        w.rec(0x020C, {900, 1500}).rec(0x020B, {0, 0}).rec(0x020F, {-300, -500});
        box(w, clRed, -500, -300, -200, -150);
        box(w, clBlue, 700, 450, 1000, 600);
        w.rec(0x020B, {0, 0}); // moved after drawing: not the picture's window
        cases.push_back({"origin moved after the extent", w.Data(), 100, 60, {{5, 5, clRed}, {95, 55, clBlue}}});
    }
    {
        // y runs up: 900 at the top, 0 at the bottom.
        Wmf w = start();
        w.rec(0x020B, {900, 0}).rec(0x020C, {-900, 1500});
        box(w, clRed, 0, 0, 300, 150);
        box(w, clBlue, 1200, 750, 1500, 900);
        cases.push_back({"negative extent", w.Data(), 100, 60, {{5, 55, clRed}, {95, 5, clBlue}, {5, 5, clWhite}}});
    }
    {
        // No window: one unit to the pixel over the box of the drawing.
        Wmf w = start();
        box(w, clRed, -50, -40, -10, -20);
        box(w, clBlue, 10, 0, 30, 20);
        cases.push_back({"drawn in negative coordinates", w.Data(), 80, 60,
                         {{20, 10, clRed}, {70, 50, clBlue}, {45, 30, clWhite}}});
    }
    {
        Wmf w = start();
        w.rec(0x020B, {-100, -100});
        box(w, clRed, -100, -100, -60, -80);
        box(w, clBlue, -40, -60, -20, -40);
        cases.push_back({"drawn from a moved origin", w.Data(), 80, 60, {{20, 10, clRed}, {70, 50, clBlue}}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = render(c.data);
        ASSERT_EQ(out->Width(), c.w);
        ASSERT_EQ(out->Height(), c.h);
        for (const Probe& p : c.probes)
            EXPECT_EQ(at(*out, p.x, p.y), p.c) << p.x << "," << p.y;
    }

    // Sizes of real files without the header stay as they were.
    if (!CorpusPartRuns())
        return;
    for (const auto& [name, w, h] : {std::tuple{"libwmf__examples_p0000001.wmf", 320, 119},
                                     std::tuple{"libwmf__examples_p0000016.wmf", 546, 41},
                                     std::tuple{"libwmf__test.wmf", 820, 570}}) {
        const auto g = LoadGraphicFromFile(CorpusDir() + "/real/wmf/" + name);
        EXPECT_EQ(g->Width(), w) << name;
        EXPECT_EQ(g->Height(), h) << name;
    }
}

TEST(Metafile, LoadsThroughThePictureAndBecomesA24BitBitmap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Wmf w(0, 0, 1440, 720, 1440);
    w.rec(0x020C, {720, 1440}).rec(0x020B, {0, 0});
    w.rec(0x0418, {700, 1400, 20, 20}); // an ellipse
    Emf e(50, 30);
    e.rec(42, {5, 5, 45, 25});
    struct Case {
        QString name;
        std::vector<uint8_t> data;
        int w, h;
        bool enhanced;
        int outlineY; // the ellipse's top at the middle column
    };
    for (const Case& c : {Case{"a.wmf", w.Data(), 96, 48, false, 1}, Case{"b.EMF", e.Data(), 50, 30, true, 5}}) {
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(c.data.data()), qint64(c.data.size()));
        f.close();
        TPicture picture;
        picture.LoadFromFile(path);
        ASSERT_NE(picture.Graphic(), nullptr);
        EXPECT_EQ(picture.Graphic()->ClassName(), "TMetafile");
        EXPECT_EQ(static_cast<TMetafile*>(picture.Graphic())->Enhanced(), c.enhanced);
        const auto b = GraphicToBitmap(picture.Graphic());
        EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(b->Width(), c.w) << c.name.toStdString();
        EXPECT_EQ(b->Height(), c.h) << c.name.toStdString();
        EXPECT_EQ(at(*b, 0, 0), clWhite);                 // nothing drawn there
        EXPECT_EQ(at(*b, c.w / 2, c.h / 2), clWhite);     // the default brush is white
        EXPECT_EQ(at(*b, c.w / 2, c.outlineY), clBlack);
    }
}

TEST(Metafile, DrawingOverAPictureLeavesItWhereNothingIsDrawn)
{
    Emf e(20, 20);
    e.rec(37, {0x80000004}); // BLACK_BRUSH
    e.rec(43, {5, 5, 10, 10});
    const auto m = TMetafile::FromData(view(e.Data()));
    TBitmap target = GradientBitmap(20, 20);
    const TBitmap before = target;
    target.Canvas().Draw(0, 0, *m);
    EXPECT_EQ(at(target, 7, 7), clBlack);
    for (const auto& [x, y] : {std::pair{0, 0}, {19, 19}, {12, 3}, {3, 15}})
        EXPECT_EQ(at(target, x, y), at(before, x, y));
}

// ------------------------------------------------------------------ damaged input

TEST(Metafile, RefusesDamagedHeadersAndImpossibleSizes)
{
    const std::vector<uint8_t> good = Emf(10, 10).Data();
    auto patched = [&](std::size_t at, uint32_t v) {
        Bytes b{good};
        b.put32(at, v);
        return b.d;
    };
    Wmf huge(0, 0, 30000, 30000, 1); // 30000 inches
    Wmf noSize(0, 0, 0, 0, 0, false);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a metafile", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
        {"declared longer than the file", patched(48, uint32_t(good.size() + 100))},
        {"header size past the end", patched(4, 100000)},
        {"record of size 0", patched(108 + 4, 0)},
        {"record of odd size", patched(108 + 4, 13)},
        {"empty frame and bounds", [&] {
             Bytes b{good};
             for (std::size_t i = 8; i < 40; i += 4)
                 b.put32(i, i == 16 || i == 20 ? uint32_t(-1) : 0); // bounds (0, 0, -1, -1): nothing
             return b.d;
         }()},
        {"huge frame", patched(32, 0x7FFFFFF0)},
        {"placeable bounds too large", huge.Data()},
        {"no size at all", noSize.Data()},
        {"wmf record past the end", [&] {
             std::vector<uint8_t> d = Wmf(0, 0, 10, 10, 96).rec(0x0418, {1, 2, 3, 4}).Data();
             d[22 + 18] = 0xFF;
             return d;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_THROW(TMetafile::FromData(view(c.data)), Exception) << c.what;
}

TEST(Metafile, HostileRecordsAreSkippedOrBounded)
{
    Emf e(64, 64);
    for (int i = 0; i < 5000; ++i)
        e.rec(33, {});                                        // SaveDC, deeper than kept
    e.rec(34, {uint32_t(-4000)});
    e.rec(34, {uint32_t(-100000)});                           // more than saved: ignored
    e.rec(37, {60000});                                       // no such object
    e.rec(40, {0xFFFFFFFF});
    e.rec(38, {0x7FFFFFFF, 0, 0x7FFFFFFF, 0, 0});             // pen far outside the table, vast width
    e.rec(37, {0x7FFFFFFF});
    e.rec(3, {0, 0, 0, 0, 0x40000000});                       // polygon claiming a billion points
    e.rec(8, {0, 0, 0, 0, 3, 9, 3, 3, 0x7FFFFFFF});           // poly-polygon counts that do not add up
    e.rec(9, {0x7FFFFFFF, 1});                                // vast window
    e.rec(17, {8});
    e.rec(11, {0x7FFFFFFF, 0x7FFFFFFF});
    e.rec(42, {0x80000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF}); // vast ellipse
    e.rec(35, {0x7F800000, 0, 0, 0x3F800000, 0, 0});          // infinite world transform
    e.rec(81, {0, 0, 1, 1, 0, 0, 0, 0, 30000, 30000, 80, 40, 120, 4, 0, 0x00CC0020, 64, 64},
          dib24Header(30000, 30000));                        // bitmap header claiming far more bits
    e.rec(82, {1, 0x80000000});                              // font cut short
    e.rec(84, {0, 0, 0, 0, 1, 0, 0, 4, 4, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0});
    const auto m = TMetafile::FromData(view(e.Data()));
    const auto out = GraphicToBitmap(m.get());
    EXPECT_EQ(out->Width(), 64);

    // A region of a thousand scans selected as the clip again and again,
    // and new objects into a full table: the work budget ends the play.
    Wmf w(0, 0, 64, 64, 96);
    std::vector<int> region = {0, 6, 0, 0, 0, 1000, 2, 0, 0, 64, 1000};
    for (int i = 0; i < 1000; ++i)
        region.insert(region.end(), {2, i, i + 1, i % 64, 64, 2});
    w.rec(0x06FF, region);
    for (int i = 0; i < 20000; ++i)
        w.rec(0x012C, {0});
    for (int i = 0; i < 70000; ++i)
        w.rec(0x02FC, {0, 0, 0, 0});
    const auto wm = TMetafile::FromData(view(w.Data()));
    EXPECT_EQ(GraphicToBitmap(wm.get())->Width(), 64);
}

// Every truncation and a spread of byte flips of a few small files: an
// exception or a picture, never a crash.
TEST(Metafile, TruncationsAndByteFlips)
{
    std::vector<std::vector<uint8_t>> samples;
    {
        Emf e(16, 16);
        e.rec(39, {1, 0, uint32_t(clRed), 0}).rec(37, {1}).rec(43, {1, 1, 12, 12});
        stretchDib(e, GradientBitmap(3, 3), 2, 2);
        samples.push_back(e.Data());
        Wmf w(0, 0, 16, 16, 96);
        w.rec(0x02FC, {0, 0xFF, 0, 0}).rec(0x012D, {0}).rec(0x0324, {3, 0, 0, 10, 0, 5, 9});
        w.rec(0x06FF, {0, 6, 0, 0, 40, 1, 4, 0, 0, 8, 8, 2, 0, 8, 0, 8, 2});
        w.rec(0x012C, {1});
        samples.push_back(w.Data());
    }
    if (CorpusPartRuns())
        for (const char* name : {"real/wmf/libwmf__clipart_arrow01.wmf", "real/emf/libemf2svg__emf_test-007.emf",
                                 "real/wmf/pillow__drawing.wmf"}) {
            QFile f(CorpusDir() + "/" + name);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray b = f.readAll();
                samples.emplace_back(b.begin(), b.end());
            }
        }
    int pictures = 0, refused = 0;
    auto attempt = [&](const std::vector<uint8_t>& d) {
        try {
            const auto m = TMetafile::FromData(view(d));
            QImage img(24, 24, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            m->Draw(p, img.rect());
            ++pictures;
        } catch (const Exception&) {
            ++refused;
        }
    };
    for (const auto& s : samples) {
        for (std::size_t n = 0; n < s.size(); ++n)
            attempt(std::vector<uint8_t>(s.begin(), s.begin() + std::ptrdiff_t(n)));
        uint32_t seed = 12345;
        for (int k = 0; k < 400; ++k) {
            std::vector<uint8_t> d = s;
            seed = seed * 1103515245 + 12345;
            d[(seed >> 8) % d.size()] ^= uint8_t(1 + (seed >> 24) % 255);
            attempt(d);
        }
    }
    EXPECT_GT(pictures, 0);
    EXPECT_GT(refused, 0);
}

// ------------------------------------------------------------------ corpus

bool Ink(QRgb c) { return qRed(c) < 248 || qGreen(c) < 248 || qBlue(c) < 248; }

// The share of the picture that is not white.
double InkShare(const QImage& image)
{
    long long n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += Ink(line[x]);
    }
    return double(n) / (double(image.width()) * image.height());
}

// The box around everything that is not white.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (Ink(line[x]))
                box |= QRect(x, y, 1, 1);
    }
    return box.isEmpty() ? image.rect() : box;
}

// Mean absolute channel difference (0 to 255) between our rendering and a
// reference, both on white. The reference renderer fits the drawing's own
// extent to its picture rather than the file's frame, so the drawn parts
// of both are laid over each other.
QImage OnWhite(const QImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

double MeanDifference(const QImage& ours, const QImage& ref)
{
    const QRect ob = InkBox(ours);
    // At a quarter of the size, fonts and anti-aliasing that differ matter
    // less than where and in which colour things are drawn.
    const QSize small = (ob.size() / 4).expandedTo(QSize(8, 8));
    const QImage o = ours.copy(ob).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage r = ref.copy(InkBox(ref)).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < o.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(o.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(r.constScanLine(y));
        for (int x = 0; x < o.width(); ++x)
            sum += std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x])) +
                   std::abs(qBlue(a[x]) - qBlue(b[x]));
    }
    return sum / (3.0 * o.width() * o.height());
}

// Optional: MERVANE_METAFILE_OUT names a folder for PNGs of the renderings.
void keep(const QImage& image, const QString& path)
{
    const QString dir = qEnvironmentVariable("MERVANE_METAFILE_OUT");
    if (!dir.isEmpty())
        image.save(dir + "/" + QFileInfo(path).fileName() + ".png");
}

TEST(MetafileCorpus, WindowsMetafilesMatchTheirReferences)
{
    REQUIRE_CORPUS();
    double worst = 0;
    QString worstName;
    for (const CorpusEntry& e : CorpusFiles({"wmf"})) {
        SCOPED_TRACE(e.path.toStdString());
        std::unique_ptr<TGraphic> g;
        try {
            g = LoadGraphicFromFile(e.path);
        } catch (const Exception& ex) {
            EXPECT_NE(e.status, "known-good") << ex.what();
            continue;
        }
        const auto b = GraphicToBitmap(g.get());
        if (!e.headerSize.isEmpty()) {
            EXPECT_EQ(QStringLiteral("%1x%2").arg(b->Width()).arg(b->Height()), e.headerSize);
        }
        keep(b->ToImage(), e.path);
        if (e.refPng.isEmpty() || e.status != "known-good")
            continue;
        const QImage ours = b->ToImage();
        const QImage ref = OnWhite(QImage(e.refPng));
        const double d = MeanDifference(ours, ref);
        const double share = InkShare(ours) / std::max(InkShare(ref), 1e-6);
        std::printf("  %-45s %4dx%-4d mean difference %5.2f, ink %4.2f times the reference's\n",
                    qPrintable(QFileInfo(e.path).fileName()), b->Width(), b->Height(), d, share);
        if (d > worst) {
            worst = d;
            worstName = QFileInfo(e.path).fileName();
        }
        // Loose: the reference draws other fonts, anti-aliased, and fits the
        // drawing's extent rather than the frame to its picture.
        EXPECT_LT(d, 32.0);
        EXPECT_GT(share, 0.3);
        EXPECT_LT(share, 3.0);
    }
    std::printf("  worst: %s %.2f\n", qPrintable(worstName), worst);
}

TEST(MetafileCorpus, EnhancedMetafilesLoadWithTheirSizeAndDraw)
{
    REQUIRE_CORPUS();
    // Files whose plain records draw nothing: empty, or text by glyph index only.
    const QStringList blank = {"libemf2svg__emf_test-030.emf", "libemf2svg__emf_test-185.emf"};
    int drawn = 0;
    for (const CorpusEntry& e : CorpusFiles({"emf"})) {
        SCOPED_TRACE(e.path.toStdString());
        std::unique_ptr<TGraphic> g;
        try {
            g = LoadGraphicFromFile(e.path);
        } catch (const Exception& ex) {
            EXPECT_EQ(e.status, "known-broken") << ex.what();
            continue;
        }
        EXPECT_EQ(QStringLiteral("%1x%2").arg(g->Width()).arg(g->Height()), e.headerSize);
        // Drawn at most 800 pixels across: some pages are 12000 pixels wide.
        const double k = std::min(1.0, 800.0 / std::max(g->Width(), g->Height()));
        QImage img(std::max(1, int(g->Width() * k)), std::max(1, int(g->Height() * k)), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            g->Draw(p, img.rect());
        }
        keep(img, e.path);
        long long ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (e.status != "known-broken" && !blank.contains(QFileInfo(e.path).fileName())) {
            EXPECT_GT(ink, 0);
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 50);
}

} // namespace
