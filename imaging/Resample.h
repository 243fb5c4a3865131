// SPDX-License-Identifier: MIT
// Filtered resampling of a graphic to a new size, and the rule that turns a
// maximum dimension into the size the resize command aims at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Bitmap.h"

// The resampling filters, each used at its own default radius. The
// commands resize with Lanczos3.
enum class ResampleFilter : uint8_t { Box, Triangle, Hermite, Bell, BSpline, Lanczos3, Mitchell };
constexpr int kFilterCount = 7;

// A new 24-bit bitmap of exactly width x height holding the graphic
// resampled with the filter. A bitmap source is switched to 24 bits in
// place first. No graphic: none. Throws for an unknown filter or an
// impossible size.
std::unique_ptr<TBitmap> StretchToBitmap(TGraphic* graphic, int width, int height, ResampleFilter filter);

// The rows of a 24-bit picture handed out from the top down, as a decoder
// gives them: fn(top, stride, count) writes the next `count` rows (fewer
// only at the bottom) at top, stride bytes apart, and returns how many.
using RowReader = std::function<int(uint8_t* top, std::ptrdiff_t stride, int count)>;

// StretchToBitmap of a picture of sourceWidth x sourceHeight read once,
// from the top down, from `read`: the same bytes, without ever holding the
// whole source. With a second thread, reading and the horizontal pass
// overlap. Throws what `read` throws.
std::unique_ptr<TBitmap> StretchRowsToBitmap(int sourceWidth, int sourceHeight, const RowReader& read, int width,
                                             int height, ResampleFilter filter);

// Resamples the graphic into `area` of a 24-bit target (an area inside it),
// leaving the rest of the target as it was: what StretchToBitmap followed by
// drawing at the area's corner gives, without the picture in between.
void StretchIntoBitmap(TGraphic* graphic, TBitmap& target, const TRect& area, ResampleFilter filter);

// StretchToBitmap to target.Right x target.Bottom; none for an empty graphic.
std::unique_ptr<TBitmap> ResizeGraphic(TGraphic* graphic, const TRect& target, ResampleFilter filter);

// The target of the resize command: the graphic brought down so that its
// longer side is maxDimension, or its own size when maxDimension is 0 or
// exceeds either side. An empty result is inflated by 1 on every side.
void FitRect(const TGraphic* graphic, int maxDimension, TRect& rect);
// The same for a picture of width x height.
TRect FitSize(int width, int height, int maxDimension);
