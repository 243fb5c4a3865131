// SPDX-License-Identifier: MIT
// Silicon Graphics image files (sgi, rgb, rgba, bw): one to four channels of
// 8 or 16 bits, stored plain or run-length coded, bottom row first.
#pragma once

#include "platform/codecs/Codec.h"

// pf8bit grey for one channel, pf24bit for three, pf32bit with alpha for two
// (grey and alpha) or four, opaque when the alpha channel is zero throughout;
// 16-bit samples keep their high byte.
std::unique_ptr<TGraphic> LoadSgi(ByteView data, const QString& fileName);
