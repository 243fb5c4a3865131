// Windows metafiles (16-bit records, with or without the placeable header):
// checked once when read, kept as a list of records, played on a painter.
//
// Picture size: with the placeable header, its bounding box at its units
// per inch, brought to 96 dots per inch; without it, the window extent the
// file sets, taken in twips (1440 to the inch); without either, the extent
// of the drawing from the origin, one unit to the pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QRectF>
#include <QSize>

#include "../PictureFormats.h"

class QPainter;

class WmfDocument {
public:
    // True when the data starts like a Windows metafile.
    static bool Recognise(ByteView data);
    // Throws an Exception for data that is not a metafile or is damaged.
    explicit WmfDocument(ByteView data);

    QSize Size() const { return size_; }
    bool Placeable() const { return placeable_; }
    const QByteArray& Bytes() const { return bytes_; }
    std::size_t RecordCount() const { return records_.size(); }

    // Plays the records, the file's window stretched over dest.
    void Play(QPainter& painter, const QRectF& dest) const;

    struct Record {
        uint32_t offset;   // of the parameters
        uint32_t length;   // bytes of parameters
        uint16_t function;
    };

private:
    QByteArray bytes_;
    std::vector<Record> records_;
    bool placeable_ = false;
    QRectF window_;        // the window before the first record
    QSize size_;
    int objectCount_ = 0;
};
