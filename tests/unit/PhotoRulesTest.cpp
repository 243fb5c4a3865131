// SPDX-License-Identifier: MIT
// The photo rules across the formats, with files made by the reference tools
// (ImageMagick, cwebp, avifenc, heif-enc, heif-convert, cjxl, exiftool) and checked with
// exiftool: what each output keeps of a source's metadata, the location gone
// in every form it takes, the colours of grey and CMYK sources against
// LittleCMS, profiles that do not describe the pixels, and orientations.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTransform>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include "ProfileSupport.h"
#include "TestSupport.h"
#include "platform/Bitmap.h"
#include "platform/ColourProfile.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/read/PhotoReading.h"

namespace {

const QStringList kTools = {"convert", "cwebp", "avifenc", "heif-enc", "heif-convert", "cjxl", "exiftool", "webpmux"};

bool toolsPresent()
{
    for (const QString& tool : kTools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

#define REQUIRE_TOOLS() \
    REQUIRE_INPUT(toolsPresent(), "one of the reference tools (" << kTools.join(' ').toStdString() << ")")

// Runs a program; its standard output, or a failure when it does not end well.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    const bool ended = p.waitForFinished(120000);
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_TRUE(ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << program.toStdString() << " " << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
    return out;
}

QByteArray convertTool(const QStringList& args) { return run(QStringLiteral(CONVERT_TOOL), args); }

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// exiftool's listing (-a -G1 -s) of each file, by file name.
std::map<QString, QString> exiftoolListings(const QStringList& files)
{
    std::map<QString, QString> listings;
    const QString all = QString::fromUtf8(run(QStringLiteral("exiftool"), QStringList{"-a", "-G1", "-s"} + files));
    QString current = files.size() == 1 ? files[0] : QString();
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("======== "))) {
            current = line.mid(9).trimmed();
            continue;
        }
        listings[current] += line + QLatin1Char('\n');
    }
    return listings;
}

// The source pictures, each made from one PNG by its format's own tool.
QStringList makeSources(const QDir& dir)
{
    const QString base = dir.filePath(QStringLiteral("base.png"));
    run(QStringLiteral("convert"), {"-size", "64x48", "gradient:red-blue", base});
    auto in = [&](const char* ext) { return dir.filePath(QStringLiteral("source.") + QLatin1String(ext)); };
    run(QStringLiteral("convert"), {base, in("jpg")});
    run(QStringLiteral("convert"), {base, in("png")});
    run(QStringLiteral("convert"), {base, in("tif")});
    run(QStringLiteral("convert"), {base, in("psd")});
    run(QStringLiteral("cwebp"), {"-quiet", base, "-o", in("webp")});
    run(QStringLiteral("avifenc"), {base, in("avif")});
    run(QStringLiteral("heif-enc"), {base, "-o", in("heic")});
    run(QStringLiteral("cjxl"), {base, in("jxl")});
    return {in("jpg"), in("png"), in("tif"), in("psd"), in("heic"), in("avif"), in("webp"), in("jxl")};
}

// An XMP packet with the coordinates in the forms cameras, drones and
// agencies write them, beside the creator, the rights and the city.
constexpr char kPacket[] = R"(<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
    xmlns:Iptc4xmpExt="http://iptc.org/std/Iptc4xmpExt/2008-02-29/"
    xmlns:exif="http://ns.adobe.com/exif/1.0/"
    xmlns:drone-dji="http://www.dji.com/drone-dji/1.0/"
    drone-dji:GpsLatitude="+48.8583701"
    drone-dji:GpsLongitude="+2.2944813"
    drone-dji:AbsoluteAltitude="+330.25"
    photoshop:City="Paris">
   <dc:creator><rdf:Seq><rdf:li>Ann Example</rdf:li></rdf:Seq></dc:creator>
   <dc:rights><rdf:Alt><rdf:li xml:lang="x-default">(c) Ann Example</rdf:li></rdf:Alt></dc:rights>
   <Iptc4xmpExt:LocationCreated><rdf:Bag><rdf:li rdf:parseType="Resource">
     <Iptc4xmpExt:City>Paris</Iptc4xmpExt:City>
     <exif:GPSLatitude>48,51.5022N</exif:GPSLatitude>
     <exif:GPSLongitude>2,17.6689E</exif:GPSLongitude>
   </rdf:li></rdf:Bag></Iptc4xmpExt:LocationCreated>
   <Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType="Resource">
     <exif:GPSAltitude>330/1</exif:GPSAltitude>
     <exif:GPSLatitude>48,51.5022N</exif:GPSLatitude>
   </rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end='w'?>)";

// The coordinates as text, in any of the forms above or as exiftool shows them.
const char* const kCoordinateTexts[] = {"48,51", "48.858", "2.294481", "330.25", "2,17.6", "48 deg 51"};

const QRegularExpression kLocationField(QStringLiteral("GPS|Latitude|Longitude|Altitude|LocationCreated|LocationShown"),
                                        QRegularExpression::CaseInsensitiveOption);

// The lines of a listing that tell where the photo was taken.
QStringList locationLines(const QString& listing)
{
    QStringList found;
    for (const QString& line : listing.split(QLatin1Char('\n')))
        if (line.contains(kLocationField))
            found << line;
    return found;
}

} // namespace

