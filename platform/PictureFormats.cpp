#include "platform/PictureFormats.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The start of a file, read before the rest.
constexpr std::size_t kHeaderBytes = std::size_t(256) << 10;

// The frame size of a JPEG from its header, or false when the header read
// does not reach the frame.
bool jpegFrame(ByteView d, uint64_t& samples)
{
    std::size_t at = 2;
    while (at + 4 <= d.size()) {
        if (d[at] != 0xFF)
            return false;
        const uint8_t marker = d[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        const std::size_t length = std::size_t(d[at + 2]) << 8 | d[at + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && at + 10 <= d.size()) {
            const uint64_t height = uint64_t(d[at + 5]) << 8 | d[at + 6];
            const uint64_t width = uint64_t(d[at + 7]) << 8 | d[at + 8];
            samples = width * std::max<uint64_t>(height, 1) * std::max<uint8_t>(d[at + 9], 1);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

// Refuses a file far larger than any picture its header describes could
// need, before it is read whole: a JPEG larger than 8 bytes a sample plus
// room for metadata, or any file that is mostly a hole. Such a file is the
// picture followed by junk, and reading it would only cost time and memory.
void checkPlausibleSize(const QString& fileName, ByteView header, uint64_t size, uint64_t allocated)
{
    constexpr uint64_t kMetadataRoom = uint64_t(64) << 20;
    uint64_t samples = 0;
    if (header.size() >= 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF && jpegFrame(header, samples) &&
        size > samples * 8 + kMetadataRoom)
        throw Exception(QStringLiteral("The file \"%1\" is far larger (%2 bytes) than its picture can need").arg(fileName).arg(size));
    if (size > kMetadataRoom && allocated < size / 4)
        throw Exception(QStringLiteral("The file \"%1\" is mostly empty space (%2 bytes, %3 of them stored)")
                            .arg(fileName)
                            .arg(size)
                            .arg(allocated));
}

} // namespace

FileContents ReadWholeFile(const QString& fileName)
{
    // Opened without blocking: opening a FIFO or a device for reading would
    // otherwise wait for a writer that may never come.
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    if (S_ISDIR(st.st_mode))
        throw Exception(QStringLiteral("\"%1\" is a folder, not a picture file").arg(fileName));
    if (!S_ISREG(st.st_mode))
        throw Exception(QStringLiteral("\"%1\" is not a regular file (a pipe, device or socket)").arg(fileName));
    const qint64 size = st.st_size;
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
    // cutting it at this moment, and a short file is a damaged one. The
    // header comes first: a file far larger than its picture could need
    // (a picture followed by a hole, say) is refused before the rest is read.
    std::size_t done = 0;
    std::size_t wanted = std::min<std::size_t>(std::size_t(size), kHeaderBytes);
    for (bool header = true;; header = false) {
        while (done < wanted) {
            const ssize_t got = ::read(fd, contents.data.get() + done, wanted - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
            if (got == 0)
                throw Exception(QStringLiteral("The file \"%1\" is damaged or truncated: it ended after %2 of %3 bytes")
                                    .arg(fileName)
                                    .arg(done)
                                    .arg(size));
            done += std::size_t(got);
        }
        if (!header || done == std::size_t(size))
            break;
        checkPlausibleSize(fileName, ByteView(contents.data.get(), done), uint64_t(size), uint64_t(st.st_blocks) * 512);
        wanted = std::size_t(size);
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
