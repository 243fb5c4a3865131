// SPDX-License-Identifier: MIT
#include "platform/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <QCoreApplication>
#include <QPainter>

#include "platform/Canvas.h"
#include "platform/Palette.h"
#include "platform/SizeLimit.h"

// Gives storage bits, not colour bits: a 15-bit pixel takes 16. The final return serves a value
// outside the enumeration.
int BitsPerPixel(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit: return 32;
    }
    return 24;
}

namespace {

bool isPaletteFormat(TPixelFormat f)
{
    return f == TPixelFormat::pf1bit || f == TPixelFormat::pf4bit || f == TPixelFormat::pf8bit;
}

// The table a palette bitmap gets when it has none of its own.
std::vector<QRgb> defaultPalette(TPixelFormat format)
{
    std::vector<QRgb> pal;
    if (format == TPixelFormat::pf1bit) {
        pal = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (format == TPixelFormat::pf4bit) {
        static const int vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                       {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (auto& c : vga)
            pal.push_back(qRgb(c[0], c[1], c[2]));
    } else {
        // A 6 x 6 x 6 colour cube, 216 entries with steps of 51 from 0 to 255; the entry for (r,
        // g, b) is at 36 * r + 6 * g + b. The grey ramp follows it.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    pal.push_back(qRgb(r * 51, g * 51, b * 51));
        const std::vector<QRgb> grey = GreyRamp(40);
        pal.insert(pal.end(), grey.begin(), grey.end());
    }
    return pal;
}

// Pixels may hold an index beyond a short palette; those read as black rather than past the end of
// the table.
QRgb paletteEntry(const std::vector<QRgb>& pal, int index)
{
    return index < int(pal.size()) ? pal[index] : qRgb(0, 0, 0);
}

// Expands one row of any format into B, G, R, A bytes.
void expandRow(TPixelFormat f, const uint8_t* src, int width, const std::vector<QRgb>& pal, uint8_t* out)
{
    auto put = [&](int x, QRgb c) {
        out[4 * x] = uint8_t(qBlue(c));
        out[4 * x + 1] = uint8_t(qGreen(c));
        out[4 * x + 2] = uint8_t(qRed(c));
        out[4 * x + 3] = 255;
    };
    switch (f) {
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
    case TPixelFormat::pf1bit:
        for (int x = 0; x < width; ++x)
            put(x, paletteEntry(pal, (src[x >> 3] >> (7 - (x & 7))) & 1));
        break;
    // Even columns sit in the high half of a byte, odd ones in the low half.
    case TPixelFormat::pf4bit:
        for (int x = 0; x < width; ++x)
            put(x, paletteEntry(pal, (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)));
        break;
    case TPixelFormat::pf8bit:
        for (int x = 0; x < width; ++x)
            put(x, paletteEntry(pal, src[x]));
        break;
    case TPixelFormat::pf15bit:
        for (int x = 0; x < width; ++x) {
            // Pixels are stored low byte first: bytes 0x00, 0x7C make 0x7C00, which is red 31 and
            // nothing else. The top bit is ignored.
            const int v = src[2 * x] | (src[2 * x + 1] << 8);
            const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            put(x, qRgb(Expand5(r), Expand5(g), Expand5(b)));
        }
        break;
    case TPixelFormat::pf16bit:
        for (int x = 0; x < width; ++x) {
            const int v = src[2 * x] | (src[2 * x + 1] << 8);
            // Green has six bits here, so red starts at bit 11 instead of 10.
            const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            put(x, qRgb(Expand5(r), Expand6(g), Expand5(b)));
        }
        break;
    case TPixelFormat::pf24bit:
        for (int x = 0; x < width; ++x) {
            out[4 * x] = src[3 * x];
            out[4 * x + 1] = src[3 * x + 1];
            out[4 * x + 2] = src[3 * x + 2];
            out[4 * x + 3] = 255;
        }
        break;
    case TPixelFormat::pf32bit:
        std::memcpy(out, src, std::size_t(width) * 4);
        break;
    }
}

// Packs B, G, R, A bytes into one row of the target format.
void packRow(TPixelFormat f, const uint8_t* in, int width, const std::vector<QRgb>& pal, uint8_t* dst)
{
    switch (f) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit: {
        const int bits = BitsPerPixel(f);
        // Pixels of 1 and 4 bits are added with OR, so the row must start at zero; this also
        // clears the padding at its end.
        std::memset(dst, 0, BitmapStride(width, bits));
        for (int x = 0; x < width; ++x) {
            const int i = NearestIndex(pal, in[4 * x + 2], in[4 * x + 1], in[4 * x]);
            if (bits == 8)
                dst[x] = uint8_t(i);
            else if (bits == 4)
                dst[x >> 1] |= uint8_t((x & 1) ? i : (i << 4));
            else
                dst[x >> 3] |= uint8_t(i << (7 - (x & 7)));
        }
        break;
    }
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit:
        for (int x = 0; x < width; ++x) {
            const int b = in[4 * x], g = in[4 * x + 1], r = in[4 * x + 2];
            // The low bits are cut off, not rounded: red 255 becomes 31 and red 7 becomes 0.
            const int v = f == TPixelFormat::pf15bit ? ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
                                                     : ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            dst[2 * x] = uint8_t(v);
            dst[2 * x + 1] = uint8_t(v >> 8);
        }
        break;
    case TPixelFormat::pf24bit:
        // Translucent pixels are laid on white, as they would be shown.
        for (int x = 0; x < width; ++x) {
            const int a = in[4 * x + 3];
            for (int c = 0; c < 3; ++c) {
                const int v = in[4 * x + c];
                // Black at alpha 128 becomes (0 + 255 * 127 + 127) / 255 = 127. The 127 added at
                // the end rounds to the nearest value.
                dst[3 * x + c] = a == 255 ? uint8_t(v) : uint8_t((v * a + 255 * (255 - a) + 127) / 255);
            }
        }
        break;
    case TPixelFormat::pf32bit:
        std::memcpy(dst, in, std::size_t(width) * 4);
        break;
    }
}

} // namespace

// One counter serves every bitmap and thread, so two calls do not return the same stamp. The first
// one is 1. Relaxed order is enough, as only the uniqueness of the number counts.
uint64_t NewChangeStamp()
{
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

TBitmap::TBitmap() = default;

// The copy shares the pixel store, which makes copying cheap; detach separates the two when one
// asks for a writable row. The canvas is not taken over, since a canvas is bound to the bitmap it
// was made for.
TBitmap::TBitmap(const TBitmap& other)
    : TGraphic(other), width_(other.width_), height_(other.height_), format_(other.format_),
      stride_(other.stride_), store_(other.store_), hasTransparentColor_(other.hasTransparentColor_),
      transparentColor_(other.transparentColor_)
{
}

// Shares the store as the copy constructor does. A canvas this bitmap already has stays its own.
TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) {
        TGraphic::operator=(other);
        width_ = other.width_;
        height_ = other.height_;
        format_ = other.format_;
        stride_ = other.stride_;
        store_ = other.store_;
        hasTransparentColor_ = other.hasTransparentColor_;
        transparentColor_ = other.transparentColor_;
    }
    return *this;
}

