// SPDX-License-Identifier: MIT
#include "platform/PictureFormats.h"

#include <algorithm>

#include <QFile>
#include <QStringList>

#include "platform/FileNames.h"
#include "platform/FormatSignatures.h"
#include "platform/SizeLimit.h"
#include "platform/codecs/metafile/Metafile.h"
#include "platform/codecs/read/AliasWavefrontReader.h"
#include "platform/codecs/read/AutodeskReader.h"
#include "platform/codecs/read/BmpReader.h"
#include "platform/codecs/read/DrHaloReader.h"
#include "platform/codecs/read/EpsReader.h"
#include "platform/codecs/read/GifReader.h"
#include "platform/codecs/read/IcoReader.h"
#include "platform/codecs/read/JpegReader.h"
#include "platform/codecs/read/PaintShopProReader.h"
#include "platform/codecs/read/PcxReader.h"
#include "platform/codecs/read/PhotoCdReader.h"
#include "platform/codecs/read/PhotoshopReader.h"
#include "platform/codecs/read/PngReader.h"
#include "platform/codecs/read/PnmReader.h"
#include "platform/codecs/read/SgiReader.h"
#include "platform/codecs/read/TgaReader.h"
#include "platform/codecs/read/TiffReader.h"
#include "platform/codecs/write/WriterFormats.h"
// The photo formats of phones, the web and archives.
#include "platform/codecs/photo/AvifReader.h"
#include "platform/codecs/photo/AvifWriter.h"
#include "platform/codecs/photo/HeifReader.h"
#include "platform/codecs/photo/JxlReader.h"
#include "platform/codecs/photo/WebpReader.h"
#include "platform/codecs/photo/WebpWriter.h"

