// The photo rules across the formats, with files made by the reference tools
// (ImageMagick, cwebp, avifenc, heif-enc, cjxl, exiftool) and checked with
// exiftool: what each output keeps of a source's metadata, the location gone
// in every form it takes, the colours of grey and CMYK sources against
// LittleCMS, profiles that do not describe the pixels, and orientations.
#include <cstring>
#include <map>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "ProfileSupport.h"
#include "TestSupport.h"
#include "platform/Bitmap.h"
#include "platform/PictureFormats.h"
#include "platform/codecs/PhotoReading.h"

namespace {

const QStringList kTools = {"convert", "cwebp", "avifenc", "heif-enc", "cjxl", "exiftool", "webpmux"};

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
