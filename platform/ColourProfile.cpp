// SPDX-License-Identifier: MIT
#include "platform/ColourProfile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include <QFile>

#include <lcms2.h>

#include "platform/Bitmap.h"
#include "platform/Parallel.h"

namespace {

// Brings decoded pictures to sRGB with LittleCMS, and builds ICC profiles from numeric colour
// descriptions. Profile bytes are opened, checked for class and colour space, then paired with an
// sRGB profile into a transform that runs over the palette of an indexed bitmap or over pixel rows
// in parallel bands. Row pointers are derived from one ScanLine call made before the bands start,
// because that call may replace the pixel store. HDR signals take the same route, with tone
// mapping folded into the curve of a temporary profile. Failures come back as false, null or an
// empty array rather than as exceptions of this code's own.
struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

// LittleCMS reports through a global handler; a profile it refuses is simply
// not used, so its complaints are not shown.
void quiet(cmsContext, cmsUInt32Number, const char*) {}

// Gives null for empty bytes, for data LittleCMS cannot read and for profiles that are not RGB, so
// callers need a single test.
Profile open(const QByteArray& icc)
{
    // The comma expression installs the handler while the static is initialised, hence once, and
    // before the first profile is opened here.
    static const bool silenced = (cmsSetLogErrorHandler(quiet), true);
    (void)silenced;
    if (icc.isEmpty())
        return nullptr;
    Profile p(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    // A link profile describes a conversion between two spaces rather than the space of some
    // pixels, so it cannot serve as a source.
    if (p && (cmsGetColorSpace(p.get()) != cmsSigRgbData || cmsGetDeviceClass(p.get()) == cmsSigLinkClass))
        p.reset();
    return p;
}

// Judges by the English description alone, not by primaries or curves. The buffer starts zeroed,
// so a profile without a description gives an empty text and the answer false.
bool describesSrgb(void* profile)
{
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    return QByteArray(text).contains("sRGB");
}

// Runs the transform over every row of the bitmap, in place, in bands.
void transformRows(void* transform, TBitmap& bitmap)
{
    // The bitmap must have at least one row, as ScanLine throws for row 0 otherwise. Calling it
    // here once also keeps the possible copy of shared pixels out of the parallel bands.
    uint8_t* top = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.RowStride();
    const int width = bitmap.Width();
    ParallelRows(bitmap.Height(), bitmap.ByteStride(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uint8_t* row = top + stride * y;
            // Input and output are the same row, so the transform must have been made with equal
            // pixel sizes on both sides.
            cmsDoTransform(transform, row, row, cmsUInt32Number(width));
        }
    });
}

} // namespace

// No profile at all counts as sRGB, while bytes that cannot be used as an RGB profile do not.
bool IsSrgbProfile(const QByteArray& icc)
{
    if (icc.isEmpty())
        return true;
    const Profile p = open(icc);
    return p && describesSrgb(p.get());
}

bool ConvertToSrgb(TBitmap& bitmap, const QByteArray& icc)
{
    const Profile source = open(icc);
    // True is returned after a conversion; every false return comes before the bitmap is modified.
    if (!source || describesSrgb(source.get()) || bitmap.Empty())
        return false;
    const Profile srgb(cmsCreate_sRGBProfile());
    const TPixelFormat format = bitmap.PixelFormat();
    const bool indexed = format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
    const bool alpha = format == TPixelFormat::pf32bit;
    // QRgb palette entries and pf32bit pixels are B, G, R, A in memory.
    const cmsUInt32Number type = indexed || alpha ? TYPE_BGRA_8 : TYPE_BGR_8;
    // No cache: the transform is shared by the row bands.
    const Transform t(cmsCreateTransform(source.get(), type, srgb.get(), type, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOCACHE | (alpha || indexed ? cmsFLAGS_COPY_ALPHA : 0)));
    if (!t)
        return false;
    // Converting the colour table recolours the picture without touching an index, so at most 256
    // colours go through the transform for a bitmap with a fitting palette.
    if (indexed) {
        std::vector<QRgb> palette = bitmap.Palette();
        cmsDoTransform(t.get(), palette.data(), palette.data(), cmsUInt32Number(palette.size()));
        bitmap.SetPalette(std::move(palette));
        return true;
    }
    // The transform for 15- and 16-bit pictures was built for three bytes a pixel, so they must be
    // widened before the rows are walked. A 24-bit bitmap passes through unchanged.
    if (!alpha)
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    transformRows(t.get(), bitmap);
    return true;
}