TEST(PhotoRules, EveryOutputKeepsTheNameAndNoCoordinate)
{
    REQUIRE_TOOLS();
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QStringList sources = makeSources(dir);
    const QString packet = dir.filePath(QStringLiteral("packet.xmp"));
    writeFile(packet, kPacket);
    run(QStringLiteral("exiftool"), QStringList{"-q", "-m", "-overwrite_original", "-xmp<=" + packet, "-Artist=Ann Example",
                                                "-Copyright=(c) Ann Example", "-Make=MervCam", "-GPSLatitude=48.858370",
                                                "-GPSLatitudeRef=N", "-GPSLongitude=2.294481", "-GPSLongitudeRef=E",
                                                "-GPSAltitude=330.25"} +
                                        sources);
    // IPTC where the formats hold it.
    run(QStringLiteral("exiftool"), {"-q", "-overwrite_original", "-IPTC:By-line=Ann Example", "-IPTC:City=Paris",
                                     sources[0], sources[2], sources[3]});
    const std::map<QString, QString> before = exiftoolListings(sources);
    for (const QString& source : sources) {
        const QString& listing = before.at(source);
        ASSERT_TRUE(listing.contains(QLatin1String("GPSPosition")) && listing.contains(QLatin1String("drone-dji")) &&
                    listing.contains(QLatin1String("LocationShownGPSLatitude")))
            << "the source must carry the location for the test to mean anything: " << source.toStdString() << "\n"
            << listing.toStdString();
    }

    struct Output {
        QString file;
        QStringList options;
        bool keepsName;  // EXIF and XMP: the creator, the rights, the camera, the city
        bool keepsIptc;  // the IPTC records too
        bool keepsPlace; // the coordinates (--keep-gps)
    };
    std::vector<Output> outputs;
    for (const QString& source : sources) {
        const QString ext = QFileInfo(source).suffix();
        const bool iptc = ext == QLatin1String("jpg") || ext == QLatin1String("tif") || ext == QLatin1String("psd");
        for (const char* out : {"jpg", "png", "webp", "avif", "gif"}) {
            const bool jpeg = QLatin1String(out) == QLatin1String("jpg");
            outputs.push_back({dir.filePath(QStringLiteral("%1-to.%2").arg(ext, QLatin1String(out))), {},
                               QLatin1String(out) != QLatin1String("gif"), jpeg && iptc, false});
        }
    }
    // The quarter turn without decoding, the resize while decoding, and the
    // policies that keep everything and nothing.
    const QString jpeg = sources[0];
    outputs.push_back({dir.filePath(QStringLiteral("turned.jpg")), {"--rotate", "right"}, true, true, false});
    outputs.push_back({dir.filePath(QStringLiteral("resized.jpg")), {"--resize", "32"}, true, true, false});
    outputs.push_back({dir.filePath(QStringLiteral("kept.webp")), {"--keep-gps"}, true, false, true});
    outputs.push_back({dir.filePath(QStringLiteral("stripped.png")), {"--strip"}, false, false, false});

    QStringList files;
    for (const Output& o : outputs) {
        const QString base = QFileInfo(o.file).completeBaseName();
        const QString source = base.endsWith(QLatin1String("-to"))
                                   ? dir.filePath(QStringLiteral("source.") + base.left(base.size() - 3))
                                   : jpeg;
        convertTool(o.options + QStringList{source, o.file});
        files << o.file;
    }
    const std::map<QString, QString> after = exiftoolListings(files);
    for (const Output& o : outputs) {
        SCOPED_TRACE(QFileInfo(o.file).fileName().toStdString());
        const QString& listing = after.at(o.file);
        const QByteArray bytes = FileBytes(o.file);
        auto shows = [&](const char* text) { return listing.contains(QLatin1String(text)); };
        EXPECT_EQ(shows("Artist                          : Ann Example"), o.keepsName) << listing.toStdString();
        EXPECT_EQ(shows("Copyright                       : (c) Ann Example"), o.keepsName);
        EXPECT_EQ(shows("Make                            : MervCam"), o.keepsName);
        EXPECT_EQ(shows("Creator                         : Ann Example"), o.keepsName);
        EXPECT_EQ(shows("Rights                          : (c) Ann Example"), o.keepsName);
        EXPECT_EQ(shows("[XMP-photoshop] City                            : Paris"), o.keepsName);
        EXPECT_EQ(shows("By-line                         : Ann Example"), o.keepsIptc);
        if (o.keepsPlace) {
            EXPECT_TRUE(shows("GPSPosition") && shows("drone-dji") && shows("LocationCreatedGPSLatitude"));
            continue;
        }
        EXPECT_EQ(locationLines(listing), QStringList()) << listing.toStdString();
        for (const char* text : kCoordinateTexts)
            EXPECT_FALSE(bytes.contains(text)) << text;
        if (o.keepsName)
            EXPECT_TRUE(shows("Orientation                     : Horizontal (normal)"));
    }
}

namespace {

std::unique_ptr<TBitmap> loaded(const QString& file)
{
    const auto graphic = LoadGraphicFromFile(file);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(*graphic);
    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    return bitmap;
}

// The largest difference of any channel from what LittleCMS makes of the
// raw samples (as `format` lays them out) through the profile, relative
// colorimetric.
int worstAgainstLittleCms(const TBitmap& ours, const QByteArray& raw, const QByteArray& icc, cmsUInt32Number format,
                          cmsUInt32Number flags = 0)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(source, format, srgb, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, flags);
    const int channels = int((T_CHANNELS(format) + T_EXTRA(format)) * T_BYTES(format));
    int worst = 0;
    EXPECT_TRUE(t) << "LittleCMS cannot convert through the profile";
    if (!t)
        return 255;
    EXPECT_EQ(raw.size(), qsizetype(ours.Width()) * ours.Height() * channels);
    for (int y = 0; y < ours.Height() && raw.size() >= qsizetype(ours.Width()) * ours.Height() * channels; ++y) {
        std::vector<uint8_t> expected(std::size_t(ours.Width()) * 3);
        cmsDoTransform(t, raw.constData() + qsizetype(y) * ours.Width() * channels, expected.data(),
                       cmsUInt32Number(ours.Width()));
        for (std::size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::abs(int(ours.ConstScanLine(y)[i]) - int(expected[i])));
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    return worst;
}

// A folder holding a grey profile (gamma 1.8) and a press-like CMYK one,
// for ImageMagick to assign.
struct ProfileFiles {
    QTemporaryDir temp;
    QDir dir{temp.path()};
    QByteArray greyIcc = GreyProfile(1.8), cmykIcc = PressLikeCmykProfile();
    QString grey = dir.filePath(QStringLiteral("grey.icc")), cmyk = dir.filePath(QStringLiteral("cmyk.icc"));
    ProfileFiles()
    {
        writeFile(grey, greyIcc);
        writeFile(cmyk, cmykIcc);
    }
};

} // namespace