TBitmap::~TBitmap() = default;

// Always puts a new store in place (none for an empty size) and never writes to the old one, so
// copies that share it keep their pixels. Without white, filling the pixels is left to the caller.
void TBitmap::resetStore(int width, int height, TPixelFormat format, bool white)
{
    CheckPictureSize(width, height, BitsPerPixel(format));
    const std::size_t stride = BitmapStride(width, BitsPerPixel(format));
    // The store is built before any member changes, so a failed allocation leaves the bitmap as it
    // was.
    std::shared_ptr<PixelStore> store;
    if (width > 0 && height > 0)
        store = std::make_shared<PixelStore>(stride * std::size_t(height));
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = stride;
    store_ = std::move(store);
    stamp_ = NewChangeStamp();
    if (store_ && white) {
        if (isPaletteFormat(format)) {
            if (palette_.empty())
                palette_ = defaultPalette(format);
            const int i = NearestIndex(palette_, 255, 255, 255);
            const int bits = BitsPerPixel(format);
            // Repeats the index through a whole byte: index 15 in 4 bits is 15 * 0x11 = 0xFF,
            // index 7 would be 0x77, and in 1 bit any index but 0 sets all eight pixels.
            const uint8_t b = bits == 8 ? uint8_t(i) : bits == 4 ? uint8_t(i * 0x11) : uint8_t(i ? 0xFF : 0);
            std::memset(store_->data(), b, store_->size());
        } else {
            // All bits set is white in each of the other formats, and in 32 bits it is opaque as
            // well.
            std::memset(store_->data(), 0xFF, store_->size());
        }
    }
}

