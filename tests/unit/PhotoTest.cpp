// SPDX-License-Identifier: MIT
// Photos as cameras and phones write them: the orientation applied on load,
// the colour profile and the metadata carried to the saved file, the
// location removed, and files whose extension lies.
#include <cstring>
#include <functional>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include "ProfileSupport.h"
#include "TestSupport.h"
#include "platform/Bitmap.h"
#include "platform/Orientation.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/ByteOrder.h"
#include "platform/codecs/read/PhotoReading.h"
#include "platform/Writers.h"

namespace {

// A file that cannot be opened gives an empty array, the same result as an empty file, so a
// missing output shows up in the checks that follow and not here.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper alone: the calling test goes on after a failed open, though
// it is marked as failed. The file is closed when f goes out of scope, so the bytes are on disk
// when the caller opens the name.
void writeAll(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Takes a pointer into b's own buffer, so b has to outlive the reading. A temporary lasts until
// the end of the full expression, which is enough for ReadJpegPhoto(view(encoded(...))).
ByteView view(const QByteArray& b) { return ByteView(reinterpret_cast<const uint8_t*>(b.constData()), std::size_t(b.size())); }

// A little-endian EXIF block whose IFD0 holds only the orientation.
QByteArray orientationExif(int orientation)
{
    // The TIFF header: byte order, the number 42 and the offset 8 of IFD0. The explicit length
    // matters, since the literal contains zero bytes.
    QByteArray b("II*\0\x08\0\0\0", 8);
    // An entry count of 1, then the 12-byte entry (tag 0x0112, type 3 for SHORT, count 1, the
    // value padded to four bytes), then a next-IFD offset of 0. In the finished 26-byte block the
    // entry takes offsets 10 to 21, which DamagedMetadataIsDroppedAndThePictureOpens relies on
    // when it inserts a second one at 22.
    const char ifd[] = {1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, char(orientation), 0, 0, 0, 0, 0, 0, 0};
    b.append(ifd, sizeof ifd);
    return b;
}

// The file with one more segment right after SOI.
QByteArray withJpegSegment(const QByteArray& jpeg, uint8_t marker, const QByteArray& body)
{
    QByteArray segment("\xFF", 1);
    segment.append(char(marker));
    // The big-endian length counts its own two bytes but not the marker: a 32-byte body is stored
    // as 34, or 00 22. Sixteen bits limit the body to 65533 bytes.
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    // Because the segment goes directly behind the two SOI bytes, one added later stands in front
    // of those added before it.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The file with one more chunk right after IHDR.
QByteArray withPngChunk(const QByteArray& png, const char* type, const QByteArray& body)
{
    QByteArray chunk(4, '\0');
    WriteU32BE(reinterpret_cast<uint8_t*>(chunk.data()), uint32_t(body.size()));
    chunk.append(type, 4).append(body);
    QByteArray crc(4, '\0');
    // The CRC covers the type and the body but not the length field, hence the four bytes skipped
    // at the start.
    WriteU32BE(reinterpret_cast<uint8_t*>(crc.data()),
               uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4))));
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 for the length, 4 for the
    // type, 13 of data and 4 for the CRC.
    return png.left(33) + chunk + crc + png.mid(33);
}

// Goes through a real file because the writer takes a name. ext includes the dot. The bytes are
// read back before dir is destroyed and takes the file with it.
QByteArray encoded(const TBitmap& bitmap, const QString& ext, const SaveOptions& options = {})
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("p") + ext);
    WritePictureFile(bitmap, name, options);
    return readAll(name);
}

std::unique_ptr<TBitmap> decoded(const QByteArray& bytes, const QString& ext)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("p") + ext);
    writeAll(name, bytes);
    auto graphic = LoadGraphicFromFile(name);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(*graphic);
    // channelDistance and the tests that read rows directly step three bytes a pixel, so whatever
    // format the reader delivers is brought to 24 bits here.
    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    return bitmap;
}

