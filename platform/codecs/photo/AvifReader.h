// SPDX-License-Identifier: MIT
// AVIF files through libavif (dav1d): the first frame, 8 to 12 bits scaled
// to 8, turned and mirrored as the file says, as a 24-bit bitmap (32-bit with straight alpha when the file has an
// alpha plane).
#pragma once

#include "platform/codecs/Codec.h"
#include "platform/codecs/photo/DecodedPhoto.h"

// The pixels with the file's ICC profile or coded colour description.
DecodedPhoto DecodeAvif(ByteView data);

std::unique_ptr<TGraphic> LoadAvif(ByteView data, const QString& fileName);
