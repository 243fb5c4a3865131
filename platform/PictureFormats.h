// SPDX-License-Identifier: MIT
// The picture-format registry: every readable extension, its description and
// its reader, in registration order. When an extension is registered more
// than once the latest registration decides. Nothing else knows the list.
// What a reader is (ByteView, GraphicLoader) lives below, in Codec.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QString>

#include "platform/Graphic.h"
#include "platform/codecs/Codec.h"

struct PictureFormat {
    const char* extension; // lower case, without the dot
    const char* description;
    GraphicLoader load;
};

const std::vector<PictureFormat>& PictureFormats();

// The latest registration of an extension (without dot, any case), or null.
const PictureFormat* FindPictureFormat(const QString& extension);

// "All (*.a;*.b)|*.a;*.b|Desc (*.a)|*.a|..." over all registrations, most
// recent first.
QString GraphicFilter();

// The bytes of a whole file, read into memory.
struct FileContents {
    std::unique_ptr<uint8_t[]> data;
    std::size_t size = 0;
    ByteView View() const { return ByteView(data.get(), size); }
};

// The whole file as it is now. Throws when it cannot be opened or read, is
// empty, or becomes shorter while it is read ("damaged or truncated").
FileContents ReadWholeFile(const QString& fileName);

// Reads a file with the reader of its extension. Throws
// "Unknown picture file extension (.%s)" or the reader's own error.
std::unique_ptr<TGraphic> LoadGraphicFromFile(const QString& fileName);
// The same for a file already read: its bytes and its name.
std::unique_ptr<TGraphic> LoadGraphic(ByteView data, const QString& fileName);

// True when the name's extension (dot included, any case) occurs anywhere
// in the lower-cased filter text. A substring test, not a comparison of
// whole extensions: ".jp" and a lone "." pass; no extension never does.
bool IsImageFile(const QString& fileName);