// The stored pixel that shows at (X, Y) of the upright picture, as the EXIF
// standard words the eight orientations.
void storedPixel(int orientation, int W, int H, int X, int Y, int& x, int& y)
{
    // W and H are the stored size, not the upright one; for 5 to 8, X therefore runs up to H - 1
    // and Y up to W - 1. With a stored 5 x 3 picture and orientation 6, the upright corner (0, 0)
    // comes from x = 0, y = 2, the stored bottom left.
    switch (orientation) {
    case 2: x = W - 1 - X, y = Y; break;
    case 3: x = W - 1 - X, y = H - 1 - Y; break;
    case 4: x = X, y = H - 1 - Y; break;
    case 5: x = Y, y = X; break;
    case 6: x = Y, y = H - 1 - X; break; // the top of the scene is at the stored left
    case 7: x = W - 1 - Y, y = H - 1 - X; break;
    case 8: x = W - 1 - Y, y = X; break;
    // Orientation 1, and any value outside 2 to 8, leaves the picture as stored.
    default: x = X, y = Y;
    }
}

// Solid 16 x 16 blocks survive JPEG's subsampling: the centre of each
// block keeps its colour.
TBitmap blocks(int columns, int rows)
{
    TBitmap b;
    b.Allocate(columns * 16, rows * 16, TPixelFormat::pf24bit);
    for (int y = 0; y < b.Height(); ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < b.Width(); ++x) {
            const int n = (y / 16) * columns + x / 16;
            // n numbers the blocks row by row, and the formulas give neighbours clearly different
            // colours: block 0 is 0, 255, 0 and block 5 is 200, 80, 200. Up to eight blocks are
            // used here; at n = 7 the first channel wraps from 280 to 24 while the second is still
            // 10.
            row[3 * x] = uint8_t(n * 40), row[3 * x + 1] = uint8_t(255 - n * 35), row[3 * x + 2] = uint8_t((n & 1) * 200);
        }
    }
    return b;
}

int channelDistance(const TBitmap& a, int ax, int ay, const TBitmap& b, int bx, int by)
{
    // Both bitmaps must be 24-bit. The bytes are promoted to int before the subtraction, so a
    // negative difference does not wrap, and the largest of the three channel differences is the
    // result.
    int worst = 0;
    for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(a.ConstScanLine(ay)[3 * ax + c] - b.ConstScanLine(by)[3 * bx + c]));
    return worst;
}

} // namespace

TEST(Photo, EightOrientationsOpenUpright)
{
    // Neither picture is square, so a turn that fails to exchange width and height is caught by
    // the size checks before any pixel is compared.
    const TBitmap png = GradientBitmap(5, 3);
    const TBitmap jpeg = blocks(3, 2);
    const QByteArray plainPng = encoded(png, QStringLiteral(".png"));
    const QByteArray plainJpeg = encoded(jpeg, QStringLiteral(".jpg"));
    // The pixels are encoded once and the loop merely adds a metadata block to the same bytes, so
    // whatever differs between the rounds comes from the orientation.
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        // Orientations 5 to 8 include a quarter turn or a transposition and exchange the sides.
        const bool swap = o >= 5;
        // PNG (eXIf): lossless, every pixel where the orientation puts it.
        const auto p = decoded(withPngChunk(plainPng, "eXIf", orientationExif(o)), QStringLiteral(".png"));
        ASSERT_EQ(p->Width(), swap ? 3 : 5);
        ASSERT_EQ(p->Height(), swap ? 5 : 3);
        for (int Y = 0; Y < p->Height(); ++Y)
            for (int X = 0; X < p->Width(); ++X) {
                int x, y;
                storedPixel(o, 5, 3, X, Y, x, y);
                ASSERT_EQ(channelDistance(*p, X, Y, png, x, y), 0) << X << "," << Y;
            }
        // JPEG (APP1 Exif): the centre of every block.
        const auto j = decoded(withJpegSegment(plainJpeg, 0xE1, QByteArray("Exif\0\0", 6) + orientationExif(o)),
                               QStringLiteral(".jpg"));
        ASSERT_EQ(j->Width(), swap ? 32 : 48);
        ASSERT_EQ(j->Height(), swap ? 48 : 32);
        // Starting at 8 and stepping by 16 hits the block centres in both directions, as both
        // sides are multiples of 16. Mirroring keeps the sample well inside a block: X = 8 maps to
        // 48 - 1 - 8 = 39, in the block from 32 to 47.
        for (int Y = 8; Y < j->Height(); Y += 16)
            for (int X = 8; X < j->Width(); X += 16) {
                int x, y;
                storedPixel(o, 48, 32, X, Y, x, y);
                // JPEG is lossy, so a few levels of difference are allowed; that is far less than
                // the step between two blocks, so a sample from the wrong block still fails.
                EXPECT_LE(channelDistance(*j, X, Y, jpeg, x, y), 8) << X << "," << Y;
            }
    }
}

