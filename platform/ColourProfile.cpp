// SPDX-License-Identifier: MIT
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
