// JPEG files through libjpeg: a 24-bit picture (CMYK converted to RGB).
#pragma once

#include "platform/codecs/Codec.h"

std::unique_ptr<TGraphic> LoadJpeg(ByteView data, const QString& fileName);