TEST(Photo, CameraFilesOpenUprightAgainstTheirReference)
{
    REQUIRE_CORPUS();
    // The references show the stored rows; turned by the tag they must match.
    for (const int o : {3, 5, 6, 8}) {
        SCOPED_TRACE(o);
        const QString name = QStringLiteral("/real/jpg/pillow__hopper_orientation_%1.jpg").arg(o);
        const auto up = decoded(readAll(CorpusDir() + name), QStringLiteral(".jpg"));
        // mid(9) cuts off the leading "/real/jpg", so the reference for orientation 6 is
        // /ref/jpg/pillow__hopper_orientation_6.jpg.png.
        const auto stored = decoded(readAll(CorpusDir() + QStringLiteral("/ref/jpg") + name.mid(9) + QStringLiteral(".png")),
                                    QStringLiteral(".png"));
        ASSERT_EQ(up->Width(), stored->Width()); // square: the pixels tell
        int worst = 0;
        for (int Y = 0; Y < up->Height(); ++Y)
            for (int X = 0; X < up->Width(); ++X) {
                int x, y;
                storedPixel(o, stored->Width(), stored->Height(), X, Y, x, y);
                worst = std::max(worst, channelDistance(*up, X, Y, *stored, x, y));
            }
        // Checking the worst pixel once gives one message a file instead of one a pixel. The
        // margin of 2 leaves room for JPEG decoders that round differently.
        EXPECT_LE(worst, 2);
    }
}

TEST(Photo, OrientationKernelMatchesTheDefinitionForEveryPixelFormat)
{
    // Sizes past one 64-pixel tile, odd widths for the row padding.
    for (const TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        // 131 is two tiles and 3 pixels, 70 is one tile and 6, so both directions end in a partial
        // tile. At 24 bits the rows take 393 bytes, or 210 once turned, and neither is a multiple
        // of four.
        TBitmap stored = GradientBitmap(131, 70);
        stored.SetPixelFormat(format);
        for (int o = 1; o <= 8; ++o) {
            const TBitmap up = Oriented(stored, o);
            for (int Y = 0; Y < up.Height(); ++Y)
                for (int X = 0; X < up.Width(); ++X) {
                    int x, y;
                    storedPixel(o, 131, 70, X, Y, x, y);
                    // Comparing through PixelColor lets one check serve all three formats, where
                    // raw rows would need a different step for each.
                    ASSERT_EQ(up.PixelColor(X, Y), stored.PixelColor(x, y)) << o << " at " << X << "," << Y;
                }
        }
    }
}

TEST(Photo, ProfileComesBackByteIdenticalInJpegAndPng)
{
    REQUIRE_CORPUS();
    for (const char* file : {"real/jpeg/gdkpixbuf__icc-profile.jpeg", "real/jpg/imagers__images_jpg_portrait_2.jpg",
                             "real/jpg/imagers__images_jpg_progressive_cat.jpg", "real/jpg/pillow__flower2.jpg"}) {
        SCOPED_TRACE(file);
        const QString name = CorpusDir() + QLatin1Char('/') + QLatin1String(file);
        const QByteArray source = readAll(name);
        // Taken from the file's bytes without decoding the picture; this is the value that the
        // loaded graphic and both saved files have to reproduce.
        const QByteArray icc = ReadJpegPhoto(view(source)).icc;
        // An ICC header alone is 128 bytes. The check must stop the test here, because the next
        // one reads the first four bytes of the profile.
        ASSERT_GT(icc.size(), 128);
        // Independently of our reader: the length the profile header states.
        ASSERT_EQ(qsizetype(ReadU32BE(reinterpret_cast<const uint8_t*>(icc.constData()))), icc.size());
        const auto graphic = LoadGraphicFromFile(name);
        ASSERT_EQ(graphic->Photo().icc, icc);
        TBitmap bitmap;
        bitmap.Assign(*graphic);
        // Assign brings over the pixels; the profile reaches the writer through these options.
        const SaveOptions options{graphic->Photo()};
        EXPECT_EQ(ReadJpegPhoto(view(encoded(bitmap, QStringLiteral(".jpg"), options))).icc, icc);
        EXPECT_EQ(ReadPngPhoto(view(encoded(bitmap, QStringLiteral(".png"), options))).icc, icc);
    }
}

