// SPDX-License-Identifier: MIT
// Windows bitmaps (.bmp, .rle, .dib): a file with its BITMAPFILEHEADER or a
// packed DIB, in every header version, depth and compression the decoder
// knows (DibDecoder.h).
#pragma once

#include "platform/codecs/Codec.h"

std::unique_ptr<TGraphic> LoadBmp(ByteView data, const QString& fileName);
