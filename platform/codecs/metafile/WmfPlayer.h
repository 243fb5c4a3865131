// SPDX-License-Identifier: MIT
// Windows metafiles (16-bit records, with or without the placeable header):
// checked once when read, kept as a list of records, played on a painter.
//
// Picture size: with the placeable header, its bounding box at its units
// per inch, brought to 96 dots per inch. Without it, the window the records
// set: the first window extent, taken in twips (1440 to the inch), from the
// window origin in force with it before anything is drawn; a negative extent
// turns its axis over. A file that sets no extent is as large as the box
// around what it draws, negative coordinates included, one unit to the
// pixel. Only a file that neither sets a window nor draws has no size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QRectF>
#include <QSize>

#include "platform/codecs/Codec.h"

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
    QRectF window_;        // the window before the first record; its extent may be negative
    QPointF originShift_;  // added to the window origins the file sets (sized by its drawing)
    QSize size_;
    int objectCount_ = 0;
};
