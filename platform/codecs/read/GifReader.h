// SPDX-License-Identifier: MIT
// GIF files through giflib: the first image on its logical screen, as an
// 8-bit palette bitmap.
#pragma once

#include "platform/codecs/Codec.h"

std::unique_ptr<TGraphic> LoadGif(ByteView data, const QString& fileName);
