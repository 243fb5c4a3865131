// SPDX-License-Identifier: MIT
// TMetafile: a Windows metafile or an enhanced metafile. The file is checked
// and its records listed once, when it is read; every Draw plays them again,
// scaled into the destination rectangle. Its size is the picture's size at
// 96 dots per inch. Like icons, metafiles draw over what lies below.
#pragma once

#include <memory>

#include "platform/ByteView.h"
#include "platform/Graphic.h"

class WmfDocument;
class EmfDocument;

class TMetafile : public TGraphic {
public:
    TMetafile() = default;

    // Reads either kind, told apart by its content; throws an Exception for
    // anything else, for a damaged file, and for a size the program cannot hold.
    static std::unique_ptr<TMetafile> FromData(ByteView data);

    int Width() const override;
    int Height() const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }
    QString ClassName() const override { return QStringLiteral("TMetafile"); }
    void Draw(QPainter& painter, const QRect& dest) const override;
    bool Transparent() const override { return true; }
    // Writes the file as it was read.
    void SaveToFile(const QString& fileName) const override;

    bool Enhanced() const { return emf_ != nullptr; }

private:
    std::shared_ptr<const WmfDocument> wmf_;
    std::shared_ptr<const EmfDocument> emf_;
};

std::unique_ptr<TGraphic> LoadMetafile(ByteView data, const QString& fileName);
