// SPDX-License-Identifier: MIT
// TGraphic: the base of every picture kind a TPicture can hold (bitmap,
// JPEG image, icon, metafile). A graphic knows its size, can copy itself,
// draw itself, and tells its owner when it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QRgb>
#include <QString>

#include "platform/PhotoInfo.h"
#include "platform/Types.h"

class QPainter;
class QRect;
class TBitmap;

// A stamp never handed out before (see TGraphic::ChangeStamp).
uint64_t NewChangeStamp();

class TGraphic {
public:
    TGraphic() = default;
    // The change handler belongs to the owner, never to a copy.
    TGraphic(const TGraphic& other) : palette_(other.palette_), transparent_(other.transparent_), stamp_(other.stamp_) {}
    TGraphic& operator=(const TGraphic& other)
    {
        palette_ = other.palette_;
        transparent_ = other.transparent_;
        stamp_ = other.stamp_;
        return *this;
    }
    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    virtual QString ClassName() const = 0;

    // Draws the graphic scaled into dest (device pixels of the painter).
    virtual void Draw(QPainter& painter, const QRect& dest) const = 0;

    // Puts this graphic's own conversion to a bitmap into target.
    // The default draws the graphic at its size on a white 24-bit bitmap.
    virtual void AssignTo(TBitmap& target) const;

    virtual void SaveToFile(const QString& fileName) const;

    virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);

    // Set by a reader that kept what it could decode of a damaged file (the
    // rest filled): the picture is shown, and the user is told. A note about
    // the read, so copies do not carry it.
    bool Damaged() const { return damaged_; }
    void SetDamaged(bool value) { damaged_ = value; }

    // The colour profile and metadata of the file the graphic was read from,
    // for whoever takes the graphic over (the window's document, the
    // converter). Also a note about the read: copies do not carry it.
    const PhotoInfo& Photo() const { return photo_; }
    void SetPhoto(PhotoInfo photo) { photo_ = std::move(photo); }

    // Colour table carried with the graphic (0xAARRGGBB entries); for
    // palette bitmaps it is the table the pixel indices refer to.
    const std::vector<QRgb>& Palette() const { return palette_; }
    virtual void SetPalette(std::vector<QRgb> palette);

    std::function<void()> OnChange;

    // Changes with every change of the graphic (pixels, size, format,
    // palette, transparency); two graphics share a stamp only when one is
    // an unchanged copy of the other. What caches of a graphic's looks key
    // on, never its address.
    uint64_t ChangeStamp() const { return stamp_; }

protected:
    void Changed()
    {
        stamp_ = NewChangeStamp();
        if (OnChange)
            OnChange();
    }
    std::vector<QRgb> palette_;
    bool transparent_ = false;
    bool damaged_ = false;
    PhotoInfo photo_;
    uint64_t stamp_ = NewChangeStamp();
};
