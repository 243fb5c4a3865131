// SPDX-License-Identifier: MIT
// Frames round a graphic: the picture is shrunk (Lanczos3, each side by its
// own amount) into a margin of frameWidth pixels, optionally with a band of
// bandHeight rows for a title at the top or at the bottom.
//
// Colour 0 has a meaning of its own: a border colour of 0 draws no border
// line, so the whole margin takes the frame colour (black included); a
// frame colour of 0 leaves the inside of the border line white.
//
// The graphic, which must be a bitmap, is replaced by the framed 24-bit
// bitmap only once that is complete; on any error it stays as it was.
// Throws when the frame leaves the picture less than nothing; when it
// leaves exactly nothing the result is all frame.
#pragma once

#include "platform/Bitmap.h"

// W x H, the picture at (b, b) in (W - 2b) x (H - 2b).
void FrameImage(TGraphic* graphic, TColor frameColor, TColor borderColor, int frameWidth);
// W x (H + a), the band on top, the picture at (b, a) in (W - 2b) x (H - b).
void FrameWithTopSpace(TGraphic* graphic, TColor frameColor, TColor borderColor, int bandHeight, int frameWidth);
// W x (H + a - b), the picture at (b, b) in (W - 2b) x (H - 2b), the band below.
void FrameWithBottomSpace(TGraphic* graphic, TColor frameColor, TColor borderColor, int bandHeight, int frameWidth);
