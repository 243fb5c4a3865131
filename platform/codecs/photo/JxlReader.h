// SPDX-License-Identifier: MIT
// JPEG XL files through libjxl: the first frame, 8 or 16 bits scaled to 8,
// turned as the file says, as a 24-bit bitmap (32-bit with straight alpha
// when the file has alpha).
#pragma once

#include "platform/codecs/Codec.h"
#include "platform/codecs/photo/DecodedPhoto.h"

// The pixels with the ICC profile of the colours they are given in.
DecodedPhoto DecodeJxl(ByteView data);

std::unique_ptr<TGraphic> LoadJxl(ByteView data, const QString& fileName);