void TBitmap::Allocate(int width, int height, TPixelFormat format)
{
    // A palette set beforehand is kept, which FromImage relies on. The pixels are not whitened, so
    // the caller has to write them all.
    if (isPaletteFormat(format) && palette_.empty())
        palette_ = defaultPalette(format);
    resetStore(width, height, format, false);
}

std::size_t TBitmap::PixelBytes() const { return store_ ? store_->size() : 0; }

// Gives this bitmap a store of its own before a write, so that bitmaps copied from it, or it from
// them, do not change along. A store with a single owner is left in place, and row pointers into
// it stay good.
void TBitmap::detach()
{
    if (store_ && store_.use_count() > 1) {
        auto copy = std::make_shared<PixelStore>(store_->size());
        std::memcpy(copy->data(), store_->data(), store_->size());
        store_ = std::move(copy);
    }
}

void TBitmap::SetSize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    if (width < 0 || height < 0)
        throw Exception(QCoreApplication::translate("Bitmap", "Invalid bitmap size"));
    // Holds on to the old store and stride, which resetStore is about to replace, for the copying
    // below.
    TBitmap old(*this);
    // Has to be read before resetStore changes the size.
    const bool wasEmpty = Empty();
    resetStore(width, height, format_, true);
    if (canvas_ && !wasEmpty && !Empty()) {
        // New pixels take the brush colour once the canvas has been used.
        const TBrushStyle style = canvas_->Brush.Style;
        // FillRect paints with the brush, so its style is made solid for the fill and put back
        // afterwards; the drawing code may have left it clear.
        canvas_->Brush.Style = TBrushStyle::bsSolid;
        canvas_->FillRect(Rect(0, 0, width, height));
        canvas_->Brush.Style = style;
    }
    if (!old.Empty() && store_) {
        const int rows = std::min(height, old.height_);
        const int bits = BitsPerPixel(format_);
        const int cols = std::min(width, old.width_);
        for (int y = 0; y < rows; ++y) {
            // Written without detach, as resetStore has just made this store for this bitmap. Rows
            // go one by one because the old and new strides differ when the width does.
            uint8_t* d = store_->data() + stride_ * std::size_t(y);
            const uint8_t* s = old.ConstScanLine(y);
            if (bits >= 8) {
                std::memcpy(d, s, std::size_t(cols) * (bits / 8));
            } else {
                // Whole bytes first, then the bits of a partial last byte.
                const int fullBits = cols * bits;
                std::memcpy(d, s, std::size_t(fullBits / 8));
                if (fullBits % 8) {
                    // With 13 columns of 1 bit, one byte is copied whole and 5 bits remain: the
                    // mask is 0xF8, so five pixels come from the old row and the last three keep
                    // the new fill.
                    const uint8_t mask = uint8_t(0xFF << (8 - fullBits % 8));
                    d[fullBits / 8] = uint8_t((s[fullBits / 8] & mask) | (d[fullBits / 8] & ~mask));
                }
            }
        }
    }
    Changed();
}