// Grey and CMYK files with a profile show the colours LittleCMS makes of
// their samples, and the profile, which no longer describes the pixels, is
// not written into what is saved from them.
TEST(PhotoRules, GreyAndCmykSourcesMatchLittleCms)
{
    REQUIRE_TOOLS();
    const ProfileFiles f;
    const QString greyPng = f.dir.filePath(QStringLiteral("grey.png")), colour = f.dir.filePath(QStringLiteral("colour.png"));
    run(QStringLiteral("convert"), {"-size", "48x40", "gradient:white-black", "-colorspace", "Gray", "-depth", "8", greyPng});
    run(QStringLiteral("convert"), {"-size", "48x40", "plasma:fractal", "-seed", "3", "-depth", "8", colour});

    struct Case {
        const char* name;
        QStringList make; // ImageMagick's arguments after the input, before the output
        const char* ext;
        bool cmyk;
    };
    const Case cases[] = {
        {"grey JPEG", {"-colorspace", "Gray"}, "jpg", false},
        {"grey TIFF", {"-colorspace", "Gray"}, "tif", false},
        {"grey Photoshop", {"-colorspace", "Gray"}, "psd", false},
        {"CMYK JPEG (Adobe, inverted)", {"-colorspace", "CMYK"}, "jpg", true},
        {"CMYK TIFF", {"-colorspace", "CMYK"}, "tif", true},
        {"CMYK Photoshop", {"-colorspace", "CMYK"}, "psd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = f.dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(c.cmyk ? "cmyk" : "grey"), QLatin1String(c.ext)));
        // The profile is assigned (no source profile: nothing is converted).
        run(QStringLiteral("convert"), QStringList{c.cmyk ? colour : greyPng} + c.make +
                                           QStringList{"-profile", c.cmyk ? f.cmyk : f.grey, file});
        // The samples as stored, 0 meaning no ink.
        const QByteArray raw =
            run(QStringLiteral("convert"), {file + QStringLiteral("[0]"), "-depth", "8", QLatin1String(c.cmyk ? "cmyk:-" : "gray:-")});
        const auto ours = loaded(file);
        const int worst = worstAgainstLittleCms(*ours, raw, c.cmyk ? f.cmykIcc : f.greyIcc, c.cmyk ? TYPE_CMYK_8 : TYPE_GRAY_8,
                                                c.cmyk ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
        EXPECT_LE(worst, 1);
        // The profile must move the colours away from the plain reading of
        // the samples for the comparison to mean anything.
        int moved = 0;
        const int channels = c.cmyk ? 4 : 1;
        for (int y = 0; y < ours->Height() && raw.size() == qsizetype(ours->Width()) * ours->Height() * channels; ++y)
            for (int x = 0; x < ours->Width(); ++x) {
                const auto* s = reinterpret_cast<const uint8_t*>(raw.constData()) + (qsizetype(y) * ours->Width() + x) * channels;
                const int plain = c.cmyk ? std::max(0, 255 - s[0] - s[3]) : s[0]; // red
                moved = std::max(moved, std::abs(int(ours->ConstScanLine(y)[3 * x + 2]) - plain));
            }
        EXPECT_GT(moved, 8);
        EXPECT_TRUE(LoadGraphicFromFile(file)->Photo().icc.isEmpty());
        const QString png = f.dir.filePath(QStringLiteral("out.png")), jpg = f.dir.filePath(QStringLiteral("out.jpg"));
        convertTool({file, png});
        convertTool({file, jpg});
        EXPECT_TRUE(ReadPngPhoto(ByteView(reinterpret_cast<const uint8_t*>(FileBytes(png).constData()), std::size_t(FileBytes(png).size()))).icc.isEmpty());
        EXPECT_FALSE(FileBytes(jpg).contains("ICC_PROFILE"));
        EXPECT_FALSE(FileBytes(png).contains("iCCP"));
    }

    // A grey JPEG XL (lossless, so its samples are the PNG's).
    const QString greyIccPng = f.dir.filePath(QStringLiteral("grey-icc.png")), jxl = f.dir.filePath(QStringLiteral("grey.jxl"));
    run(QStringLiteral("convert"), {greyPng, "-profile", f.grey, greyIccPng});
    run(QStringLiteral("cjxl"), {greyIccPng, jxl, "-d", "0"});
    const QByteArray raw = run(QStringLiteral("convert"), {greyPng, "-depth", "8", "gray:-"});
    EXPECT_LE(worstAgainstLittleCms(*loaded(jxl), raw, f.greyIcc, TYPE_GRAY_8), 1);
    const QString png = f.dir.filePath(QStringLiteral("jxl.png"));
    convertTool({jxl, png});
    EXPECT_FALSE(FileBytes(png).contains("iCCP")) << "a grey profile on an RGB PNG";
    EXPECT_LE(worstAgainstLittleCms(*loaded(png), raw, f.greyIcc, TYPE_GRAY_8), 1);
}

// 16-bit grey and CMYK go through their profile from all their bits: a
// gamma-1.8 grey spreads its dark levels over several sRGB levels, which a
// reduction to 8 bits first would put out by more than 1.
TEST(PhotoRules, SixteenBitGreyAndCmykMatchLittleCms)
{
    REQUIRE_TOOLS();
    const ProfileFiles f;
    const QString greyPng = f.dir.filePath(QStringLiteral("grey.png")), colour = f.dir.filePath(QStringLiteral("colour.png"));
    // Dark levels in fine steps: a black-to-dark-grey gradient at 16 bits.
    run(QStringLiteral("convert"), {"-size", "16x512", "gradient:black-gray20", "-colorspace", "Gray", "-depth", "16", greyPng});
    run(QStringLiteral("convert"), {"-size", "48x40", "plasma:fractal", "-seed", "3", "-depth", "16", colour});
    struct Case {
        const char* ext;
        bool cmyk;
    };
    for (const Case c : {Case{"tif", false}, Case{"psd", false}, Case{"tif", true}, Case{"psd", true}}) {
        const QString file = f.dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(c.cmyk ? "cmyk" : "grey"), QLatin1String(c.ext)));
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        // Uncompressed: ImageMagick's grey Photoshop files with a profile
        // say three channels, which its compressed rows do not hold.
        run(QStringLiteral("convert"), {c.cmyk ? colour : greyPng, "-colorspace", c.cmyk ? "CMYK" : "Gray", "-depth", "16",
                                        "-compress", "None", "-profile", c.cmyk ? f.cmyk : f.grey, file});
        // The stored samples: the PNG's for grey (ImageMagick reads its own
        // grey Photoshop files with a profile back wrongly).
        const QByteArray raw = run(QStringLiteral("convert"), {c.cmyk ? file + QStringLiteral("[0]") : greyPng, "-depth", "16",
                                                               "-endian", "LSB", QLatin1String(c.cmyk ? "cmyk:-" : "gray:-")});
        EXPECT_LE(worstAgainstLittleCms(*loaded(file), raw, c.cmyk ? f.cmykIcc : f.greyIcc, c.cmyk ? TYPE_CMYK_16 : TYPE_GRAY_16,
                                        c.cmyk ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0),
                  1);
        EXPECT_TRUE(LoadGraphicFromFile(file)->Photo().icc.isEmpty());
    }
}

