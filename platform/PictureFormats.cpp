// SPDX-License-Identifier: MIT
#include "platform/PictureFormats.h"

#include <QFile>
#include <QStringList>

#include "platform/FileNames.h"
#include "platform/FormatSignatures.h"
#include "platform/Metafile.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/AliasWavefrontReader.h"
#include "platform/codecs/AutodeskReader.h"
#include "platform/codecs/DrHaloReader.h"
#include "platform/codecs/EpsReader.h"
#include "platform/codecs/PaintShopProReader.h"
#include "platform/codecs/PcxReader.h"
#include "platform/codecs/PhotoCdReader.h"
#include "platform/codecs/PhotoshopReader.h"
#include "platform/codecs/PnmReader.h"
#include "platform/codecs/BmpReader.h"
#include "platform/codecs/GifReader.h"
#include "platform/codecs/IcoReader.h"
#include "platform/codecs/JpegReader.h"
#include "platform/codecs/PngReader.h"
#include "platform/codecs/SgiReader.h"
#include "platform/codecs/TgaReader.h"
#include "platform/codecs/TiffReader.h"
// The photo formats of phones, the web and archives.
#include "platform/codecs/AvifReader.h"
#include "platform/codecs/HeifReader.h"
#include "platform/codecs/JxlReader.h"
#include "platform/codecs/WebpReader.h"

namespace {

// Registration order: the base formats first, then the later libraries,
// whose readers win for every extension they list again.
const std::vector<PictureFormat> kFormats = {
    {"wmf", "Metafiles", LoadMetafile},
    {"emf", "Enhanced Metafiles", LoadMetafile},
    {"ico", "Icons", LoadIcon},
    {"bmp", "Bitmaps", LoadBmp},
    {"gif", "GIF Image", LoadGif},
    {"gif", "CompuServe GIF Image", LoadGif},
    {"jpeg", "JPEG Image File", LoadJpeg},
    {"jpg", "JPEG Image File", LoadJpeg},
    {"png", "Portable Network Graphics", LoadPng},
    {"bmp", "Windows bitmaps", LoadBmp},
    {"ico", "Windows icons", LoadIcon},
    {"wmf", "Windows metafiles", LoadMetafile},
    {"emf", "Windows enhanced meta files", LoadMetafile},
    {"jfif", "JFIF images", LoadJpeg},
    {"jpg", "JPG images", LoadJpeg},
    {"jpe", "JPE images", LoadJpeg},
    {"jpeg", "JPEG images", LoadJpeg},
    {"rle", "Run length encoded Windows bitmaps", LoadBmp},
    {"dib", "Device independant Windows bitmaps", LoadBmp},
    {"win", "Truevision images", LoadTga},
    {"vst", "Truevision images", LoadTga},
    {"vda", "Truevision images", LoadTga},
    {"tga", "Truevision images", LoadTga},
    {"icb", "Truevision images", LoadTga},
    {"tiff", "Macintosh TIFF images", LoadTiff},
    {"tif", "PC TIF images", LoadTiff},
    {"fax", "GFI fax images", LoadFax},
    {"eps", "Encapsulated Postscript images", LoadEps},
    {"pcx", "ZSoft Paintbrush images", LoadPcx},
    {"pcc", "ZSoft Paintbrush images", LoadPcx},
    {"scr", "Word 5.x screen capture images", LoadPcx},
    {"rpf", "Alias/Wavefront images", LoadAliasWavefront},
    {"rla", "Alias/Wavefront images", LoadAliasWavefront},
    {"sgi", "SGI true color images", LoadSgi},
    {"rgba", "SGI true color images with alpha", LoadSgi},
    {"rgb", "SGI true color images", LoadSgi},
    {"bw", "SGI black/white images", LoadSgi},
    {"psd", "Photoshop images", LoadPhotoshop},
    {"pdd", "Photoshop images", LoadPhotoshop},
    {"ppm", "Portable pixel map images", LoadPnm},
    {"pgm", "Portable gray map images", LoadPnm},
    {"pbm", "Portable bitmap images", LoadPnm},
    {"cel", "Autodesk images", LoadAutodesk},
    {"pic", "Autodesk images", LoadAutodesk},
    {"pcd", "Kodak Photo-CD images", LoadPhotoCd},
    {"gif", "CompuServe images", LoadGif},
    {"cut", "Dr. Halo images", LoadDrHalo},
    {"psp", "Paintshop Pro images", LoadPaintShopPro},
    {"png", "Portable network graphic images", LoadPng},
    // The photo formats, through their own libraries.
    {"heic", "HEIF images", LoadHeif},
    {"heif", "HEIF images", LoadHeif},
    {"avif", "AVIF images", LoadAvif},
    {"webp", "WebP images", LoadWebp},
    {"jxl", "JPEG XL images", LoadJxl},
};

} // namespace