TEST(Photo, WideGamutSavedAsGifMatchesLittleCms)
{
    const QByteArray icc = WideGamutProfile();
    cmsHPROFILE wide = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));

    // Few colours, so the GIF palette holds them all.
    TBitmap source;
    source.Allocate(6, 4, TPixelFormat::pf24bit);
    const uint8_t colours[6][3] = {{20, 180, 40}, {200, 30, 30}, {30, 40, 220}, {128, 128, 128}, {250, 240, 10}, {5, 90, 160}};
    // Each row starts one colour further along the list, so all six colours occur in every row, in
    // shifting positions.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            std::memcpy(source.ScanLine(y) + 3 * x, colours[(x + y) % 6], 3);

    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // BGR on both sides matches the byte order of the bitmap rows, so rows can be passed to
    // LittleCMS without rearranging them.
    cmsHTRANSFORM t = cmsCreateTransform(wide, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    // The GIF is expected to hold sRGB pixels, already converted from the profile in the options.
    // It is compared with LittleCMS's own result, give or take one level for rounding.
    const auto gif = decoded(encoded(source, QStringLiteral(".gif"), SaveOptions{PhotoInfo{icc, {}, {}, {}}}),
                             QStringLiteral(".gif"));
    int changed = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            uint8_t expected[3];
            cmsDoTransform(t, source.ConstScanLine(y) + 3 * x, expected, 1);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(gif->ConstScanLine(y)[3 * x + c], expected[c], 1) << x << "," << y;
                changed += expected[c] != source.ConstScanLine(y)[3 * x + c];
            }
        }
    EXPECT_GT(changed, 0) << "the profile must move the colours for this test to mean anything";
    // A profile LittleCMS cannot open leaves the pixels as they are.
    const auto same = decoded(encoded(source, QStringLiteral(".gif"), SaveOptions{PhotoInfo{QByteArray("junk"), {}, {}, {}}}),
                              QStringLiteral(".gif"));
    // 18 bytes are the six 24-bit pixels of a row, without any padding behind them.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(same->ConstScanLine(y), source.ConstScanLine(y), 18), 0);
    // The checks above are all EXPECTs, so a mismatch still gets here; an ASSERT would return
    // early and leave the handles open.
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(wide);
}

namespace {

// A phone's photo: camera fields, a location, a thumbnail, sideways.
QByteArray phonePhoto(const QByteArray& icc)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Mervane Phone";
    exif["Exif.Image.Model"] = "MP-1";
    // The cast selects Exiv2's unsigned short assignment, which is the type the EXIF standard
    // gives this tag.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(18, 10);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // Degrees, minutes and seconds as fractions. The XMP below states the same place in decimal
    // minutes: 51 minutes 30 seconds is 51.5, and 17 minutes 40 seconds is 17.6667. The location
    // is thus present twice, and removing it from one block is not enough.
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 30/1";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "2/1 17/1 40/1";
    const QByteArray thumb = encoded(blocks(1, 1), QStringLiteral(".jpg"));
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()), long(thumb.size()));
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.title"] = "lang=\"x-default\" Harbour";
    xmp["Xmp.exif.GPSLatitude"] = "48,51.5N";
    xmp["Xmp.exif.GPSLongitude"] = "2,17.6667E";
    std::string packet;
    Exiv2::XmpParser::encode(packet, xmp);

    // Stored as 64 x 32; with orientation 6 it opens as 32 x 64, the size the saved EXIF is later
    // checked for.
    QByteArray jpeg = encoded(blocks(4, 2), QStringLiteral(".jpg"));
    // XMP and EXIF both travel in APP1 and are told apart by the identifier in front. This one has
    // 28 characters, and the length of 29 takes in the zero byte that ends it.
    jpeg = withJpegSegment(jpeg, 0xE1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + QByteArray::fromStdString(packet));
    jpeg = withJpegSegment(jpeg, 0xE1, QByteArray("Exif\0\0", 6) +
                                           QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size())));
    if (!icc.isEmpty()) {
        // The 12 bytes of the identifier with its zero, then "chunk 1 of 1". The profile is not
        // split, so it must fit in one segment: at most 65533 - 14 = 65519 bytes.
        QByteArray chunk("ICC_PROFILE\0\x01\x01", 14);
        jpeg = withJpegSegment(jpeg, 0xE2, chunk + icc);
    }
    return jpeg;
}