// CMYK without a profile of its own goes through the installed press
// profile, as LittleCMS converts through it, and nothing is attached.
TEST(PhotoRules, CmykWithoutProfileThroughThePressProfile)
{
    REQUIRE_TOOLS();
    const QByteArray press = StandardCmykProfile();
    REQUIRE_INPUT(!press.isEmpty(), "the press profile " << kStandardCmykProfilePath << " (libgs-common)");
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString colour = dir.filePath(QStringLiteral("colour.png"));
    run(QStringLiteral("convert"), {"-size", "48x40", "plasma:fractal", "-seed", "5", "-depth", "8", colour});
    for (const char* ext : {"jpg", "tif", "psd"}) {
        SCOPED_TRACE(ext);
        const QString file = dir.filePath(QStringLiteral("cmyk.") + QLatin1String(ext));
        run(QStringLiteral("convert"), {colour, "-colorspace", "CMYK", "+profile", "*", file});
        const QByteArray raw = run(QStringLiteral("convert"), {file + QStringLiteral("[0]"), "-depth", "8", "cmyk:-"});
        const auto ours = loaded(file);
        EXPECT_LE(worstAgainstLittleCms(*ours, raw, press, TYPE_CMYK_8, cmsFLAGS_BLACKPOINTCOMPENSATION), 1);
        // Far from the plain complement the inks would otherwise be read as.
        int moved = 0;
        for (int y = 0; y < ours->Height() && raw.size() == qsizetype(ours->Width()) * ours->Height() * 4; ++y)
            for (int x = 0; x < ours->Width(); ++x) {
                const auto* k = reinterpret_cast<const uint8_t*>(raw.constData()) + (qsizetype(y) * ours->Width() + x) * 4;
                moved = std::max(moved, std::abs(int(ours->ConstScanLine(y)[3 * x + 2]) - std::max(0, 255 - k[0] - k[3])));
            }
        EXPECT_GT(moved, 8);
        EXPECT_TRUE(LoadGraphicFromFile(file)->Photo().icc.isEmpty());
    }
}

// A profile is kept only when it is an RGB profile for the pixels handed
// out: grey, CMYK and random bytes attached to RGB files go nowhere.
TEST(PhotoRules, ProfilesThatDoNotDescribeThePixelsAreDropped)
{
    REQUIRE_TOOLS();
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString base = dir.filePath(QStringLiteral("base.png"));
    run(QStringLiteral("convert"), {"-size", "32x24", "gradient:orange-navy", base});
    QByteArray junk(900 * 1024, '\0');
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 2654435761u) >> 13);
    QByteArray acspJunk = junk.left(4000);
    acspJunk.replace(0, 4, QByteArray("\0\0\x0f\xa0", 4));
    acspJunk.replace(36, 4, "acsp");
    const QByteArray wide = WideGamutProfile();
    const std::pair<const char*, QByteArray> profiles[] = {
        {"grey", GreyProfile()}, {"cmyk", PressLikeCmykProfile()}, {"junk", junk}, {"acsp", acspJunk}, {"rgb", wide}};
    for (const auto& [name, icc] : profiles) {
        const QString iccFile = dir.filePath(QLatin1String(name) + QStringLiteral(".icc"));
        writeFile(iccFile, icc);
        const QString webp = dir.filePath(QLatin1String(name) + QStringLiteral(".webp"));
        const QString plainWebp = dir.filePath(QStringLiteral("plain.webp"));
        run(QStringLiteral("cwebp"), {"-quiet", base, "-o", plainWebp});
        run(QStringLiteral("webpmux"), {"-set", "icc", iccFile, plainWebp, "-o", webp});
        const QString avif = dir.filePath(QLatin1String(name) + QStringLiteral(".avif"));
        run(QStringLiteral("avifenc"), {"--icc", iccFile, base, avif});
        for (const QString& source : {webp, avif}) {
            SCOPED_TRACE((QFileInfo(source).fileName()).toStdString());
            const bool kept = QLatin1String(name) == QLatin1String("rgb");
            EXPECT_EQ(LoadGraphicFromFile(source)->Photo().icc == icc, kept);
            EXPECT_EQ(LoadGraphicFromFile(source)->Photo().icc.isEmpty(), !kept);
            for (const char* ext : {"png", "jpg", "webp"}) {
                const QString out = dir.filePath(QStringLiteral("out.") + QLatin1String(ext));
                convertTool({source, out});
                // The profile's chunk or segment, whatever it holds.
                const char* marker = QLatin1String(ext) == QLatin1String("png")   ? "iCCP"
                                     : QLatin1String(ext) == QLatin1String("jpg") ? "ICC_PROFILE"
                                                                                  : "ICCP";
                EXPECT_EQ(FileBytes(out).contains(marker), kept) << ext;
                if (kept)
                    EXPECT_EQ(LoadGraphicFromFile(out)->Photo().icc, icc) << ext;
            }
        }
    }
}

