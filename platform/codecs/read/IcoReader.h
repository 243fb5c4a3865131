// SPDX-License-Identifier: MIT
// Windows icons and cursors (.ico, .cur): the directory's best entry as a
// TIcon with 32-bit straight-alpha pixels.
#pragma once

#include "platform/codecs/Codec.h"

std::unique_ptr<TGraphic> LoadIcon(ByteView data, const QString& fileName);