namespace {

// Unlike open, this accepts any colour space and leaves that choice to kindOf. Link, abstract and
// named-colour profiles are dropped because they do not describe a device's pixel values.
Profile openAny(const QByteArray& icc)
{
    static const bool silenced = (cmsSetLogErrorHandler(quiet), true);
    (void)silenced;
    if (icc.isEmpty())
        return nullptr;
    Profile p(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (p) {
        const cmsProfileClassSignature c = cmsGetDeviceClass(p.get());
        if (c == cmsSigLinkClass || c == cmsSigAbstractClass || c == cmsSigNamedColorClass)
            p.reset();
    }
    return p;
}

ProfileKind kindOf(void* profile)
{
    // Accepting null lets callers pass on the result of openAny without testing it first.
    if (!profile)
        return ProfileKind::Unusable;
    switch (cmsGetColorSpace(profile)) {
    case cmsSigRgbData: return ProfileKind::Rgb;
    case cmsSigGrayData: return ProfileKind::Grey;
    case cmsSigCmykData: return ProfileKind::Cmyk;
    default: return ProfileKind::Other;
    }
}

bool convertGrey(TBitmap& bitmap, const QByteArray& icc)
{
    const TPixelFormat format = bitmap.PixelFormat();
    const bool indexed = format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
    // The grey converter handles pixels of three or four bytes, so 15- and 16-bit bitmaps are
    // widened first. This happens before the converter is created, so a false result can still
    // leave the format changed.
    if (!indexed && format != TPixelFormat::pf24bit && format != TPixelFormat::pf32bit)
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    // The format is asked for again because the line above may have changed it. Palette entries
    // are four bytes each, whatever the bit depth of the indices.
    const bool four = indexed || bitmap.PixelFormat() == TPixelFormat::pf32bit;
    const std::unique_ptr<GreyToSrgb> grey = GreyToSrgb::Create(icc, four ? 4 : 3);
    if (!grey)
        return false;
    if (indexed) {
        std::vector<QRgb> palette = bitmap.Palette();
        grey->Convert(reinterpret_cast<uint8_t*>(palette.data()), int(palette.size()));
        bitmap.SetPalette(std::move(palette));
        return true;
    }
    uint8_t* top = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.RowStride();
    const int width = bitmap.Width();
    ParallelRows(bitmap.Height(), bitmap.ByteStride(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            grey->Convert(top + stride * y, width);
    });
    return true;
}

} // namespace

ProfileKind KindOfProfile(const QByteArray& icc)
{
    const Profile p = openAny(icc);
    return kindOf(p.get());
}

void SettleDecodedColour(TBitmap& bitmap, QByteArray& icc, bool greyPixels)
{
    const Profile p = openAny(icc);
    const ProfileKind kind = kindOf(p.get());
    // Afterwards icc is either the untouched RGB profile, still to be applied, or empty.
    if (kind == ProfileKind::Rgb)
        return;
    if (kind == ProfileKind::Grey && greyPixels && !bitmap.Empty())
        convertGrey(bitmap, icc);
    // The bitmap holds B, G, R values, which a grey or CMYK profile does not describe. It is
    // dropped even when the grey conversion was not possible.
    icc.clear();
}

const char* const kStandardCmykProfilePath = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

const QByteArray& StandardCmykProfile()
{
    // Read on the first call and then kept. A missing or unreadable file is remembered as an empty
    // array too, so installing one later has no effect on a running process.
    static const QByteArray icc = [] {
        QFile file(QString::fromLatin1(kStandardCmykProfilePath));
        // Far larger than any press profile: not a file to take in whole.
        constexpr qint64 kMaxBytes = 16 << 20;
        // The size, at most 16,777,216 bytes, is checked before reading so that an oversized file
        // never reaches memory.
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
            return QByteArray();
        return file.readAll();
    }();
    return icc;
}

namespace {

// The caller owns the returned transform. The _REV types read samples stored inverted, where 0
// means full ink. Output is 8-bit B, G, R even for 16-bit input. Black point compensation maps the
// press's darkest black to that of sRGB, which keeps shadow detail apart.
void* cmykTransform(void* cmyk, bool inverted, int bitsPerSample)
{
    const Profile srgb(cmsCreate_sRGBProfile());
    const cmsUInt32Number in = bitsPerSample == 16 ? (inverted ? TYPE_CMYK_16_REV : TYPE_CMYK_16)
                                                   : (inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
    return cmsCreateTransform(cmyk, in, srgb.get(), TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC,
                              cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
}

// The press profile's transforms, built once each (some 30 ms of table
// building, which every CMYK file without a profile would otherwise pay) and
// kept for the life of the process; null where it cannot be used.
void* standardCmykTransform(bool inverted, int bitsPerSample)
{
    static std::mutex lock;
    static void* transforms[2][2] = {};
    static bool built[2][2] = {};
    // The lock is held while building, so two threads asking for the same variant cannot both
    // create it.
    const std::lock_guard<std::mutex> guard(lock);
    const int i = inverted ? 1 : 0, j = bitsPerSample == 16 ? 1 : 0;
    if (!built[i][j]) {
        // Marked before the attempt, so a failure is remembered as null and not retried for each
        // further file.
        built[i][j] = true;
        const Profile cmyk = openAny(StandardCmykProfile());
        if (kindOf(cmyk.get()) == ProfileKind::Cmyk)
            transforms[i][j] = cmykTransform(cmyk.get(), inverted, bitsPerSample);
    }
    return transforms[i][j];
}

} // namespace

std::unique_ptr<CmykToSrgb> CmykToSrgb::Create(const QByteArray& icc, bool inverted, int bitsPerSample)
{
    if (bitsPerSample != 8 && bitsPerSample != 16)
        return nullptr;
    const Profile cmyk = openAny(icc);
    // A missing profile, or one that is not CMYK, falls back to the standard press profile. When
    // the file's own CMYK profile is accepted but yields no transform, the result is null, with no
    // second try.
    const bool own = kindOf(cmyk.get()) == ProfileKind::Cmyk;
    void* t = own ? cmykTransform(cmyk.get(), inverted, bitsPerSample) : standardCmykTransform(inverted, bitsPerSample);
    if (!t)
        return nullptr;
    std::unique_ptr<CmykToSrgb> converter(new CmykToSrgb);
    converter->transform_ = t;
    converter->owned_ = own;
    return converter;
}

CmykToSrgb::~CmykToSrgb()
{
    // A transform from the standard table is shared by other converters and stays in the table;
    // deleting it would leave them with a dead pointer.
    if (owned_)
        cmsDeleteTransform(transform_);
}

// For converters created with 8 bits per sample. width counts pixels: each takes four bytes from
// cmyk and writes three to bgr, so 100 pixels read 400 bytes and write 300.
void CmykToSrgb::Convert(const uint8_t* cmyk, uint8_t* bgr, int width) const
{
    cmsDoTransform(transform_, cmyk, bgr, cmsUInt32Number(width));
}

// For converters created with 16 bits per sample. The transform fixes the sample size, so calling
// the overload of the other size would misread the row.
void CmykToSrgb::Convert(const uint16_t* cmyk, uint8_t* bgr, int width) const
{
    cmsDoTransform(transform_, cmyk, bgr, cmsUInt32Number(width));
}

// The grey is read from the first byte of each pixel, the others skipped;
// the result goes over B, G, R and the alpha byte is not written.
std::unique_ptr<GreyToSrgb> GreyToSrgb::Create(const QByteArray& icc, int bytesPerPixel, int bitsPerSample)
{
    const Profile grey = openAny(icc);
    if (kindOf(grey.get()) != ProfileKind::Grey || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
        (bitsPerSample != 8 && bitsPerSample != 16))
        return nullptr;
    const Profile srgb(cmsCreate_sRGBProfile());
    const bool four = bytesPerPixel == 4;
    // The 8-bit layout is one grey byte plus two or three skipped ones, matching the output pixel
    // size so a row can be converted in place. The 16-bit layout is tightly packed grey without
    // skipped samples, and therefore needs a separate source row.
    const cmsUInt32Number in = bitsPerSample == 16 ? TYPE_GRAY_16
                                                   : COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(four ? 3 : 2);
    void* t = cmsCreateTransform(grey.get(), in, srgb.get(), four ? TYPE_BGRA_8 : TYPE_BGR_8,
                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (!t)
        return nullptr;
    std::unique_ptr<GreyToSrgb> converter(new GreyToSrgb);
    converter->transform_ = t;
    return converter;
}

// Every converter owns its transform here, unlike CmykToSrgb, so no ownership flag is needed.
GreyToSrgb::~GreyToSrgb() { cmsDeleteTransform(transform_); }

void GreyToSrgb::Convert(uint8_t* row, int width) const { cmsDoTransform(transform_, row, row, cmsUInt32Number(width)); }

void GreyToSrgb::Convert(const uint16_t* grey, uint8_t* row, int width) const
{
    cmsDoTransform(transform_, grey, row, cmsUInt32Number(width));
}

namespace {

// Chromaticities as x, y with the luminance Y set to 1.
struct Primaries {
    cmsCIExyY white;
    cmsCIExyYTRIPLE rgb;
};

// An unknown code returns false and leaves out unwritten, so the result must be tested unless the
// code is known to be listed. Codes 11 and 12 share their primaries and differ in the white point.
bool primariesOf(int code, Primaries& out)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    switch (code) {
    case 1: out = {d65, {{0.640, 0.330, 1.0}, {0.300, 0.600, 1.0}, {0.150, 0.060, 1.0}}}; return true;
    case 9: out = {d65, {{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}}}; return true;
    case 11: out = {{0.314, 0.351, 1.0}, {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}}}; return true;
    case 12: out = {d65, {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}}}; return true;
    default: return false;
    }
}

// The tone curve of a transfer, or null for one not handled here.
cmsToneCurve* curveOf(int transfer)
{
    switch (transfer) {
    case 13: {
        // LittleCMS type 4 takes g, a, b, c, d: from d upwards the result is (a*x + b)^g, below it
        // c*x. Both pieces meet at x = 0.04045, at about 0.00313.
        const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return cmsBuildParametricToneCurve(nullptr, 4, srgb);
    }
    case 1:
    case 6:
    case 14:
    case 15: {
        // The same two-piece form: the pieces meet at x = 0.081, at about 0.018.
        const cmsFloat64Number bt709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        return cmsBuildParametricToneCurve(nullptr, 4, bt709);
    }
    case 4: return cmsBuildGamma(nullptr, 2.2);
    case 5: return cmsBuildGamma(nullptr, 2.8);
    case 8: return cmsBuildGamma(nullptr, 1.0);
    default: return nullptr;
    }
}

// Takes ownership of the curve and frees it whether or not a profile results. That can happen at
// once because LittleCMS stores its own copy in the profile.
QByteArray profileFrom(const Primaries& p, cmsToneCurve* curve)
{
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&p.white, &p.rgb, curves);
    cmsFreeToneCurve(curve);
    if (!profile)
        return {};
    cmsUInt32Number size = 0;
    QByteArray icc;
    // The first call, with no buffer, just reports the size; the second fills the array. A failed
    // write clears it, so half-written bytes are not returned.
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        icc.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(profile, icc.data(), &size))
            icc.clear();
    }
    cmsCloseProfile(profile);
    return icc;
}