namespace {

// A big-endian EXIF block whose IFD0 holds the orientation in the given
// TIFF type (1 BYTE, 3 SHORT, 4 LONG, 8 SSHORT, 9 SLONG).
QByteArray orientationExif(int orientation, int type)
{
    QByteArray b("MM\0*\0\0\0\x08\0\x01\x01\x12", 12);
    b.append(char(0)).append(char(type)).append(QByteArray("\0\0\0\x01", 4));
    QByteArray value(4, '\0');
    const int at = type == 1 ? 0 : type == 3 || type == 8 ? 1 : 3;
    value[at] = char(orientation);
    return b + value + QByteArray(4, '\0');
}

} // namespace

// The orientation is applied whatever integer type holds it and whichever
// format carries it, and a save says 1.
TEST(PhotoRules, OrientationOfAnyTypeInAnyFormatIsApplied)
{
    REQUIRE_TOOLS();
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString base = dir.filePath(QStringLiteral("base.png"));
    // Four quarters of distinct colours: any turn or mirror moves them.
    run(QStringLiteral("convert"), {"-size", "40x24", "xc:red", "-fill", "lime", "-draw", "rectangle 20,0 39,11", "-fill",
                                    "blue", "-draw", "rectangle 0,12 19,23", "-fill", "white", "-draw",
                                    "rectangle 20,12 39,23", base});
    const auto stored = loaded(base);
    auto check = [&](const QString& file, int orientation) {
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        const auto up = loaded(file);
        const bool sideways = orientation >= 5;
        ASSERT_EQ(up->Width(), sideways ? 24 : 40);
        // The middle of each quarter of the stored picture, where the
        // orientation (EXIF's definition) shows it.
        for (const auto [x, y] : {std::pair{10, 6}, std::pair{30, 6}, std::pair{10, 18}, std::pair{30, 18}}) {
            const int W = 40, H = 24;
            int X = x, Y = y;
            switch (orientation) {
            case 2: X = W - 1 - x; break;
            case 3: X = W - 1 - x, Y = H - 1 - y; break;
            case 4: Y = H - 1 - y; break;
            case 5: X = y, Y = x; break;
            case 6: X = H - 1 - y, Y = x; break;
            case 7: X = H - 1 - y, Y = W - 1 - x; break;
            case 8: X = y, Y = W - 1 - x; break;
            default: break;
            }
            EXPECT_NEAR(int(up->PixelColor(X, Y) & 0xFF), int(stored->PixelColor(x, y) & 0xFF), 8) << orientation;
            EXPECT_NEAR(int((up->PixelColor(X, Y) >> 8) & 0xFF), int((stored->PixelColor(x, y) >> 8) & 0xFF), 8);
        }
        const QString out = dir.filePath(QStringLiteral("out.jpg"));
        convertTool({file, out});
        const QByteArray saved = FileBytes(out);
        EXPECT_EQ(ExifOrientation(ReadJpegPhoto(ByteView(reinterpret_cast<const uint8_t*>(saved.constData()),
                                                         std::size_t(saved.size())))
                                      .exif),
                  1);
        EXPECT_TRUE(exiftoolListings({out}).begin()->second.contains(QLatin1String("Orientation                     : Horizontal (normal)")));
    };
    // A JPEG whose orientation is stored in each integer type.
    const QByteArray jpeg = run(QStringLiteral("convert"), {base, "-quality", "95", "jpg:-"});
    for (const int type : {1, 3, 4, 8, 9}) {
        const QByteArray body = QByteArray("Exif\0\0", 6) + orientationExif(6, type);
        QByteArray segment("\xFF\xE1", 2);
        segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
        const QString file = dir.filePath(QStringLiteral("type%1.jpg").arg(type));
        writeFile(file, jpeg.left(2) + segment + jpeg.mid(2));
        check(file, 6);
    }
    // Photoshop and WebP files, every orientation.
    const QString plainPsd = dir.filePath(QStringLiteral("plain.psd")), plainWebp = dir.filePath(QStringLiteral("plain.webp"));
    run(QStringLiteral("convert"), {base, plainPsd});
    run(QStringLiteral("cwebp"), {"-quiet", "-lossless", base, "-o", plainWebp});
    for (int o = 2; o <= 8; ++o) {
        const QString psd = dir.filePath(QStringLiteral("o%1.psd").arg(o));
        run(QStringLiteral("exiftool"), {"-q", "-m", "-Orientation#=" + QString::number(o), plainPsd, "-o", psd});
        check(psd, o);
        const QString exif = dir.filePath(QStringLiteral("o%1.exif").arg(o)), webp = dir.filePath(QStringLiteral("o%1.webp").arg(o));
        writeFile(exif, orientationExif(o, 3));
        run(QStringLiteral("webpmux"), {"-set", "exif", exif, plainWebp, "-o", webp});
        check(webp, o);
    }
}