namespace {

// The open dialog's entries of each format. Their order numbers are the
// history of the registrations: the base formats first, then the later
// libraries, whose readers win for every extension they list again.
constexpr FormatName kBmpNames[] = {{"bmp", "Bitmaps", 3},
                                    {"bmp", "Windows bitmaps", 9},
                                    {"rle", "Run length encoded Windows bitmaps", 17},
                                    {"dib", "Device independant Windows bitmaps", 18}};
constexpr FormatName kJpegNames[] = {{"jpeg", "JPEG Image File", 6}, {"jpg", "JPEG Image File", 7},
                                     {"jfif", "JFIF images", 13},     {"jpg", "JPG images", 14},
                                     {"jpe", "JPE images", 15},       {"jpeg", "JPEG images", 16}};
constexpr FormatName kPngNames[] = {{"png", "Portable Network Graphics", 8},
                                    {"png", "Portable network graphic images", 48}};
constexpr FormatName kGifNames[] = {
    {"gif", "GIF Image", 4}, {"gif", "CompuServe GIF Image", 5}, {"gif", "CompuServe images", 45}};
constexpr FormatName kTiffNames[] = {{"tiff", "Macintosh TIFF images", 24}, {"tif", "PC TIF images", 25}};
constexpr FormatName kFaxNames[] = {{"fax", "GFI fax images", 26}};
constexpr FormatName kPhotoshopNames[] = {{"psd", "Photoshop images", 37}, {"pdd", "Photoshop images", 38}};
constexpr FormatName kPaintShopProNames[] = {{"psp", "Paintshop Pro images", 47}};
constexpr FormatName kSgiNames[] = {{"sgi", "SGI true color images", 33},
                                    {"rgba", "SGI true color images with alpha", 34},
                                    {"rgb", "SGI true color images", 35},
                                    {"bw", "SGI black/white images", 36}};
constexpr FormatName kIconNames[] = {{"ico", "Icons", 2}, {"ico", "Windows icons", 10}};
constexpr FormatName kWmfNames[] = {{"wmf", "Metafiles", 0}, {"wmf", "Windows metafiles", 11}};
constexpr FormatName kEmfNames[] = {{"emf", "Enhanced Metafiles", 1}, {"emf", "Windows enhanced meta files", 12}};
constexpr FormatName kTgaNames[] = {{"win", "Truevision images", 19}, {"vst", "Truevision images", 20},
                                    {"vda", "Truevision images", 21}, {"tga", "Truevision images", 22},
                                    {"icb", "Truevision images", 23}};
constexpr FormatName kEpsNames[] = {{"eps", "Encapsulated Postscript images", 27}};
constexpr FormatName kPcxNames[] = {{"pcx", "ZSoft Paintbrush images", 28},
                                    {"pcc", "ZSoft Paintbrush images", 29},
                                    {"scr", "Word 5.x screen capture images", 30}};
constexpr FormatName kAliasWavefrontNames[] = {{"rpf", "Alias/Wavefront images", 31},
                                               {"rla", "Alias/Wavefront images", 32}};
constexpr FormatName kPnmNames[] = {{"ppm", "Portable pixel map images", 39},
                                    {"pgm", "Portable gray map images", 40},
                                    {"pbm", "Portable bitmap images", 41}};
constexpr FormatName kAutodeskNames[] = {{"cel", "Autodesk images", 42}, {"pic", "Autodesk images", 43}};
constexpr FormatName kPhotoCdNames[] = {{"pcd", "Kodak Photo-CD images", 44}};
constexpr FormatName kDrHaloNames[] = {{"cut", "Dr. Halo images", 46}};
// The photo formats, through their own libraries.
constexpr FormatName kHeifNames[] = {{"heic", "HEIF images", 49}, {"heif", "HEIF images", 50}};
constexpr FormatName kAvifNames[] = {{"avif", "AVIF images", 51}};
constexpr FormatName kWebpNames[] = {{"webp", "WebP images", 52}};
constexpr FormatName kJxlNames[] = {{"jxl", "JPEG XL images", 53}};

// The writable formats in the order of their writers (which an error lists
// too). The signatures are tried in this order: an icon's before the ISO
// box brands.
constexpr FormatDescriptor kFormats[] = {
    {.name = "BMP", .names = kBmpNames, .signature = StartsLikeBmp, .load = LoadBmp, .saveExtensions = ".bmp",
     .saveDescription = "Windows Bitmap", .saveDialogPosition = 4, .write = WriteBmp, .quickSave = QuickSave::OwnType},
    {.name = "JPEG", .names = kJpegNames, .signature = StartsLikeJpeg, .load = LoadJpeg,
     .saveExtensions = ".jpg .jpeg .jpe .jfif", .saveDescription = "JPEG Image", .saveDialogPosition = 2,
     .writePhoto = WriteJpegPhoto, .takesQuality = true, .quickSave = QuickSave::OwnType},
    {.name = "PNG", .names = kPngNames, .signature = StartsLikePng, .load = LoadPng, .saveExtensions = ".png",
     .saveDescription = "PNG Image", .saveDialogPosition = 3, .writePhoto = WritePngPhoto,
     .quickSave = QuickSave::OwnType},
    {.name = "GIF", .names = kGifNames, .signature = StartsLikeGif, .load = LoadGif, .saveExtensions = ".gif",
     .saveDescription = "GIF Image", .saveDialogPosition = 1, .write = WriteGif, .quickSave = QuickSave::OwnType},
    {.name = "TIFF", .names = kTiffNames, .signature = StartsLikeTiff, .load = LoadTiff},
    {.name = "GFI fax", .names = kFaxNames, .signature = nullptr, .load = LoadFax},
    {.name = "PSD", .names = kPhotoshopNames, .signature = StartsLikePhotoshop, .load = LoadPhotoshop},
    {.name = "Paint Shop Pro", .names = kPaintShopProNames, .signature = StartsLikePaintShopPro,
     .load = LoadPaintShopPro},
    {.name = "SGI", .names = kSgiNames, .signature = StartsLikeSgi, .load = LoadSgi},
    {.name = "ICO", .names = kIconNames, .signature = StartsLikeIcon, .load = LoadIcon},
    {.name = "WMF", .names = kWmfNames, .signature = nullptr, .load = LoadMetafile},
    {.name = "EMF", .names = kEmfNames, .signature = nullptr, .load = LoadMetafile, .saveExtensions = ".emf",
     .saveDescription = "Enhanced Metafile", .saveDialogPosition = 5, .write = WriteEmf,
     .quickSave = QuickSave::OwnType},
    {.name = "WebP", .names = kWebpNames, .signature = StartsLikeWebp, .load = LoadWebp, .saveExtensions = ".webp",
     .saveDescription = "WebP Image", .saveDialogPosition = 6, .writePhoto = WriteWebp, .takesQuality = true},
    {.name = "AVIF", .names = kAvifNames, .signature = StartsLikeAvif, .load = LoadAvif, .saveExtensions = ".avif",
     .saveDescription = "AVIF Image", .saveDialogPosition = 7, .writePhoto = WriteAvif, .takesQuality = true},
    {.name = "HEIF", .names = kHeifNames, .signature = StartsLikeHeif, .load = LoadHeif},
    {.name = "JPEG XL", .names = kJxlNames, .signature = StartsLikeJxl, .load = LoadJxl},
    {.name = "Netpbm", .names = kPnmNames, .signature = StartsLikePnm, .load = LoadPnm},
    {.name = "TGA", .names = kTgaNames, .signature = nullptr, .load = LoadTga},
    {.name = "PCX", .names = kPcxNames, .signature = nullptr, .load = LoadPcx},
    {.name = "EPS", .names = kEpsNames, .signature = nullptr, .load = LoadEps},
    {.name = "Alias/Wavefront", .names = kAliasWavefrontNames, .signature = nullptr, .load = LoadAliasWavefront},
    {.name = "Autodesk", .names = kAutodeskNames, .signature = nullptr, .load = LoadAutodesk},
    {.name = "Photo CD", .names = kPhotoCdNames, .signature = nullptr, .load = LoadPhotoCd},
    {.name = "Dr. Halo", .names = kDrHaloNames, .signature = nullptr, .load = LoadDrHalo},
};

// The open dialog's entries of every format, by their order numbers.
std::vector<PictureFormat> registrations()
{
    std::vector<PictureFormat> all;
    for (const FormatDescriptor& f : kFormats)
        for (const FormatName& n : f.names) {
            if (all.size() <= std::size_t(n.order))
                all.resize(n.order + 1);
            all[n.order] = {n.extension, n.description, f.load, &f};
        }
    return all;
}

const std::vector<PictureFormat>& registry()
{
    static const std::vector<PictureFormat> all = registrations();
    return all;
}

} // namespace

