// SPDX-License-Identifier: MIT
// The picture sizes the HEVC streams of a HEIF file claim, read from the
// file's boxes before libheif decodes anything. The decoder allocates what
// a stream's sequence parameter set says, whatever the file's header says,
// and libheif only limits each side: a 500-byte file could make it allocate
// gigabytes.
#pragma once

#include <cstdint>

#include "platform/codecs/Codec.h"

// Raises "Damaged HEIF file: ..." when an HEVC picture that the primary
// image is decoded from (the image itself, the tiles of its grid, its alpha
// plane) is larger than a stored image of storedWidth x storedHeight (before
// rotation) needs, beyond the coding alignment, or when the tiles of a grid
// cover far more than the grid; and CheckPictureSize for every coded size.
// Images coded otherwise (AV1, uncompressed) are left to libheif.
void CheckHeifCodedSizes(ByteView file, int64_t storedWidth, int64_t storedHeight);
