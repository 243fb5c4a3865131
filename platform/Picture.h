// SPDX-License-Identifier: MIT
// TPicture: holds at most one graphic, owns it, and fires OnChange after the
// graphic is replaced and after every change of it.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "platform/Bitmap.h"

class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TGraphic* Graphic() const { return graphic_.get(); }
    // Stores a copy of graphic (none clears the picture).
    void SetGraphic(const TGraphic* graphic);
    // Takes over a graphic made for the picture, without copying it.
    void TakeGraphic(std::unique_ptr<TGraphic> graphic);

    // The graphic when it is a bitmap; otherwise the graphic is discarded
    // and a new empty bitmap takes its place.
    TBitmap& Bitmap();
    bool HasBitmap() const { return dynamic_cast<TBitmap*>(graphic_.get()) != nullptr; }
    void SetBitmap(const TBitmap& bitmap) { SetGraphic(&bitmap); }

    void Assign(const TPicture& source) { SetGraphic(source.Graphic()); }

    // Chooses the reader by the name's extension; the old graphic stays
    // when reading fails.
    void LoadFromFile(const QString& fileName);

    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    std::function<void()> OnChange;

private:
    void changed()
    {
        if (OnChange)
            OnChange();
    }
    std::unique_ptr<TGraphic> graphic_;
};
