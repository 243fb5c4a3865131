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
