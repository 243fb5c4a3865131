// SPDX-License-Identifier: MIT
// Loading and resizing in one pass, for a resize that comes first.
#pragma once

#include <QString>

#include "platform/PhotoInfo.h"
#include "platform/Picture.h"

// Loads `file` brought down so that its longer side is maxDimension, the
// very bytes that loading it and then ResizePicture(picture, maxDimension)
// give, when it is a JPEG stored upright: its rows go from the decoder
// straight into the resampler, so the full-size picture is never held and
// the decoding overlaps the resampling. Returns false, with the picture and
// photo untouched, for any other file and for one the decoder refuses (the
// ordinary load then reports it). damaged tells whether the data ran out
// early (the rest is what the decoder fills in).
bool LoadResizedJpeg(TPicture& picture, const QString& file, int maxDimension, PhotoInfo& photo, bool& damaged);