// AVIF: the clean aperture crops before the turn and the mirror; a crop box
// outside the picture and damaged files are refused in plain words; a file
// without the pixel information property opens.
TEST(PhotoRules, AvifCropTurnAndRefusals)
{
    REQUIRE_TOOLS();
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString base = dir.filePath(QStringLiteral("base.png"));
    run(QStringLiteral("convert"), {"-size", "64x48", "plasma:fractal", "-seed", "5", "-depth", "8", base});
    const QString avif = dir.filePath(QStringLiteral("clap.avif"));
    // 40 x 30 from (16, 11), turned a quarter anticlockwise, mirrored top to bottom.
    run(QStringLiteral("avifenc"), {"-l", "--clap", "40,1,30,1,4,1,2,1", "--irot", "1", "--imir", "0", base, avif});
    const QImage expected =
        QImage(base).convertToFormat(QImage::Format_RGB32).copy(16, 11, 40, 30).transformed(QTransform().rotate(-90)).mirrored(false, true);
    const auto ours = loaded(avif);
    ASSERT_EQ(ours->Width(), 30);
    ASSERT_EQ(ours->Height(), 40);
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) {
            const QRgb e = expected.pixel(x, y);
            const uint8_t* p = ours->ConstScanLine(y) + 3 * x;
            worst = std::max({worst, std::abs(p[2] - qRed(e)), std::abs(p[1] - qGreen(e)), std::abs(p[0] - qBlue(e))});
        }
    EXPECT_LE(worst, 3) << "lossless AV1 in 4:4:4, so only the YUV rounding differs";

    auto refusal = [&](const QByteArray& bytes) {
        const QString file = dir.filePath(QStringLiteral("bad.avif"));
        writeFile(file, bytes);
        try {
            LoadGraphicFromFile(file);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    const QByteArray good = FileBytes(avif);
    // A crop box wider than the picture.
    QByteArray wide = good;
    const qsizetype clap = wide.indexOf("clap");
    ASSERT_GT(clap, 0);
    wide[clap + 7] = char(80);
    const QString message = refusal(wide);
    EXPECT_TRUE(message.contains(QLatin1String("crop box"))) << message.toStdString();
    for (const qsizetype cut : {good.size() / 2, good.size() - 10, qsizetype(40)}) {
        const QString text = refusal(good.left(cut));
        EXPECT_FALSE(text.isEmpty()) << cut;
        EXPECT_FALSE(text.contains(QLatin1String("Reformat")) || text.contains(QLatin1String("item"), Qt::CaseInsensitive))
            << text.toStdString();
    }
    // Without pixi (its box renamed to a free one), as some writers leave it out.
    QByteArray noPixi = good;
    const qsizetype pixi = noPixi.indexOf("pixi");
    ASSERT_GT(pixi, 0);
    noPixi.replace(pixi, 4, "free");
    EXPECT_EQ(refusal(noPixi), QString());
}

// A JPEG keeps the source's comment unless stripped and its pixel density
// always, whichever way it is made; the XMP no longer points to an
// extended packet it does not carry.
TEST(PhotoRules, JpegCommentDensityAndExtendedXmp)
{
    REQUIRE_TOOLS();
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString source = dir.filePath(QStringLiteral("dense.jpg"));
    run(QStringLiteral("convert"), {"-size", "64x48", "gradient:red-blue", "-density", "300", "-units", "PixelsPerInch",
                                    "-set", "comment", "Shot by Ann", source});
    run(QStringLiteral("exiftool"), {"-q", "-m", "-overwrite_original", "-XMP-xmpNote:HasExtendedXMP=0123456789ABCDEF0123456789ABCDEF",
                                     "-XMP-dc:Creator=Ann Example", source});
    struct Case {
        QStringList options;
        bool comment;
    };
    const Case cases[] = {{{}, true}, {{"--rotate", "right"}, true}, {{"--resize", "32"}, true}, {{"--strip"}, false}};
    QStringList files;
    for (const Case& c : cases) {
        files << dir.filePath(QStringLiteral("out%1.jpg").arg(files.size()));
        convertTool(c.options + QStringList{source, files.last()});
    }
    const auto listings = exiftoolListings(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].options.join(' ').toStdString());
        const QString& listing = listings.at(files[qsizetype(i)]);
        EXPECT_EQ(listing.contains(QLatin1String("Comment                         : Shot by Ann")), cases[i].comment);
        EXPECT_TRUE(listing.contains(QLatin1String("[JFIF]          XResolution                     : 300"))) << listing.toStdString();
        EXPECT_TRUE(listing.contains(QLatin1String("[JFIF]          ResolutionUnit                  : inches")));
        EXPECT_FALSE(listing.contains(QLatin1String("HasExtendedXMP")));
        EXPECT_EQ(listing.contains(QLatin1String("Creator                         : Ann Example")), cases[i].comment);
    }
}

namespace {

// An RGB profile from xy chromaticities (white, red, green, blue) and a curve.
QByteArray rgbProfile(const double (&xy)[8], cmsToneCurve* curve)
{
    const cmsCIExyY white{xy[0], xy[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}, {xy[6], xy[7], 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const QByteArray icc = SavedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return icc;
}

cmsToneCurve* srgbCurve()
{
    const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, p);
}

// The file with one more chunk right after IHDR.
QByteArray withPngChunk(const QByteArray& png, const char* type, const QByteArray& body)
{
    QByteArray chunk(4, '\0');
    const uint32_t n = uint32_t(body.size());
    chunk[0] = char(n >> 24), chunk[1] = char(n >> 16), chunk[2] = char(n >> 8), chunk[3] = char(n);
    chunk.append(type, 4).append(body);
    const uint32_t crc = uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4)));
    const char tail[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    return png.left(33) + chunk + QByteArray(tail, 4) + png.mid(33);
}

QByteArray be32(std::initializer_list<uint32_t> values)
{
    QByteArray out;
    for (const uint32_t v : values)
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return out;
}

// Big-endian numbers of `bytes` bytes in a file being patched.
uint32_t readBe(const QByteArray& d, qsizetype at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | uint8_t(d[at + i]);
    return v;
}

void writeBe(QByteArray& d, qsizetype at, int bytes, uint32_t v)
{
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        d[at + i] = char(v);
}

struct Box {
    QByteArray type;
    qsizetype at, size;
};

// The boxes from `at` to `end` (32-bit sizes, as heif-enc writes them).
std::vector<Box> boxesIn(const QByteArray& d, qsizetype at, qsizetype end)
{
    std::vector<Box> boxes;
    while (at + 8 <= end) {
        const qsizetype size = readBe(d, at, 4);
        if (size < 8 || at + size > end)
            break;
        boxes.push_back({d.mid(at + 4, 4), at, size});
        at += size;
    }
    return boxes;
}

const Box& boxOf(const std::vector<Box>& boxes, const char* type)
{
    const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.type == type; });
    EXPECT_NE(it, boxes.end()) << type;
    static const Box none{};
    return it == boxes.end() ? none : *it;
}

QByteArray withSize(QByteArray box)
{
    writeBe(box, 0, 4, uint32_t(box.size()));
    return box;
}