const std::vector<PictureFormat>& PictureFormats() { return kFormats; }

const PictureFormat* FindPictureFormat(const QString& extension)
{
    const QString ext = extension.toLower();
    for (auto it = kFormats.rbegin(); it != kFormats.rend(); ++it)
        if (ext == QLatin1String(it->extension))
            return &*it;
    return nullptr;
}

QString GraphicFilter()
{
    QStringList patterns;
    QStringList entries;
    for (auto it = kFormats.rbegin(); it != kFormats.rend(); ++it) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(it->extension);
        patterns << pattern;
        entries << QStringLiteral("%1 (%2)|%2").arg(QLatin1String(it->description), pattern);
    }
    if (kFormats.size() == 1)
        return entries.first();
    const QString all = patterns.join(QLatin1Char(';'));
    return QStringLiteral("All (%1)|%1|").arg(all) + entries.join(QLatin1Char('|'));
}

FileContents ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const qint64 size = file.size();
    if (size <= 0)
        throw Exception(QStringLiteral("The file \"%1\" is empty").arg(fileName));
    if (uint64_t(size) > MaxPictureBytes())
        throw Exception(QStringLiteral("The file \"%1\" is too large to read").arg(fileName));
    FileContents contents;
    try {
        contents.data = std::make_unique_for_overwrite<uint8_t[]>(std::size_t(size));
    } catch (const std::bad_alloc&) {
        throw Exception(QStringLiteral("The file \"%1\" is too large to read").arg(fileName));
    }
    // Read what the file holds now: another program may be writing or
    // cutting it at this moment, and a short file is a damaged one.
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(reinterpret_cast<char*>(contents.data.get()) + done, size - done);
        if (got < 0)
            throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
        if (got == 0)
            throw Exception(QStringLiteral("The file \"%1\" is damaged or truncated: it ended after %2 of %3 bytes")
                                .arg(fileName)
                                .arg(done)
                                .arg(size));
        done += got;
    }
    contents.size = std::size_t(size);
    return contents;
}

namespace {

// The extension decides, unless its reader refuses a file that another
// format's signature claims: a file whose extension lies.
std::unique_ptr<TGraphic> loadByExtensionOrSignature(GraphicLoader byExtension, ByteView data, const QString& fileName)
{
    try {
        return byExtension(data, fileName);
    } catch (const Exception&) {
        const GraphicLoader byContent = LoaderBySignature(data);
        if (!byContent || byContent == byExtension)
            throw;
        return byContent(data, fileName);
    }
}

// The format of the file's extension; throws for an extension no reader has.
const PictureFormat& formatOf(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName).mid(1);
    const PictureFormat* format = FindPictureFormat(ext);
    if (!format)
        throw Exception(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
    return *format;
}

} // namespace

std::unique_ptr<TGraphic> LoadGraphicFromFile(const QString& fileName)
{
    const PictureFormat& format = formatOf(fileName);
    const FileContents contents = ReadWholeFile(fileName);
    return loadByExtensionOrSignature(format.load, contents.View(), fileName);
}

std::unique_ptr<TGraphic> LoadGraphic(ByteView data, const QString& fileName)
{
    return loadByExtensionOrSignature(formatOf(fileName).load, data, fileName);
}

bool IsImageFile(const QString& fileName)
{
    static const QString filter = GraphicFilter().toLower();
    const QString ext = ExtractFileExt(fileName).toLower();
    return !ext.isEmpty() && filter.contains(ext);
}