QByteArray srgbProfile()
{
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // With a null buffer LittleCMS just reports the size; the second call fills the array
    // allocated to that size.
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray icc(qsizetype(size), '\0');
    cmsSaveProfileToMem(p, icc.data(), &size);
    cmsCloseProfile(p);
    return icc;
}

int runConvert(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral(CONVERT_TOOL), args);
    // -1 stands for a tool that did not start, crashed or ran past a minute, and so cannot be
    // mistaken for the exit codes 0 and 2 the tests expect. A process still running is killed when
    // tool is destroyed.
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// The tags exiftool finds, one "Group:Name" a line.
QString exiftoolTags(const QString& file)
{
    QProcess tool;
    // -s prints tag names instead of descriptions, -G1 puts the specific group in brackets in
    // front, and -a keeps duplicates. The checks match this layout down to the column spacing, so
    // changing the options means changing them too.
    tool.start(QStringLiteral("exiftool"), {QStringLiteral("-s"), QStringLiteral("-G1"), QStringLiteral("-a"), file});
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

TEST(Photo, JpegKeepsCameraFieldsAndLosesTheLocation)
{
    const bool haveExiftool = !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("phone.jpg"));
    const QByteArray icc = srgbProfile();
    writeAll(in, phonePhoto(icc));

    struct Case {
        QStringList options;
        bool metadata, location;
    };
    // By default the camera fields stay and the location goes, --keep-gps retains both and --strip
    // drops both.
    const Case cases[] = {{{}, true, false}, {{QStringLiteral("--keep-gps")}, true, true}, {{QStringLiteral("--strip")}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QString out = dir.filePath(QStringLiteral("out.jpg"));
        // Otherwise a run that wrote nothing could be judged by the file of the case before.
        QFile::remove(out);
        ASSERT_EQ(runConvert(c.options + QStringList{in, out}), 0);
        const QByteArray written = readAll(out);
        const PhotoInfo photo = ReadJpegPhoto(view(written));
        EXPECT_EQ(photo.icc, icc) << "the profile is kept by every policy";

        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(written.constData()), long(written.size()));
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        auto has = [&](const char* key) { return exif.findKey(Exiv2::ExifKey(key)) != exif.end(); };
        EXPECT_EQ(has("Exif.Image.Make"), c.metadata);
        EXPECT_EQ(has("Exif.Photo.ExposureTime"), c.metadata);
        EXPECT_EQ(has("Exif.GPSInfo.GPSLatitude"), c.location);
        // The thumbnail has to go under all three policies, --keep-gps included.
        EXPECT_FALSE(has("Exif.Thumbnail.JPEGInterchangeFormat"));
        // After --strip these keys are absent and findKey returns end(), which must not be
        // dereferenced.
        if (c.metadata) {
            // The pixels are saved upright, so the tag has to say 1; a 6 left in place would make
            // viewers turn the picture a second time.
            EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"))->toLong(), 1);
            EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"))->toLong(), 32);
            EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"))->toLong(), 64);
        }
        const Exiv2::XmpData& xmp = image->xmpData();
        EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.dc.title")) != xmp.end(), c.metadata);
        EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.exif.GPSLatitude")) != xmp.end(), c.location);

        // A second opinion from a reader that shares no code with ours.
        if (!haveExiftool)
            continue;
        const QString tags = exiftoolTags(out);
        EXPECT_EQ(tags.contains(QLatin1String("[IFD0]          Make")), c.metadata) << tags.toStdString();
        EXPECT_EQ(tags.contains(QLatin1String("GPSLatitude")), c.location) << tags.toStdString();
        EXPECT_TRUE(tags.contains(QLatin1String("[ICC_Profile]"))) << tags.toStdString();
        EXPECT_FALSE(tags.contains(QLatin1String("ThumbnailImage"))) << tags.toStdString();
        // The bracket after XMP is left open on purpose: exiftool names these groups by namespace,
        // such as XMP-dc, and the prefix matches them all.
        if (!c.metadata)
            EXPECT_FALSE(tags.contains(QLatin1String("[XMP")) || tags.contains(QLatin1String("[ExifIFD]")) ||
                         tags.contains(QLatin1String("[IPTC]")))
                << tags.toStdString();
    }
    // Placed last so that the Exiv2 checks have run for the cases above even where exiftool is not
    // installed.
    REQUIRE_INPUT(haveExiftool, "exiftool (libimage-exiftool-perl)");
}

