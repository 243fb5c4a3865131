// SPDX-License-Identifier: MIT
// PNG files through libpng: palette, grey, RGB or straight-alpha bitmaps.
#pragma once

#include "platform/codecs/Codec.h"

std::unique_ptr<TGraphic> LoadPng(ByteView data, const QString& fileName);
