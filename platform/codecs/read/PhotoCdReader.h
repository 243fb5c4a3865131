// SPDX-License-Identifier: MIT
// Kodak Photo CD image packs (pcd): the Base picture of 768 x 512 pixels,
// converted from PhotoYCC and turned upright.
#pragma once

#include "platform/codecs/Codec.h"

// Returns a pf24bit TBitmap, 768 x 512 or 512 x 768 by the orientation
// that the image pack records.
std::unique_ptr<TGraphic> LoadPhotoCd(ByteView data, const QString& fileName);