// Linear light (1 = HDR reference white) of a PQ or HLG signal in 0..1.
double hdrLinear(double v, int transfer)
{
    if (transfer == 16) {
        const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                     c3 = 2392.0 / 4096 * 32;
        const double p = std::pow(v, 1 / m2);
        // The max keeps the base of the power from going negative near black, which would give
        // NaN. A signal of 1 makes the fraction 1, hence 10000 cd/m2 and a result of about 49.3.
        const double nits = 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
        return nits / 203;
    }
    // HLG's inverse OETF, scene light 0..1, with its nominal peak of
    // 1000 cd/m2 against the 203 of reference white (system gamma left out).
    const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
    // The branches meet at v = 0.5, where both give 1/12. A signal of 1 gives scene light 1, so
    // the result is about 4.93 times reference white.
    const double scene = v <= 0.5 ? v * v / 3 : (std::exp((v - c) / a) + b) / 12;
    return scene * 1000 / 203;
}

// Reference white and below unchanged up to the knee; above it, brighter
// light approaches 1 without clipping.
double rolledOff(double x)
{
    constexpr double knee = 0.8;
    if (x <= knee)
        return x;
    // over is the distance above the knee in units of the remaining headroom. Light of 1.0 gives
    // over = 1 and a result of 0.9. The slope at the knee is 1, so the two pieces join without a
    // visible bend.
    const double over = (x - knee) / (1 - knee);
    return knee + (1 - knee) * over / (1 + over);
}

} // namespace