QStringList FormatDescriptor::SaveExtensions() const
{
    return saveExtensions ? QString::fromLatin1(saveExtensions).split(QLatin1Char(' ')) : QStringList();
}

QString FormatDescriptor::UsualExtension() const
{
    return QString::fromLatin1(saveExtensions).section(QLatin1Char(' '), 0, 0);
}

std::span<const FormatDescriptor> FormatDescriptors() { return kFormats; }

std::vector<const FormatDescriptor*> SaveDialogFormats()
{
    std::vector<const FormatDescriptor*> formats;
    for (const FormatDescriptor& f : kFormats)
        if (f.Writable())
            formats.push_back(&f);
    std::sort(formats.begin(), formats.end(), [](const FormatDescriptor* a, const FormatDescriptor* b) {
        return a->saveDialogPosition < b->saveDialogPosition;
    });
    return formats;
}

const std::vector<PictureFormat>& PictureFormats() { return registry(); }

const PictureFormat* FindPictureFormat(const QString& extension)
{
    const QString ext = extension.toLower();
    const std::vector<PictureFormat>& all = registry();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (ext == QLatin1String(it->extension))
            return &*it;
    return nullptr;
}

QString GraphicFilter()
{
    const std::vector<PictureFormat>& all = registry();
    QStringList patterns;
    QStringList entries;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(it->extension);
        patterns << pattern;
        entries << QStringLiteral("%1 (%2)|%2").arg(QLatin1String(it->description), pattern);
    }
    if (all.size() == 1)
        return entries.first();
    return QStringLiteral("All (%1)|%1|").arg(patterns.join(QLatin1Char(';'))) + entries.join(QLatin1Char('|'));
}

QString SaveDialogFilter()
{
    QStringList patterns;
    QStringList entries;
    for (const FormatDescriptor* f : SaveDialogFormats()) {
        const QString pattern = QLatin1Char('*') + f->UsualExtension();
        patterns << pattern;
        entries << QStringLiteral("%1 (%2)|%2").arg(QLatin1String(f->saveDescription), pattern);
    }
    return QStringLiteral("All (%1)|%2|").arg(patterns.join(QLatin1Char(',')), patterns.join(QLatin1Char(';'))) +
           entries.join(QLatin1Char('|'));
}

namespace {

// "a, b or c" (or "and").
QString inWords(QStringList names, const char* lastJoin)
{
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QLatin1String(", ")) + QLatin1String(lastJoin) + last;
}

} // namespace

QString SavedFormatNames()
{
    QStringList names;
    for (const FormatDescriptor* f : SaveDialogFormats())
        names << QLatin1String(f->name);
    return inWords(names, " or ");
}

QString ReadFormatNames()
{
    QStringList names;
    for (const FormatDescriptor& f : kFormats)
        names << QLatin1String(f.name);
    return inWords(names, " and ");
}

GraphicLoader LoaderBySignature(ByteView data)
{
    for (const FormatDescriptor& f : kFormats)
        if (f.signature && f.signature(data))
            return f.load;
    return nullptr;
}

QStringList WritableExtensions()
{
    QStringList all;
    for (const FormatDescriptor& f : kFormats)
        all << f.SaveExtensions();
    return all;
}

QStringList MainWritableExtensions()
{
    QStringList main;
    for (const FormatDescriptor& f : kFormats)
        if (f.Writable())
            main << f.UsualExtension();
    return main;
}

QStringList QuickSaveExtensions()
{
    QStringList quick;
    for (const FormatDescriptor& f : kFormats)
        if (f.Writable() && f.quickSave == QuickSave::OwnType)
            quick << f.UsualExtension();
    return quick;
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
