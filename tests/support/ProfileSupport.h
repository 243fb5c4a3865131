// SPDX-License-Identifier: MIT
// A colour profile for the tests of profile handling.
#pragma once

#include <QByteArray>

#include <lcms2.h>

// A wide-gamut RGB profile (Rec. 2020 primaries, gamma 2.2): not sRGB, so
// converting through it moves the colours. Each call makes it anew, and
// LittleCMS stamps the time of making into it: compare files with the
// profile read back from the source, not with a second call.
inline QByteArray WideGamutProfile()
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE wide = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(wide, nullptr, &size);
    QByteArray icc(qsizetype(size), '\0');
    cmsSaveProfileToMem(wide, icc.data(), &size);
    cmsCloseProfile(wide);
    cmsFreeToneCurve(gamma);
    return icc;
}

inline QByteArray SavedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray icc(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, icc.data(), &size);
    cmsCloseProfile(profile);
    return icc;
}

// A grey profile with a gamma of 1.8 (D50 white): its levels are not sRGB's.
inline QByteArray GreyProfile(double gamma = 1.8)
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    const QByteArray icc = SavedProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return icc;
}

// A CMYK profile unlike the plain complement of RGB: the inks darken with a
// gain and black is not pure, as on a press. Input direction only (AToB0).
inline QByteArray PressLikeCmykProfile()
{
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    auto sampler = [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
        double ink[4];
        for (int i = 0; i < 4; ++i)
            ink[i] = in[i] / 65535.0;
        double rgb[3];
        for (int i = 0; i < 3; ++i) {
            const double light = (1 - ink[i] * 0.92) * (1 - ink[3] * 0.88);
            rgb[i] = light * light * (i == 2 ? 0.97 : 1.0); // dot gain, a warm paper
        }
        cmsCIELab lab;
        cmsDoTransform(cargo, rgb, &lab, 1);
        cmsFloat2LabEncoded(out, &lab);
        return TRUE;
    };
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, sampler, toLab, 0);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // The A curves, the table, the B curves: the layout lutAtoBType stores.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsHPROFILE cmyk = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(cmyk, 4.3);
    cmsSetDeviceClass(cmyk, cmsSigOutputClass);
    cmsSetColorSpace(cmyk, cmsSigCmykData);
    cmsSetPCS(cmyk, cmsSigLabData);
    cmsWriteTag(cmyk, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(cmyk, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", "Press-like test CMYK");
    cmsWriteTag(cmyk, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return SavedProfile(cmyk);
}