QByteArray CodePointProfile(int primaries, int transfer)
{
    // Value 2 is treated as the sRGB choice, for primaries here and for the transfer below.
    const bool srgbPrimaries = primaries == 1 || primaries == 2;
    // Transfers 1, 6, 14 and 15 count as sRGB when the primaries do too; with other primaries they
    // get their own curve from curveOf.
    const bool srgbTransfer = transfer == 13 || transfer == 2 || transfer == 1 || transfer == 6 || transfer == 14 ||
                              transfer == 15;
    // Empty means either that no conversion is needed or that the codes are not handled: 1 with 13
    // gives nothing, 12 with 13 gives a profile.
    if (srgbPrimaries && srgbTransfer)
        return {};
    Primaries p;
    if (!primariesOf(primaries == 2 ? 1 : primaries, p))
        return {};
    cmsToneCurve* curve = curveOf(transfer == 2 ? 13 : transfer);
    return curve ? profileFrom(p, curve) : QByteArray();
}

// hdrLinear treats everything but 16 as HLG, so this test has to come before it.
bool IsHdrTransfer(int transfer) { return transfer == 16 || transfer == 18; }

namespace {

// PQ or HLG samples of the primaries to sRGB: the tone curve (signal to
// tone-mapped linear light) as the profile's own curve, so that LittleCMS
// runs its fast matrix-shaper path.
Transform hdrTransform(int primaries, int transfer, cmsUInt32Number in, cmsUInt32Number out, bool alpha)
{
    Primaries p;
    // Primaries of 2 become 9 for an HDR signal, whereas CodePointProfile turns them into 1.
    if (!IsHdrTransfer(transfer) || !primariesOf(primaries == 2 ? 9 : primaries, p))
        return nullptr;
    std::vector<cmsFloat32Number> table(4096);
    // Dividing by size - 1 makes entry 0 stand for signal 0 and entry 4095 for signal 1, so both
    // ends of the range are met exactly.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = cmsFloat32Number(rolledOff(hdrLinear(double(i) / double(table.size() - 1), transfer)));
    const Profile source =
        openAny(profileFrom(p, cmsBuildTabulatedToneCurveFloat(nullptr, cmsUInt32Number(table.size()), table.data())));
    const Profile srgb(cmsCreate_sRGBProfile());
    // A curve or profile that could not be built also ends up here, as an empty array that openAny
    // turns into null.
    if (!source)
        return nullptr;
    return Transform(cmsCreateTransform(source.get(), in, srgb.get(), out, INTENT_RELATIVE_COLORIMETRIC,
                                        cmsFLAGS_NOCACHE | (alpha ? cmsFLAGS_COPY_ALPHA : 0)));
}

} // namespace