// A HEIF file (from heif-enc, which writes no code points) with a colr
// nclx property given to every item: the property appended to ipco, one
// association more per ipma entry, and the file offsets of iloc moved by
// what the meta box grew.
QByteArray withNclx(const QByteArray& d, int primaries, int transfer)
{
    const std::vector<Box> top = boxesIn(d, 0, d.size());
    const Box& meta = boxOf(top, "meta");
    const std::vector<Box> inMeta = boxesIn(d, meta.at + 12, meta.at + meta.size);
    const Box& iprp = boxOf(inMeta, "iprp");
    const std::vector<Box> inIprp = boxesIn(d, iprp.at + 8, iprp.at + iprp.size);
    const Box &ipco = boxOf(inIprp, "ipco"), &ipma = boxOf(inIprp, "ipma");
    if (!meta.size || !iprp.size || !ipco.size || !ipma.size)
        return {};
    // Matrix 6 (BT.601), full range: what heif-enc codes with.
    const QByteArray colr = QByteArray::fromHex("00000013636f6c726e636c78") + QByteArray(7, '\0');
    QByteArray property = colr;
    writeBe(property, 12, 2, uint32_t(primaries));
    writeBe(property, 14, 2, uint32_t(transfer));
    writeBe(property, 16, 2, 6);
    property[18] = char(0x80);
    const uint32_t index = uint32_t(boxesIn(d, ipco.at + 8, ipco.at + ipco.size).size() + 1);
    const QByteArray newIpco = withSize(d.mid(ipco.at, ipco.size) + property);

    const int version = uint8_t(d[ipma.at + 8]);
    const bool wideIndex = d[ipma.at + 11] & 1;
    QByteArray newIpma = d.mid(ipma.at, 16);
    qsizetype at = ipma.at + 16;
    for (uint32_t entry = 0, entries = readBe(d, ipma.at + 12, 4); entry < entries; ++entry) {
        const int idBytes = version == 0 ? 2 : 4;
        const int count = uint8_t(d[at + idBytes]);
        const int associationBytes = count * (wideIndex ? 2 : 1);
        newIpma += d.mid(at, idBytes) + char(count + 1) + d.mid(at + idBytes + 1, associationBytes);
        QByteArray association(wideIndex ? 2 : 1, '\0');
        writeBe(association, 0, wideIndex ? 2 : 1, (wideIndex ? 0x8000u : 0x80u) | index);
        newIpma += association;
        at += idBytes + 1 + associationBytes;
    }
    newIpma = withSize(newIpma);
    QByteArray newIprp = d.mid(iprp.at, 8);
    for (const Box& b : inIprp)
        newIprp += b.type == "ipco" ? newIpco : b.type == "ipma" ? newIpma : d.mid(b.at, b.size);
    newIprp = withSize(newIprp);
    const uint32_t grown = uint32_t(newIprp.size() - iprp.size);

    QByteArray patched = d;
    const Box& iloc = boxOf(inMeta, "iloc");
    qsizetype q = iloc.at + 8;
    const int ilocVersion = uint8_t(d[q]);
    q += 4;
    const int offsetBytes = uint8_t(d[q]) >> 4, lengthBytes = d[q] & 15, baseBytes = uint8_t(d[q + 1]) >> 4,
              indexBytes = ilocVersion > 0 ? d[q + 1] & 15 : 0;
    q += 2;
    const uint32_t items = readBe(d, q, ilocVersion < 2 ? 2 : 4);
    q += ilocVersion < 2 ? 2 : 4;
    for (uint32_t i = 0; i < items; ++i) {
        q += ilocVersion < 2 ? 2 : 4;
        int method = 0;
        if (ilocVersion > 0) {
            method = int(readBe(d, q, 2) & 15);
            q += 2;
        }
        q += 2; // data reference
        // Offsets into the file (method 0) lie past the meta box.
        if (method == 0 && baseBytes > 0)
            writeBe(patched, q, baseBytes, readBe(d, q, baseBytes) + grown);
        q += baseBytes;
        const uint32_t extents = readBe(d, q, 2);
        q += 2;
        for (uint32_t e = 0; e < extents; ++e) {
            q += indexBytes;
            if (method == 0 && baseBytes == 0)
                writeBe(patched, q, offsetBytes, readBe(d, q, offsetBytes) + grown);
            q += offsetBytes + lengthBytes;
        }
    }
    QByteArray newMeta = patched.mid(meta.at, 12);
    for (const Box& b : inMeta)
        newMeta += b.type == "iprp" ? newIprp : patched.mid(b.at, b.size);
    newMeta = withSize(newMeta);
    return patched.left(meta.at) + newMeta + patched.mid(meta.at + meta.size);
}

} // namespace