TEST(Photo, ConvertQualityIsChecked)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.jpg"));
    writeAll(in, encoded(GradientBitmap(64, 64), QStringLiteral(".jpg")));
    const QString low = dir.filePath(QStringLiteral("low.jpg")), high = dir.filePath(QStringLiteral("high.jpg"));
    ASSERT_EQ(runConvert({QStringLiteral("--quality"), QStringLiteral("10"), in, low}), 0);
    ASSERT_EQ(runConvert({QStringLiteral("--quality"), QStringLiteral("100"), in, high}), 0);
    // Both files come from the same input, so a quality of 10 that was accepted but ignored would
    // give two equal sizes and fail here.
    EXPECT_LT(QFileInfo(low).size() * 2, QFileInfo(high).size());
    // The values next to the range 1 to 100 on either side, and one that is not a number; the tool
    // has to answer each with exit code 2.
    for (const char* bad : {"0", "101", "x"})
        EXPECT_EQ(runConvert({QStringLiteral("--quality"), QLatin1String(bad), in, low}), 2) << bad;
    // The two options contradict each other, and the tool must refuse them instead of picking one.
    EXPECT_EQ(runConvert({QStringLiteral("--strip"), QStringLiteral("--keep-gps"), in, low}), 2);
}

TEST(Photo, DamagedMetadataIsDroppedAndThePictureOpens)
{
    const QByteArray plain = encoded(blocks(2, 1), QStringLiteral(".jpg"));
    const QByteArray icc = srgbProfile();
    QByteArray wrongSize = icc;
    // The header now claims 100 bytes more than there are, while the rest of the profile is
    // intact.
    WriteU32BE(reinterpret_cast<uint8_t*>(wrongSize.data()), uint32_t(icc.size() + 100));
    // IFD0 with a GPS pointer and an entry whose data lie far outside the block.
    QByteArray gpsOutside = orientationExif(6);
    // The low byte of the entry count in IFD0, raised from 1 to 2 to match the entry inserted
    // next.
    gpsOutside[8] = 2;
    // Offset 22 lies behind the orientation entry and before the next-IFD offset. The new entry is
    // tag 0x8825, the GPS pointer, of type LONG with the value 0x7FFFFFF0. The orientation entry
    // stays valid, which is why this case still expects an upright picture.
    gpsOutside.insert(22, QByteArray("\x25\x88\x04\0\x01\0\0\0\xF0\xFF\xFF\x7F", 12));
    QByteArray manyChunks = plain;
    // Each of the segments calls itself chunk 1 of 1, so together they contradict one another, and
    // none carries more than the first 200 bytes of the profile.
    for (int i = 0; i < 1000; ++i)
        manyChunks = withJpegSegment(manyChunks, 0xE2, QByteArray("ICC_PROFILE\0\x01\x01", 14) + icc.left(200));

    struct Case {
        const char* what;
        QByteArray file;
        bool upright; // the orientation (6) still read
    };
    // The first block announces five entries and ends after the first tag number, so no
    // orientation can be taken from it.
    const Case cases[] = {
        {"EXIF cut short", withJpegSegment(plain, 0xE1, QByteArray("Exif\0\0II*\0\x08\0\0\0\x05\0\x12\x01", 18)), false},
        {"EXIF of noise", withJpegSegment(plain, 0xE1, QByteArray("Exif\0\0MM\0*", 10) + QByteArray(3000, '\xA5')), false},
        {"GPS directory outside the file", withJpegSegment(plain, 0xE1, QByteArray("Exif\0\0", 6) + gpsOutside), true},
        {"profile of the wrong size", withJpegSegment(plain, 0xE2, QByteArray("ICC_PROFILE\0\x01\x01", 14) + wrongSize), false},
        {"a thousand APP2 chunks", manyChunks, false},
        {"XMP that is not XML", withJpegSegment(plain, 0xE1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + QByteArray(60000, '<')), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString in = dir.filePath(QStringLiteral("in.jpg")), out = dir.filePath(QStringLiteral("out.jpg"));
        writeAll(in, c.file);
        const auto graphic = LoadGraphicFromFile(in);
        // The plain picture is 32 x 16; turned by orientation 6 it is 16 wide.
        EXPECT_EQ(graphic->Width(), c.upright ? 16 : 32);
        EXPECT_TRUE(graphic->Photo().icc.isEmpty());
        TBitmap bitmap;
        bitmap.Assign(*graphic);
        QFile::remove(out);
        WritePictureFile(bitmap, out, SaveOptions{graphic->Photo()});
        // Saving with whatever metadata survived must give a file that opens at the same size. In
        // the GPS case the bitmap is 16 x 32, so a 6 carried over to the output would turn it
        // again and show up as a width of 32.
        EXPECT_EQ(LoadGraphicFromFile(out)->Width(), bitmap.Width());
    }
}

TEST(Photo, DamagedPngMetadataIsDropped)
{
    const QByteArray plain = encoded(GradientBitmap(9, 4), QStringLiteral(".png"));
    struct Case {
        const char* what;
        QByteArray file;
    };
    // withPngChunk computes a correct length and CRC for each, so the damage lies in the chunk
    // bodies and the PNG framing stays valid. The EXIF case is a big-endian header whose IFD0
    // offset, 0xFFFFFFF0, points far past its 108 bytes.
    const Case cases[] = {
        {"an XMP packet of 60 MB", withPngChunk(plain, "iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) +
                                                                   QByteArray(60 << 20, ' '))},
        {"a profile that does not inflate", withPngChunk(plain, "iCCP", QByteArray("icc\0\0", 5) + QByteArray(500, '\x42'))},
        {"EXIF of noise", withPngChunk(plain, "eXIf", QByteArray("MM\0*\xFF\xFF\xFF\xF0", 8) + QByteArray(100, '\x07'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = decoded(c.file, QStringLiteral(".png"));
        EXPECT_EQ(p->Width(), 9);
        // Reads the metadata from the same bytes directly, since decoded hands back just the
        // pixels.
        const PhotoInfo photo = ReadPngPhoto(view(c.file));
        EXPECT_TRUE(photo.icc.isEmpty());
        EXPECT_TRUE(photo.xmp.isEmpty());
    }
}

TEST(Photo, MislabelledFilesOpenByTheirContent)
{
    const TBitmap b = GradientBitmap(7, 5);
    struct Case {
        const char* written;
        const char* named;
    };
    const Case cases[] = {{".png", ".jpg"},  {".jpg", ".png"}, {".gif", ".bmp"},
                           {".bmp", ".tif"},  {".png", ".gif"}, {".webp", ".jpg"},
                           {".avif", ".heic"}, {".jpg", ".webp"}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.written) + " named " + c.named);
        const QString name = dir.filePath(QStringLiteral("liar") + QLatin1String(c.named));
        // encoded writes under the true extension; the bytes are then stored under the wrong one.
        writeAll(name, encoded(b, QLatin1String(c.written)));
        const auto g = LoadGraphicFromFile(name);
        // Some of these formats are lossy, so the size is compared and not the pixels. 7 x 5 also
        // tells width from height.
        EXPECT_EQ(g->Width(), 7);
        EXPECT_EQ(g->Height(), 5);
    }
    // Nothing recognises the bytes: the extension's reader gives its own error.
    const QString junk = dir.filePath(QStringLiteral("junk.png"));
    writeAll(junk, QByteArray(100, 'j'));
    try {
        LoadGraphicFromFile(junk);
        // Reached when no exception was thrown; without it, a reader that accepted the junk would
        // let the test pass.
        ADD_FAILURE() << "junk opened";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Not a PNG file");
    }
}
