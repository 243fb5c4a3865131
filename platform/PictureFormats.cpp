// SPDX-License-Identifier: MIT
#include "platform/PictureFormats.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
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
// An extension may stand here twice: jpg has the numbers 7 and 14. Both entries appear in the open
// dialog, while FindPictureFormat, searching from the highest number down, answers with 14, "JPG
// images". The reader is the same for both, because it comes from the descriptor and not from the
// entry.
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
    // The formats do not come in the order of their numbers, so the vector grows on demand and
    // each entry goes straight to its own slot. The first entry, bmp with number 3, makes it four
    // long and leaves 0 to 2 blank until the metafiles and the icon fill them. A number used twice
    // would overwrite the earlier entry, and a skipped one would leave a null extension in the
    // list.
    std::vector<PictureFormat> all;
    for (const FormatDescriptor& f : kFormats)
        for (const FormatName& n : f.names) {
            if (all.size() <= std::size_t(n.order))
                all.resize(n.order + 1);
            // The pointer to the descriptor stays valid because kFormats has static storage.
            all[n.order] = {n.extension, n.description, f.load, &f};
        }
    return all;
}

// Built on the first call and constant from then on, so the entry pointers that FindPictureFormat
// hands out stay valid while the program runs.
const std::vector<PictureFormat>& registry()
{
    static const std::vector<PictureFormat> all = registrations();
    return all;
}

} // namespace

// The list is cut at every single blank: ".jpg .jpeg .jpe .jfif" gives four extensions, and a
// doubled blank in the table would give an empty one. A format that is only read gives an empty
// list, which lets WritableExtensions append the result without asking Writable() first.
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
    // The positions have to differ from one another, since std::sort does not keep equal elements
    // in their table order. As they stand, the table's BMP, JPEG, PNG, GIF, EMF, WebP, AVIF become
    // GIF, JPEG, PNG, BMP, EMF, WebP, AVIF.
    std::sort(formats.begin(), formats.end(), [](const FormatDescriptor* a, const FormatDescriptor* b) {
        return a->saveDialogPosition < b->saveDialogPosition;
    });
    return formats;
}

const std::vector<PictureFormat>& PictureFormats() { return registry(); }

// Only the argument is lowered, so the table must hold lower-case extensions. The search runs
// backwards to let the highest number win: "BMP" finds entry 9, "Windows bitmaps", before entry 3.
// An argument with its dot still on matches nothing.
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
    // Walking backwards puts number 53 first, as "JPEG XL images (*.jxl)|*.jxl". An extension
    // registered twice gets two entries here and also stands twice in the "All" pattern.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(it->extension);
        patterns << pattern;
        entries << QStringLiteral("%1 (%2)|%2").arg(QLatin1String(it->description), pattern);
    }
    if (all.size() == 1)
        return entries.first();
    // Both %1 marks receive the same joined patterns. The entries are appended after the
    // substitution, so their text is never searched for marks. The bar that ends the translated
    // text separates it from the first entry, so a translation has to keep it.
    return QCoreApplication::translate("PictureFormats", "All (%1)|%1|").arg(patterns.join(QLatin1Char(';'))) + entries.join(QLatin1Char('|'));
}

QString SaveDialogFilter()
{
    QStringList patterns;
    QStringList entries;
    for (const FormatDescriptor* f : SaveDialogFormats()) {
        // The save extensions carry their dot, so a bare star is enough here, where GraphicFilter
        // has to add "*.".
        const QString pattern = QLatin1Char('*') + f->UsualExtension();
        patterns << pattern;
        entries << QStringLiteral("%1 (%2)|%2").arg(QLatin1String(f->saveDescription), pattern);
    }
    // The label joins the patterns with commas for the reader's eye, while the part after the bar
    // needs semicolons as the filter's separator. Both texts go in through one arg call, which
    // fills the two marks together.
    return QCoreApplication::translate("PictureFormats", "All (%1)|%2|").arg(patterns.join(QLatin1Char(',')), patterns.join(QLatin1Char(';'))) +
           entries.join(QLatin1Char('|'));
}

namespace {

// "a, b or c" (or "and"): lastJoin is "%1 or %2".
QString inWords(QStringList names, const QString& lastJoin)
{
    // The list must not be empty, because takeLast needs an element. It is taken by value, so the
    // caller's list keeps its last name. GIF, JPEG and PNG with "%1 or %2" become "GIF, JPEG or
    // PNG"; a single name comes back alone, without the joining word.
    const QString last = names.takeLast();
    return names.isEmpty() ? last : lastJoin.arg(names.join(QLatin1String(", ")), last);
}

} // namespace

