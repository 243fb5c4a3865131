// SPDX-License-Identifier: MIT
// ZSoft Paintbrush pictures (pcx, pcc) and Word 5 screen captures (scr), which
// are the same run-length coded planes under another signature.
#pragma once

#include "platform/codecs/Codec.h"

// A bitmap in the file's own depth: pf1bit for one-bit pictures, pf4bit for
// up to 16 colours, pf8bit with the 256-colour palette (or grey levels when
// the file has none), pf24bit for three 8-bit planes, pf32bit for four.
std::unique_ptr<TGraphic> LoadPcx(ByteView data, const QString& fileName);
