// SPDX-License-Identifier: MIT
// WebP files through libwebp: lossy, lossless and with alpha; of an
// animation the first frame, composed on its canvas (libwebpdemux). A
// 24-bit bitmap, or 32-bit with straight alpha when the file has alpha.
#pragma once

#include "platform/codecs/Codec.h"
#include "platform/codecs/photo/DecodedPhoto.h"

// The pixels with the file's ICC profile.
DecodedPhoto DecodeWebp(ByteView data);

std::unique_ptr<TGraphic> LoadWebp(ByteView data, const QString& fileName);
