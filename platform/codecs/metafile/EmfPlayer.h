// SPDX-License-Identifier: MIT
// Enhanced metafiles (32-bit records): checked once when read, kept as a
// list of records, played on a painter.
//
// Picture size: the picture frame (hundredths of a millimetre) at 96 dots
// per inch, rounded; when the frame is empty, the bounds (reference-device
// pixels) brought from the reference device's resolution to 96 dots per
// inch. Drawing maps the frame, in reference-device pixels, onto the
// destination. EMF+ records in comments are skipped; the plain records that
// such files carry as well are drawn.
#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QRectF>
#include <QSize>

#include "platform/codecs/Codec.h"

class QPainter;

class EmfDocument {
public:
    static bool Recognise(ByteView data);
    // Throws an Exception for data that is not an enhanced metafile or is damaged.
    explicit EmfDocument(ByteView data);

    QSize Size() const { return size_; }
    const QByteArray& Bytes() const { return bytes_; }
    std::size_t RecordCount() const { return records_.size(); }

    void Play(QPainter& painter, const QRectF& dest) const;

    struct Record {
        uint32_t offset;
        uint32_t size;
        uint32_t type;
    };

private:
    QByteArray bytes_;
    std::vector<Record> records_;
    QRectF frame_;          // reference-device pixels
    double pxPerMmX_ = 96 / 25.4;
    double pxPerMmY_ = 96 / 25.4;
    int handles_ = 0;
    QSize size_;
};
