// SPDX-License-Identifier: MIT
// A smooth, cheap downscale for showing a large picture in a small view:
// each shown pixel is the average of the source pixels it covers. One pass
// over the source, integer arithmetic, no per-pixel allocation.
#pragma once

#include <QImage>

class TBitmap;

// A Format_RGB32 image of width x height (each at most the source's).
QImage ScaleForPreview(const TBitmap& source, int width, int height);

// The same for a 32-bit bitmap with alpha, as a Format_ARGB32_Premultiplied
// image: each shown pixel averages the covered pixels weighted by their
// alpha (premultiplied), so clear parts stay clear and colour does not
// bleed from them.
QImage ScaleForPreviewWithAlpha(const TBitmap& source, int width, int height);
