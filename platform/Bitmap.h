// SPDX-License-Identifier: MIT
// TBitmap: a picture held as pixel rows in one of the classic pixel formats.
//
// Rows are 4-byte aligned; row 0 is the top row. Code that walks rows takes
// the signed distance from one row to the next from RowStride() and never
// assumes a direction. Copies share the pixel store until one of them writes
// (ScanLine, canvas drawing, resize, format change), so a copy kept aside
// never changes with later edits of the original.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QImage>

#include "platform/Colors.h"
#include "platform/Graphic.h"
#include "platform/PixelStore.h"

class TCanvas;

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

int BitsPerPixel(TPixelFormat format);

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
    QString ClassName() const override { return QStringLiteral("TBitmap"); }
    void Draw(QPainter& painter, const QRect& dest) const override;
    void AssignTo(TBitmap& target) const override { target.Assign(*this); }
    // Writes a Windows BMP in the bitmap's own pixel format.
    void SaveToFile(const QString& fileName) const override;

    // Keeps the existing pixels at the top-left; new pixels are white, or
    // the canvas brush colour once the canvas has been used.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the existing pixels; nothing happens when the format is unchanged.
    void SetPixelFormat(TPixelFormat format);

    // Row access for writing: takes a private copy of shared pixels first.
    // Throws "Scan line index out of range" for a row outside the bitmap.
    uint8_t* ScanLine(int row);
    const uint8_t* ConstScanLine(int row) const;
    // Signed byte distance from row r to row r + 1.
    std::ptrdiff_t RowStride() const { return std::ptrdiff_t(stride_); }
    std::size_t ByteStride() const { return stride_; }

    void SetTransparent(bool value) override;
    // The colour last written, or the bottom-left pixel's; 0x02 in the high byte.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);
    void SetPalette(std::vector<QRgb> palette) override;

    // The colour of one pixel, whatever the format (0x00BBGGRR).
    TColor PixelColor(int x, int y) const;

    TCanvas& Canvas();
    bool CanvasUsed() const { return canvas_ != nullptr; }

    // Value copy from any graphic: a bitmap is copied (sharing storage),
    // another graphic gives its own conversion.
    void Assign(const TGraphic& source);
    void Assign(const TBitmap& source) { Assign(static_cast<const TGraphic&>(source)); }

    // For decoders and kernels that write every pixel themselves: makes a
    // fresh store of the given size and format without painting it white.
    void Allocate(int width, int height, TPixelFormat format);

    // A QImage over the pixels without copying them (null for 4-bit, empty
    // bitmaps). The image is valid while the bitmap is unchanged.
    QImage ImageView() const;
    // A 32-bit copy for painting, the clipboard and other consumers.
    QImage ToImage() const;
    // Makes a bitmap of the format that best fits a QImage.
    static TBitmap FromImage(const QImage& image);

    // The pixel block and its size: copies that share their pixels give
    // the same block, so whoever keeps several copies counts it once.
    const void* PixelBlock() const { return store_.get(); }
    std::size_t PixelBytes() const;

    // Fires the change notification: used by the canvas and by callers that
    // changed pixels through ScanLine and want the owner to know.
    void NotifyChanged() { Changed(); }

private:
    friend class TCanvas;
    void detach();
    void resetStore(int width, int height, TPixelFormat format, bool white);

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pf24bit;
    std::size_t stride_ = 0;
    std::shared_ptr<PixelStore> store_;
    bool hasTransparentColor_ = false;
    TColor transparentColor_ = 0;
    std::unique_ptr<TCanvas> canvas_;
};

// The bitmap itself when it is 24-bit; otherwise a 24-bit copy made in
// scratch. For readers of pixels that walk three bytes a pixel.
const TBitmap& As24Bit(const TBitmap& source, TBitmap& scratch);