bool ToneMappedToSrgb(TBitmap& bitmap, int primaries, int transfer)
{
    if (bitmap.Empty())
        return false;
    // Palette bitmaps are expanded as well, since the tone mapping runs over pixels. The change
    // precedes the check of the codes, so it remains when false is returned.
    if (bitmap.PixelFormat() != TPixelFormat::pf24bit && bitmap.PixelFormat() != TPixelFormat::pf32bit)
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const bool alpha = bitmap.PixelFormat() == TPixelFormat::pf32bit;
    const cmsUInt32Number type = alpha ? TYPE_BGRA_8 : TYPE_BGR_8;
    const Transform t = hdrTransform(primaries, transfer, type, type, alpha);
    if (!t)
        return false;
    transformRows(t.get(), bitmap);
    return true;
}

bool ToneMappedToSrgb(const uint16_t* samples, std::ptrdiff_t rowSamples, TBitmap& bitmap, int primaries, int transfer)
{
    // The bitmap is pure output here and must already be allocated as 24- or 32-bit; it is not
    // converted, as its former pixels do not matter.
    if (bitmap.Empty() || (bitmap.PixelFormat() != TPixelFormat::pf24bit && bitmap.PixelFormat() != TPixelFormat::pf32bit))
        return false;
    const bool alpha = bitmap.PixelFormat() == TPixelFormat::pf32bit;
    // The sample layout follows the bitmap: B, G, R for 24-bit, with alpha as a fourth sample for
    // 32-bit.
    const Transform t = hdrTransform(primaries, transfer, alpha ? TYPE_BGRA_16 : TYPE_BGR_16, alpha ? TYPE_BGRA_8 : TYPE_BGR_8, alpha);
    if (!t)
        return false;
    uint8_t* top = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.RowStride();
    const int width = bitmap.Width();
    ParallelRows(bitmap.Height(), bitmap.ByteStride(), [&](int begin, int end) {
        // rowSamples counts 16-bit samples, not bytes: a tight row of 100 B, G, R pixels is 300.
        // The output stride is in bytes.
        for (int y = begin; y < end; ++y)
            cmsDoTransform(t.get(), samples + rowSamples * y, top + stride * y, cmsUInt32Number(width));
    });
    return true;
}

