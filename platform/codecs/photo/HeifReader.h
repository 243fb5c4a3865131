// SPDX-License-Identifier: MIT
// HEIF files (.heic, .heif) through libheif: the primary image, turned and
// mirrored as the file says, as a 24-bit bitmap (32-bit with straight alpha
// when the image has an alpha plane).
#pragma once

#include "platform/codecs/Codec.h"
#include "platform/codecs/photo/DecodedPhoto.h"

// The pixels with the file's ICC profile or coded colour description.
DecodedPhoto DecodeHeif(ByteView data);

std::unique_ptr<TGraphic> LoadHeif(ByteView data, const QString& fileName);
