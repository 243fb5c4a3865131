// SPDX-License-Identifier: MIT
// WebP through libwebp: lossy at the given quality (80 by default) for
// true-colour pictures, lossless for palette pictures (256 colours or
// fewer), alpha kept from 32-bit pictures, an ICC profile embedded when
// one is given.
#pragma once

#include "platform/PhotoInfo.h"

class OutputFile;
class TBitmap;

void WriteWebp(const TBitmap& bitmap, OutputFile& out, const SaveOptions& options);