QByteArray PngChunkProfile(int gamma, const int* chromaticities)
{
    Primaries p;
    // The result can go unchecked because code 1 is in the table. These values stay in force when
    // no chromaticities are passed.
    primariesOf(1, p);
    if (chromaticities) {
        // The array holds eight values, x then y for white, red, green and blue, scaled by 100000:
        // 31270 becomes 0.3127.
        const auto xy = [&](int i) { return cmsCIExyY{chromaticities[2 * i] / 100000.0, chromaticities[2 * i + 1] / 100000.0, 1.0}; };
        for (int i = 0; i < 8; ++i)
            if (chromaticities[i] <= 0 || chromaticities[i] > 100000)
                return {};
        p = {xy(0), {xy(1), xy(2), xy(3)}};
    }
    // Zero stands for no gamma given. Values from 45355 to 45555, around 1/2.2, are taken as sRGB.
    const bool srgbGamma = gamma == 0 || std::abs(gamma - 45455) <= 100;
    // The tolerance absorbs rounded chromaticities: 0.3137 still matches 0.3127, while 0.3147 lies
    // at the limit and 0.3150 does not match.
    auto near = [](double a, double b) { return std::abs(a - b) < 0.002; };
    Primaries s;
    primariesOf(1, s);
    const bool srgbPrimaries = !chromaticities ||
                               (near(p.white.x, s.white.x) && near(p.white.y, s.white.y) && near(p.rgb.Red.x, s.rgb.Red.x) &&
                                near(p.rgb.Red.y, s.rgb.Red.y) && near(p.rgb.Green.x, s.rgb.Green.x) &&
                                near(p.rgb.Green.y, s.rgb.Green.y) && near(p.rgb.Blue.x, s.rgb.Blue.x) &&
                                near(p.rgb.Blue.y, s.rgb.Blue.y));
    if (srgbGamma && srgbPrimaries)
        return {};
    // Zero gets past this test but counts as sRGB gamma, so the division below is never made with
    // it.
    if (gamma < 0 || gamma > 10000000)
        return {};
    // gAMA holds the encoding exponent: the decoding one is its inverse.
    cmsToneCurve* curve = srgbGamma ? curveOf(13) : cmsBuildGamma(nullptr, 100000.0 / gamma);
    return curve ? profileFrom(p, curve) : QByteArray();
}