// Colours described by code points (AVIF, HEIC) or by PNG's gAMA and cHRM chunks
// come out as LittleCMS makes them of the samples, through a profile built
// here from the same numbers; PQ follows the documented tone curve.
TEST(PhotoRules, CodePointsAndPngChunksMatchLittleCms)
{
    REQUIRE_TOOLS();
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString colour = dir.filePath(QStringLiteral("colour.png"));
    run(QStringLiteral("convert"), {"-size", "48x40", "plasma:fractal", "-seed", "9", "-depth", "8", "-strip", colour});
    const QByteArray raw = run(QStringLiteral("convert"), {colour, "-depth", "8", "rgb:-"});
    const double p3[8] = {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
    const double bt2020[8] = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
    const double bt709[8] = {0.3127, 0.3290, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060};
    struct Case {
        std::string name;
        QString file;
        QByteArray icc;
        QByteArray raw; // the samples, when not exactly the PNG's
    };
    std::vector<Case> cases;
    auto avif = [&](const char* name, const char* cicp, QByteArray icc) {
        const QString file = dir.filePath(QLatin1String(name) + QStringLiteral(".avif"));
        run(QStringLiteral("avifenc"), {"-l", "--cicp", QLatin1String(cicp), colour, file});
        cases.push_back({name, file, icc, {}});
    };
    avif("display-p3", "12/13/0", rgbProfile(p3, srgbCurve()));
    avif("bt2020-linear", "9/8/0", rgbProfile(bt2020, cmsBuildGamma(nullptr, 1.0)));
    avif("bt709-gamma22", "1/4/0", rgbProfile(bt709, cmsBuildGamma(nullptr, 2.2)));
    // HEIC: heif-enc's lossless 4:4:4 (within 1 of the PNG), its samples as
    // heif-convert decodes them, the code points patched in (heif-enc
    // writes none).
    const QString plainHeic = dir.filePath(QStringLiteral("plain.heic")), decoded = dir.filePath(QStringLiteral("plain-heic.png"));
    run(QStringLiteral("heif-enc"), {"-L", "-p", "chroma=444", colour, "-o", plainHeic});
    run(QStringLiteral("heif-convert"), {plainHeic, decoded});
    const QByteArray heicRaw = run(QStringLiteral("convert"), {decoded, "-depth", "8", "rgb:-"});
    auto heic = [&](const char* name, int primaries, int transfer, QByteArray icc) {
        const QString file = dir.filePath(QLatin1String(name) + QStringLiteral(".heic"));
        writeFile(file, withNclx(FileBytes(plainHeic), primaries, transfer));
        cases.push_back({std::string("HEIC ") + name, file, icc, heicRaw});
    };
    heic("display-p3", 12, 13, rgbProfile(p3, srgbCurve()));
    heic("bt2020-linear", 9, 8, rgbProfile(bt2020, cmsBuildGamma(nullptr, 1.0)));
    heic("bt709-gamma22", 1, 4, rgbProfile(bt709, cmsBuildGamma(nullptr, 2.2)));
    // PNG: gamma 1/1.8 with wide primaries, and gamma alone.
    const QByteArray png = FileBytes(colour);
    const QString chrm = dir.filePath(QStringLiteral("gama-chrm.png")), gama = dir.filePath(QStringLiteral("gama.png"));
    writeFile(chrm, withPngChunk(withPngChunk(png, "gAMA", be32({55556})), "cHRM",
                                 be32({31270, 32900, 70800, 29200, 17000, 79700, 13100, 4600})));
    cases.push_back({"PNG gAMA and cHRM", chrm, rgbProfile(bt2020, cmsBuildGamma(nullptr, 1.8)), {}});
    writeFile(gama, withPngChunk(png, "gAMA", be32({100000})));
    cases.push_back({"PNG gAMA 1.0", gama, rgbProfile(bt709, cmsBuildGamma(nullptr, 1.0)), {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadGraphicFromFile(c.file)->Photo().icc.isEmpty()) << "kept for the outputs that carry one";
        // A BMP cannot carry it: its colours are converted.
        const QString bmp = dir.filePath(QStringLiteral("out.bmp"));
        convertTool({c.file, bmp});
        EXPECT_LE(worstAgainstLittleCms(*loaded(bmp), c.raw.isEmpty() ? raw : c.raw, c.icc, TYPE_RGB_8), 1);
    }

    // PQ (BT.2100): black stays black, reference white (203 cd/m2, code
    // 0.58) lands on the knee's roll-off near white, the peak at white.
    const QString levels = dir.filePath(QStringLiteral("levels.png")), pq = dir.filePath(QStringLiteral("pq.avif"));
    run(QStringLiteral("convert"), {"-size", "8x8", "xc:black", "-size", "8x8", "xc:rgb(148,148,148)", "-size", "8x8",
                                    "xc:white", "+append", levels});
    run(QStringLiteral("avifenc"), {"-l", "--cicp", "9/16/0", levels, pq});
    const auto shown = loaded(pq);
    auto red = [&](int x) { return int(shown->ConstScanLine(4)[3 * x + 2]); };
    EXPECT_LE(red(4), 1);
    EXPECT_NEAR(red(12), 243, 4); // 0.9 of white in linear light: x / (1 + x) past 0.8
    EXPECT_GT(red(20), red(12));
    EXPECT_GE(red(20), 250);
    EXPECT_TRUE(LoadGraphicFromFile(pq)->Photo().icc.isEmpty()) << "the pixels are sRGB now";

    // A dark 16-bit ramp coded in 12 and in 8 bits: the 12-bit file is
    // tone-mapped before it is brought to 8 bits, so more of its shadow
    // levels stay apart.
    const QString ramp = dir.filePath(QStringLiteral("ramp.png"));
    run(QStringLiteral("convert"), {"-size", "8x1024", "gradient:gray(35%)-gray(0%)", "-rotate", "90", "-depth", "16", ramp});
    auto distinctLevels = [&](const char* depth) {
        const QString file = dir.filePath(QStringLiteral("ramp%1.avif").arg(QLatin1String(depth)));
        run(QStringLiteral("avifenc"), {"-l", "-d", QLatin1String(depth), "--cicp", "9/16/0", ramp, file});
        const auto b = loaded(file);
        std::set<int> levels;
        for (int x = 0; x < b->Width(); ++x)
            levels.insert(b->ConstScanLine(4)[3 * x + 1]);
        return int(levels.size());
    };
    const int eight = distinctLevels("8"), twelve = distinctLevels("12");
    EXPECT_GE(twelve, eight + 10) << eight << " levels from 8 bits";
}

// A damaged JPEG XL file is refused with our message alone: libjxl's own
// reports never reach the terminal.
TEST(PhotoRules, JpegXlRefusalsSayOnlyOurWords)
{
    REQUIRE_TOOLS();
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString base = dir.filePath(QStringLiteral("base.png")), jxl = dir.filePath(QStringLiteral("good.jxl"));
    run(QStringLiteral("convert"), {"-size", "64x48", "plasma:fractal", "-seed", "2", base});
    run(QStringLiteral("cjxl"), {base, jxl});
    const QByteArray good = FileBytes(jxl);
    QByteArray scrambled = good;
    for (qsizetype i = 20; i < scrambled.size(); i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    QByteArray badSignature = good;
    badSignature[0] = 'x';
    for (const QByteArray& bytes : {good.left(good.size() / 2), scrambled, badSignature}) {
        const QString file = dir.filePath(QStringLiteral("bad.jxl"));
        writeFile(file, bytes);
        QProcess tool;
        tool.start(QStringLiteral(CONVERT_TOOL), {file, dir.filePath(QStringLiteral("out.png"))});
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 1);
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(errors.startsWith(QLatin1String("mervane-convert: "))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("lib/jxl"))) << errors.toStdString();
        EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
    }
}
