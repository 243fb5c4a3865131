// SPDX-License-Identifier: MIT
#include "platform/Picture.h"

#include "platform/PictureFormats.h"

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    // The hook captures this, which holds because a picture can be neither copied nor moved.
    if (graphic_)
        graphic_->OnChange = [this] { changed(); };
    changed();
}

void TPicture::SetGraphic(const TGraphic* graphic)
{
    // The copy is made before the old graphic goes, so a picture can be assigned to itself.
    TakeGraphic(graphic ? graphic->Clone() : nullptr);
}

TBitmap& TPicture::Bitmap()
{
    if (auto* bmp = dynamic_cast<TBitmap*>(graphic_.get()))
        return *bmp;
    TakeGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*graphic_);
}

void TPicture::LoadFromFile(const QString& fileName)
{
    TakeGraphic(LoadGraphicFromFile(fileName));
}