QString SavedFormatNames()
{
    QStringList names;
    for (const FormatDescriptor* f : SaveDialogFormats())
        names << QLatin1String(f->name);
    return inWords(names, QCoreApplication::translate("PictureFormats", "%1 or %2"));
}

QString ReadFormatNames()
{
    QStringList names;
    for (const FormatDescriptor& f : kFormats)
        names << QLatin1String(f.name);
    return inWords(names, QCoreApplication::translate("PictureFormats", "%1 and %2"));
}

// The first match in table order wins, so a looser signature has to stand after the stricter ones
// it overlaps. Formats with a null signature, such as TGA or PCX, are passed over and can be
// reached by their extension only.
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
    // QuickSave::Jpeg is the descriptor's default, so a new writable format stays out of this list
    // until its row says OwnType.
    for (const FormatDescriptor& f : kFormats)
        if (f.Writable() && f.quickSave == QuickSave::OwnType)
            quick << f.UsualExtension();
    return quick;
}

namespace {

// The start of a file, read before the rest.
constexpr std::size_t kHeaderBytes = std::size_t(256) << 10;

// The frame size of a JPEG from its header, or false when the header read
// does not reach the frame.
bool jpegFrame(ByteView d, uint64_t& samples)
{
    // The caller has already checked the two bytes of the start marker, so the walk begins behind
    // them. Each round needs four bytes: the marker's two and the two of its length.
    std::size_t at = 2;
    while (at + 4 <= d.size()) {
        if (d[at] != 0xFF)
            return false;
        const uint8_t marker = d[at + 1];
        // A marker may be preceded by any number of 0xFF fill bytes. Moving on by one byte lets
        // the last 0xFF pair up with the real marker code.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // These markers stand alone, with no length after them. Reading one would take the next
        // marker's bytes for a length and throw the walk off.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        const std::size_t length = std::size_t(d[at + 2]) << 8 | d[at + 3];
        // The codes C0 to CF start a frame except for three: C4 holds Huffman tables, C8 is
        // reserved and CC holds arithmetic coding conditions. Their contents would be misread as a
        // picture size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && at + 10 <= d.size()) {
            const uint64_t height = uint64_t(d[at + 5]) << 8 | d[at + 6];
            const uint64_t width = uint64_t(d[at + 7]) << 8 | d[at + 8];
            // The factors are widened to 64 bits before they are multiplied, so even the largest
            // sides cannot overflow. A frame of 4000 by 3000 with 3 components gives 36,000,000
            // samples. JPEG allows a height of 0 in the header, with the real one following later;
            // it counts as 1 here, as does a component count of 0, to keep the product from
            // vanishing.
            samples = width * std::max<uint64_t>(height, 1) * std::max<uint8_t>(d[at + 9], 1);
            return true;
        }
        // The length counts its own two bytes but not the marker's, hence the 2. A segment that
        // reaches past the header ends the loop, and the answer is then false: the size is
        // unknown, not wrong.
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
    // For 36,000,000 samples the limit is 288,000,000 bytes plus the 67,108,864 of metadata room,
    // 355,108,864 in all. When the frame was not found, this test is skipped and only the one for
    // holes remains.
    if (header.size() >= 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF && jpegFrame(header, samples) &&
        size > samples * 8 + kMetadataRoom)
        throw Exception(QCoreApplication::translate("PictureFormats", "The file \"%1\" is far larger (%2 bytes) than its picture can need").arg(fileName).arg(size));
    // A file counts as mostly a hole when less than a quarter of it is stored: one of 100 MiB
    // needs at least 25 MiB on the disk. Files of up to 64 MiB are not asked, since reading them
    // costs little.
    if (size > kMetadataRoom && allocated < size / 4)
        throw Exception(QCoreApplication::translate("PictureFormats", "The file \"%1\" is mostly empty space (%2 bytes, %3 of them stored)")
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
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and O_NOCTTY keeps a
    // terminal opened by mistake from becoming the controlling one. The kinds of file that
    // O_NONBLOCK is there for are turned away below, once fstat has told what was opened.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw Exception(QCoreApplication::translate("PictureFormats", "Cannot open file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    // Closes the descriptor on every way out, the many throws below included.
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    // Asks the open descriptor and not the name, so the answer describes the very file that is
    // read, even if the name is given to another one meanwhile.
    if (::fstat(fd, &st) != 0)
        throw Exception(QCoreApplication::translate("PictureFormats", "Cannot read file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    if (S_ISDIR(st.st_mode))
        throw Exception(QCoreApplication::translate("PictureFormats", "\"%1\" is a folder, not a picture file").arg(fileName));
    if (!S_ISREG(st.st_mode))
        throw Exception(QCoreApplication::translate("PictureFormats", "\"%1\" is not a regular file (a pipe, device or socket)").arg(fileName));
    const qint64 size = st.st_size;
    if (size <= 0)
        throw Exception(QCoreApplication::translate("PictureFormats", "The file \"%1\" is empty").arg(fileName));
    // Checked before the buffer is allocated, so the size a file claims cannot ask for more memory
    // than the limit. The cast is sound because sizes of zero and below have just been refused.
    if (uint64_t(size) > MaxPictureBytes())
        throw Exception(QCoreApplication::translate("PictureFormats", "The file \"%1\" is too large to read").arg(fileName));
    FileContents contents;
    try {
        // The buffer is left uninitialised to spare clearing memory that is about to be
        // overwritten. That holds because the loop below either fills every byte or throws, and
        // the size is set only after it.
        contents.data = std::make_unique_for_overwrite<uint8_t[]>(std::size_t(size));
    } catch (const std::bad_alloc&) {
        throw Exception(QCoreApplication::translate("PictureFormats", "The file \"%1\" is too large to read").arg(fileName));
    }
    // Read what the file holds now: another program may be writing or
    // cutting it at this moment, and a short file is a damaged one. The
    // header comes first: a file far larger than its picture could need
    // (a picture followed by a hole, say) is refused before the rest is read.
    std::size_t done = 0;
    std::size_t wanted = std::min<std::size_t>(std::size_t(size), kHeaderBytes);
    // At most two rounds. A file of 1,000,000 bytes is read up to 262,144 first, then checked,
    // then read to its end. One of 256 KiB or less is complete after the first round and leaves
    // without the check.
    for (bool header = true;; header = false) {
        while (done < wanted) {
            const ssize_t got = ::read(fd, contents.data.get() + done, wanted - done);
            // A signal that interrupts the read is no error, so the same read is tried again. A
            // read may also deliver less than was asked for, which is why done is advanced and the
            // loop goes on.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw Exception(QCoreApplication::translate("PictureFormats", "Cannot read file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
            // The end came before the size that fstat reported, so the file was cut meanwhile. One
            // that grows is not noticed: no more than the reported size is ever read.
            if (got == 0)
                throw Exception(QCoreApplication::translate("PictureFormats", "The file \"%1\" is damaged or truncated: it ended after %2 of %3 bytes")
                                    .arg(fileName)
                                    .arg(done)
                                    .arg(size));
            done += std::size_t(got);
        }
        if (!header || done == std::size_t(size))
            break;
        // st_blocks counts units of 512 bytes, whatever the block size of the file system, and so
        // gives the space really stored.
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
    // When a PNG is named photo.jpg and LoadJpeg refuses it, the signature leads to LoadPng. If no
    // signature matches, or it names the reader that has just failed, the first error is passed on
    // unchanged. If the second reader fails too, its error is the one the caller sees. Only
    // Exception starts this second try; anything else thrown goes straight through.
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
    // The extension comes with its dot, while the registry's entries have none. A name without an
    // extension gives an empty text, which matches no entry and ends in the same error as an
    // unknown one.
    const QString ext = ExtractFileExt(fileName).mid(1);
    const PictureFormat* format = FindPictureFormat(ext);
    if (!format)
        throw Exception(QCoreApplication::translate("PictureFormats", "Unknown picture file extension (.%1)").arg(ext));
    return *format;
}

} // namespace

std::unique_ptr<TGraphic> LoadGraphicFromFile(const QString& fileName)
{
    // The extension is looked up first, so an unknown one is refused before the file is opened.
    const PictureFormat& format = formatOf(fileName);
    const FileContents contents = ReadWholeFile(fileName);
    // The view points into contents, which is freed on return, so a reader has to copy whatever
    // its graphic keeps.
    return loadByExtensionOrSignature(format.load, contents.View(), fileName);
}

// The name serves to choose the reader and is handed on to it; the file itself is not opened here,
// and the size checks of ReadWholeFile do not apply to these bytes.
std::unique_ptr<TGraphic> LoadGraphic(ByteView data, const QString& fileName)
{
    return loadByExtensionOrSignature(formatOf(fileName).load, data, fileName);
}

bool IsImageFile(const QString& fileName)
{
    // Made once, on the first call, so it keeps the language in use at that moment.
    static const QString filter = GraphicFilter().toLower();
    const QString ext = ExtractFileExt(fileName).toLower();
    // The test for an empty extension is needed because every string contains the empty one, so a
    // name without an extension would pass.
    return !ext.isEmpty() && filter.contains(ext);
}
