// Interim readers through Qt's image plugins.
#include <QImage>

#include "../Icon.h"
#include "../JpegImage.h"
#include "Readers.h"

namespace {
// Decodes a whole picture in memory with Qt and wraps it in the graphic class each loader returns.
// Qt detects the format from the data, so the loaders differ in the result they build; a failed
// decode becomes an Exception.
QImage decode(ByteView data)
{
    QImage image;
    if (!image.loadFromData(data.data(), int(data.size())))
        throw Exception("Damaged or unreadable picture file");
    return image;
}
}

std::unique_ptr<TGraphic> LoadBmp(ByteView d, const QString&) { return std::make_unique<TBitmap>(TBitmap::FromImage(decode(d))); }
std::unique_ptr<TGraphic> LoadPng(ByteView d, const QString&) { return std::make_unique<TBitmap>(TBitmap::FromImage(decode(d))); }
std::unique_ptr<TGraphic> LoadGif(ByteView d, const QString&) { return std::make_unique<TBitmap>(TBitmap::FromImage(decode(d))); }
std::unique_ptr<TGraphic> LoadJpeg(ByteView d, const QString&)
{
    // Converting first gives three bytes per pixel whatever layout Qt decoded to, grey included.
    TBitmap b = TBitmap::FromImage(decode(d).convertToFormat(QImage::Format_BGR888));
    return std::make_unique<TJPEGImage>(b);
}
std::unique_ptr<TGraphic> LoadIcon(ByteView d, const QString&)
{
    return std::make_unique<TIcon>(decode(d).convertToFormat(QImage::Format_ARGB32));
}