// Converts row by row through blue, green, red, alpha bytes: expandRow reads the old format,
// packRow writes the new one. The pixels end up in a new store, so earlier row pointers no longer
// lead to this bitmap's pixels.
void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    // Without pixels there is nothing to convert; format, stride and palette are set up for a
    // later size.
    if (Empty()) {
        format_ = format;
        stride_ = BitmapStride(width_, BitsPerPixel(format));
        if (isPaletteFormat(format) && palette_.empty())
            palette_ = defaultPalette(format);
        Changed();
        return;
    }
    // Keeps the source pixels, stride and palette readable while this bitmap takes on the new
    // format.
    TBitmap old(*this);
    std::vector<QRgb> targetPalette = palette_;
    if (isPaletteFormat(format)) {
        const std::size_t colours = std::size_t(1) << BitsPerPixel(format);
        // A palette too long for the new index width is replaced, not reduced: 200 colours going
        // to 4 bits give way to the 16 default ones. One that fits is kept, and the pixels are
        // matched to it.
        if (targetPalette.empty() || targetPalette.size() > colours)
            targetPalette = defaultPalette(format);
    }
    resetStore(width_, height_, format, false);
    std::vector<uint8_t> row(std::size_t(width_) * 4);
    for (int y = 0; y < height_; ++y) {
        expandRow(old.format_, old.ConstScanLine(y), width_, old.palette_, row.data());
        packRow(format, row.data(), width_, targetPalette, store_->data() + stride_ * std::size_t(y));
    }
    // Stored even when the target has no palette format, so a table the bitmap had survives a trip
    // through 24 bits.
    palette_ = std::move(targetPalette);
    Changed();
}

// Makes the store this bitmap's own, then renews the stamp, on every call. The pointer holds until
// the store is replaced, as by SetSize, SetPixelFormat, Allocate or an assignment. A caller may
// step from row to row by the stride instead of asking again.
uint8_t* TBitmap::ScanLine(int row)
{
    if (row < 0 || row >= height_ || !store_)
        throw Exception("Scan line index out of range");
    detach();
    // Row access for writing: whoever keeps looks of the old pixels must
    // know that they may be gone. Kernels ask for rows from several
    // threads at once, hence the atomic store.
    std::atomic_ref<uint64_t>(stamp_).store(NewChangeStamp(), std::memory_order_relaxed);
    return store_->data() + stride_ * std::size_t(row);
}

// Neither detaches nor renews the stamp, so the row may belong to several bitmaps at once and is
// for reading only.
const uint8_t* TBitmap::ConstScanLine(int row) const
{
    if (row < 0 || row >= height_ || !store_)
        throw Exception("Scan line index out of range");
    return store_->data() + stride_ * std::size_t(row);
}

void TBitmap::SetTransparent(bool value)
{
    if (transparent_ != value) {
        transparent_ = value;
        Changed();
    }
}

// The colour set by SetTransparentColor, or else that of the bottom-left pixel, so without a set
// colour the answer changes with the picture. Each result has 0x02000000 added; mask it off before
// comparing colours, as Draw does.
TColor TBitmap::TransparentColor() const
{
    if (hasTransparentColor_)
        return (transparentColor_ & 0x00FFFFFF) | 0x02000000;
    if (Empty())
        return 0x02000000;
    return PixelColor(0, height_ - 1) | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor color)
{
    hasTransparentColor_ = true;
    transparentColor_ = color;
    Changed();
}

void TBitmap::SetPalette(std::vector<QRgb> palette)
{
    palette_ = std::move(palette);
    Changed();
}

