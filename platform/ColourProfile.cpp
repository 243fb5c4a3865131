#include "platform/ColourProfile.h"

#include <memory>
#include <vector>

#include <lcms2.h>

#include "platform/Bitmap.h"
#include "platform/Parallel.h"

namespace {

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

Profile open(const QByteArray& icc)
{
    static const bool silenced = (cmsSetLogErrorHandler(quiet), true);
    (void)silenced;
    if (icc.isEmpty())
        return nullptr;
    Profile p(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (p && (cmsGetColorSpace(p.get()) != cmsSigRgbData || cmsGetDeviceClass(p.get()) == cmsSigLinkClass))
        p.reset();
    return p;
}

bool describesSrgb(void* profile)
{
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    return QByteArray(text).contains("sRGB");
}

} // namespace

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
    if (indexed) {
        std::vector<QRgb> palette = bitmap.Palette();
        cmsDoTransform(t.get(), palette.data(), palette.data(), cmsUInt32Number(palette.size()));
        bitmap.SetPalette(std::move(palette));
        return true;
    }
    if (!alpha)
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    uint8_t* top = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.RowStride();
    const int width = bitmap.Width();
    ParallelRows(bitmap.Height(), bitmap.ByteStride(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uint8_t* row = top + stride * y;
            cmsDoTransform(t.get(), row, row, cmsUInt32Number(width));
        }
    });
    return true;
}

namespace {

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
    if (!indexed && format != TPixelFormat::pf24bit && format != TPixelFormat::pf32bit)
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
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
    if (kind == ProfileKind::Rgb)
        return;
    if (kind == ProfileKind::Grey && greyPixels && !bitmap.Empty())
        convertGrey(bitmap, icc);
    icc.clear();
}

std::unique_ptr<CmykToSrgb> CmykToSrgb::Create(const QByteArray& icc, bool inverted)
{
    const Profile cmyk = openAny(icc);
    if (kindOf(cmyk.get()) != ProfileKind::Cmyk)
        return nullptr;
    const Profile srgb(cmsCreate_sRGBProfile());
    void* t = cmsCreateTransform(cmyk.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb.get(), TYPE_BGR_8,
                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
    if (!t)
        return nullptr;
    std::unique_ptr<CmykToSrgb> converter(new CmykToSrgb);
    converter->transform_ = t;
    return converter;
}

CmykToSrgb::~CmykToSrgb() { cmsDeleteTransform(transform_); }

void CmykToSrgb::Convert(const uint8_t* cmyk, uint8_t* bgr, int width) const
{
    cmsDoTransform(transform_, cmyk, bgr, cmsUInt32Number(width));
}

// The grey is read from the first byte of each pixel, the others skipped;
// the result goes over B, G, R and the alpha byte is not written.
std::unique_ptr<GreyToSrgb> GreyToSrgb::Create(const QByteArray& icc, int bytesPerPixel)
{
    const Profile grey = openAny(icc);
    if (kindOf(grey.get()) != ProfileKind::Grey || (bytesPerPixel != 3 && bytesPerPixel != 4))
        return nullptr;
    const Profile srgb(cmsCreate_sRGBProfile());
    const bool four = bytesPerPixel == 4;
    const cmsUInt32Number in = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(four ? 3 : 2);
    void* t = cmsCreateTransform(grey.get(), in, srgb.get(), four ? TYPE_BGRA_8 : TYPE_BGR_8,
                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (!t)
        return nullptr;
    std::unique_ptr<GreyToSrgb> converter(new GreyToSrgb);
    converter->transform_ = t;
    return converter;
}

GreyToSrgb::~GreyToSrgb() { cmsDeleteTransform(transform_); }

void GreyToSrgb::Convert(uint8_t* row, int width) const { cmsDoTransform(transform_, row, row, cmsUInt32Number(width)); }
