// SPDX-License-Identifier: MIT
// The picture formats: one descriptor per format holds everything the
// program knows about it (its name, the extensions it is read under with
// their entries in the open dialog, its signature, its reader and its
// writer, whether the writer takes a quality, what the quick save makes of
// it). The registry, the signature sniffing, the writers' dispatch
// (Writers.h), the numbered names (SaveNames.h), the dialogs' filters and
// `mervane --help` are derived from here; a unit test holds the manual
// pages to it. What a reader is (ByteView, GraphicLoader) lives below, in
// codecs/Codec.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/ByteView.h"
#include "platform/Graphic.h"
#include "platform/codecs/Codec.h"

class OutputFile;

// One entry of the open dialog: an extension (lower case, without the dot)
// and its text. The dialog lists them latest first, and the latest entry of
// an extension names it; `order` numbers the entries of every format in
// that history, from 0 up without gaps.
struct FormatName {
    const char* extension;
    const char* description;
    int order;
};

// What the quick save writes for a source of the format.
enum class QuickSave { OwnType, Jpeg };

// The writers of files that cannot hold a colour profile get the pixels
// brought into sRGB; those that embed the photo's profile (and take its
// metadata or a quality) get the save options.
using PlainWriter = void (*)(const TBitmap&, OutputFile&);
using PhotoWriter = void (*)(const TBitmap&, OutputFile&, const SaveOptions&);

struct FormatDescriptor {
    const char* name;              // what users know it by: "JPEG"
    std::span<const FormatName> names;
    bool (*signature)(ByteView);   // null when it has none distinctive enough
    GraphicLoader load;
    // Writing; a format that is only read leaves the rest unset.
    const char* saveExtensions = nullptr; // lower case, with the dot, by blanks; the usual one first
    const char* saveDescription = nullptr; // its entry in the save dialog
    int saveDialogPosition = 0;            // 1 for the first entry after "All"
    PlainWriter write = nullptr;
    PhotoWriter writePhoto = nullptr;
    bool takesQuality = false;
    QuickSave quickSave = QuickSave::Jpeg;

    bool Writable() const { return saveExtensions != nullptr; }
    QStringList SaveExtensions() const;
    QString UsualExtension() const; // ".jpg"
};

// Every format: the writable ones in the order of their writers, the order
// in which the signatures are tried too.
std::span<const FormatDescriptor> FormatDescriptors();
// The writable formats as the save dialog lists them.
std::vector<const FormatDescriptor*> SaveDialogFormats();

// One readable extension: an entry of the open dialog and its format.
struct PictureFormat {
    const char* extension; // lower case, without the dot
    const char* description;
    GraphicLoader load;
    const FormatDescriptor* format;
};

// Every open-dialog entry, in the order they were made.
const std::vector<PictureFormat>& PictureFormats();

// The latest registration of an extension (without dot, any case), or null.
const PictureFormat* FindPictureFormat(const QString& extension);

// "All (*.a;*.b)|*.a;*.b|Desc (*.a)|*.a|..." over all registrations, most
// recent first.
QString GraphicFilter();

// The save dialog's filter: "All (*.gif,*.jpg,...)|*.gif;*.jpg;...|GIF Image
// (*.gif)|*.gif|...", with each writable format's usual extension.
QString SaveDialogFilter();

// The writable formats' names as the save dialog lists them, in words:
// "GIF, JPEG, PNG, BMP, EMF, WebP or AVIF".
QString SavedFormatNames();
// The readable formats' names, in the descriptors' order, in words:
// "BMP, JPEG, ... and Dr. Halo".
QString ReadFormatNames();

// The reader of the first format whose signature the data starts with, or
// null when none matches.
GraphicLoader LoaderBySignature(ByteView data);

// Every extension a writer takes, lower case with the dot, in the writers'
// order: ".bmp", ".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".gif", ".emf",
// ".webp", ".avif".
QStringList WritableExtensions();

// The usual extension of each writable type, the first of its extensions:
// ".bmp", ".jpg", ".png", ".gif", ".emf", ".webp", ".avif".
QStringList MainWritableExtensions();

// The usual extensions of the types the quick save keeps a source in:
// ".bmp", ".jpg", ".png", ".gif", ".emf". A WebP or AVIF source is quick
// saved as JPEG: a slow lossy re-encode is not what a quick save is for.
QStringList QuickSaveExtensions();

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