// Outside the bitmap the answer is black, not an exception as with the scan lines. Alpha is not
// part of the result.
TColor TBitmap::PixelColor(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clBlack;
    const uint8_t* row = ConstScanLine(y);
    uint8_t px[4];
    // Expand just the byte group that holds x.
    switch (format_) {
    case TPixelFormat::pf24bit: return RGBColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case TPixelFormat::pf32bit: return RGBColor(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    default: {
        // expandRow begins at the left edge, so pixels 0 to x are all expanded and the last is
        // taken. The cost grows with x, which makes this a poor way to read whole rows in these
        // formats.
        std::vector<uint8_t> tmp(std::size_t(x + 1) * 4);
        expandRow(format_, row, x + 1, palette_, tmp.data());
        std::memcpy(px, tmp.data() + 4 * x, 4);
        return RGBColor(px[2], px[1], px[0]);
    }
    }
}

TCanvas& TBitmap::Canvas()
{
    // Made on first use. SetSize takes the existence of a canvas as the sign to fill new pixels
    // with the brush colour.
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

void TBitmap::Assign(const TGraphic& source)
{
    if (&source == this)
        return;
    // Another bitmap is taken over as it is, sharing its pixels; any other graphic converts itself
    // through AssignTo.
    if (auto* bmp = dynamic_cast<const TBitmap*>(&source)) {
        *this = *bmp;
        Changed();
        return;
    }
    source.AssignTo(*this);
    Changed();
}

// Wraps the store without copying, so the image must not outlive it. Nothing is detached either:
// painting through the view would show in every bitmap that shares the store, so a writer has to
// own it first, as AssignTo does.
QImage TBitmap::ImageView() const
{
    if (Empty() || !store_)
        return QImage();
    uchar* bits = const_cast<uchar*>(store_->data());
    const qsizetype bpl = qsizetype(stride_);
    QImage image;
    switch (format_) {
    case TPixelFormat::pf1bit: image = QImage(bits, width_, height_, bpl, QImage::Format_Mono); break;
    // QImage has no 4-bit format; ToImage takes the null image as the sign to expand the rows
    // itself.
    case TPixelFormat::pf4bit: return QImage();
    case TPixelFormat::pf8bit: image = QImage(bits, width_, height_, bpl, QImage::Format_Indexed8); break;
    case TPixelFormat::pf15bit: image = QImage(bits, width_, height_, bpl, QImage::Format_RGB555); break;
    case TPixelFormat::pf16bit: image = QImage(bits, width_, height_, bpl, QImage::Format_RGB16); break;
    case TPixelFormat::pf24bit: image = QImage(bits, width_, height_, bpl, QImage::Format_BGR888); break;
    case TPixelFormat::pf32bit: image = QImage(bits, width_, height_, bpl, QImage::Format_ARGB32); break;
    }
    if (isPaletteFormat(format_)) {
        QList<QRgb> table(palette_.begin(), palette_.end());
        // Pads a short table with black, so every index a pixel can hold has an entry, in line
        // with paletteEntry. A longer table is cut.
        table.resize(1 << BitsPerPixel(format_), qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    return image;
}

QImage TBitmap::ToImage() const
{
    if (Empty())
        return QImage();
    const QImage::Format target = format_ == TPixelFormat::pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QImage view = ImageView();
    // The view borrows our store; converting to its own format would hand
    // out that borrowed memory instead of a copy.
    if (!view.isNull())
        return view.format() == target ? view.copy() : view.convertToFormat(target);
    // Reached for 4-bit pixels, which have no view. expandRow fills four bytes per pixel, matching
    // the 32-bit rows of the target.
    QImage image(width_, height_, target);
    for (int y = 0; y < height_; ++y)
        expandRow(format_, ConstScanLine(y), width_, palette_, image.scanLine(y));
    return image;
}

// Mono and Indexed8 images keep their indices and colour table; the rest become 32-bit if some
// pixel is not opaque, otherwise 24-bit. A null image gives an empty bitmap.
TBitmap TBitmap::FromImage(const QImage& image)
{
    TBitmap bmp;
    if (image.isNull())
        return bmp;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono) {
        const QImage& src = image;
        const TPixelFormat f = src.format() == QImage::Format_Mono ? TPixelFormat::pf1bit : TPixelFormat::pf8bit;
        const QList<QRgb> table = src.colorTable();
        // Set before Allocate, which would otherwise put the default palette in the empty place.
        bmp.palette_.assign(table.begin(), table.end());
        bmp.Allocate(src.width(), src.height(), f);
        // The two sides may pad their rows differently, so the shorter length keeps the copy
        // inside both.
        const std::size_t bytes = std::min<std::size_t>(bmp.stride_, std::size_t(src.bytesPerLine()));
        for (int y = 0; y < src.height(); ++y)
            std::memcpy(bmp.ScanLine(y), src.constScanLine(y), bytes);
        return bmp;
    }
    // A picture that is opaque everywhere needs no alpha channel.
    bool alpha = image.hasAlphaChannel();
    // A format with an alpha channel only says that pixels could be translucent, so they are
    // looked at, up to the first one that is.
    if (alpha) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        alpha = false;
        for (int y = 0; y < argb.height() && !alpha; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(line[x]) != 255) {
                    alpha = true;
                    break;
                }
        }
    }
    const QImage src = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    bmp.Allocate(src.width(), src.height(), alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    // Only the pixel bytes are copied; each side keeps its own row padding.
    const std::size_t bytes = std::size_t(src.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(bmp.ScanLine(y), src.constScanLine(y), bytes);
    return bmp;
}

void TBitmap::Draw(QPainter& painter, const QRect& dest) const
{
    if (Empty())
        return;
    // A copy of the pixels, so clearing the transparent ones below leaves the bitmap itself
    // unchanged.
    QImage image = ToImage();
    // A bitmap with an alpha channel is see-through by it, not by a colour.
    if (transparent_ && format_ != TPixelFormat::pf32bit) {
        const TColor tc = TransparentColor() & 0x00FFFFFF;
        const QRgb key = qRgb(GetRValue(tc), GetGValue(tc), GetBValue(tc));
        // A 24-bit or palette bitmap comes out of ToImage without alpha, so the image needs a
        // format that can hold clear pixels.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                    line[x] = 0;
        }
    }
    painter.drawImage(dest, image);
}

// Turns a graphic into a 24-bit bitmap by having it draw itself on a white ground, so whatever it
// leaves unpainted ends up white. The target is replaced only at the end; an exception while
// drawing leaves it alone.
void TGraphic::AssignTo(TBitmap& target) const
{
    TBitmap result;
    result.Allocate(Width(), Height(), TPixelFormat::pf24bit);
    if (!result.Empty()) {
        for (int y = 0; y < result.Height(); ++y)
            std::memset(result.ScanLine(y), 0xFF, result.ByteStride());
        // The painter writes through this view straight into result's store. Both end with the
        // block, before target comes to share those pixels.
        QImage view = result.ImageView();
        QPainter p(&view);
        Draw(p, QRect(0, 0, Width(), Height()));
    }
    result.SetPalette(palette_);
    target = result;
}

// The answer for a graphic that does not override this.
void TGraphic::SaveToFile(const QString&) const { throw Exception(QCoreApplication::translate("Bitmap", "This picture cannot be saved in its own format")); }

void TGraphic::SetTransparent(bool value)
{
    if (transparent_ != value) {
        transparent_ = value;
        Changed();
    }
}

void TGraphic::SetPalette(std::vector<QRgb> palette) { palette_ = std::move(palette); }

// Returns source itself when it already has 24 bits and leaves scratch alone; otherwise scratch
// receives the converted copy. The reference is good only while both live and scratch is not
// reused. source keeps its pixels and format, as the conversion builds a new store.
const TBitmap& As24Bit(const TBitmap& source, TBitmap& scratch)
{
    if (source.PixelFormat() == TPixelFormat::pf24bit)
        return source;
    scratch = source;
    scratch.SetPixelFormat(TPixelFormat::pf24bit);
    return scratch;
}
