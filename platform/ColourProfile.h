// SPDX-License-Identifier: MIT
// Colour profiles through LittleCMS: telling sRGB from other profiles and
// bringing pixels into sRGB for files that cannot carry a profile.
#pragma once

#include <QByteArray>

class TBitmap;

// True for no profile and for profiles that describe sRGB (by their
// description), whose pixels need no conversion.
bool IsSrgbProfile(const QByteArray& icc);

// The bitmap's pixels taken from the profile's colours into sRGB (relative
// colorimetric). Palette bitmaps have their palette converted; 15/16-bit
// ones become 24-bit. Returns false, changing nothing, when the profile is
// sRGB or one LittleCMS cannot open or use: such a profile is ignored.
bool ConvertToSrgb(TBitmap& bitmap, const QByteArray& icc);
