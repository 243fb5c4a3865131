// SPDX-License-Identifier: MIT
// Quarter turns of a JPEG file into a JPEG file without decoding it: the
// DCT blocks are moved and turned (libjpeg's coefficient API), so nothing
// is lost and the work is a fraction of decoding and encoding.
#pragma once

#include <cstddef>
#include <functional>

#include <QString>

#include "platform/PhotoInfo.h"

// Turns the file `input` by `quarterTurns` quarter turns clockwise (any
// number, negative for anticlockwise) and hands the turned file to write,
// which may throw. Returns false, before calling write, when the lossless
// turn does not apply and the picture must be decoded, turned and encoded:
// the file is not a JPEG, a side is not a whole number of the file's
// blocks (turning would cut the partial blocks off), the picture is
// larger than the program accepts, the file is damaged in any way, or its
// EXIF orientation says it is stored sideways or mirrored. The turned file
// carries the source's profile and metadata as a saved photo does (the
// policy says what of the metadata).
bool TurnJpegLosslessly(const QString& input, int quarterTurns, MetadataPolicy policy,
                        const std::function<void(const unsigned char* data, std::size_t size)>& write);

// Whether a file of this name is written as JPEG.
bool WritesJpeg(const QString& fileName);
