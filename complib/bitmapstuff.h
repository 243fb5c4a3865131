// SPDX-License-Identifier: MIT
// The bitmap routines of the program: pure functions over bitmaps and
// graphics, free of widgets, shared by the window and the command-line tool.
#pragma once

#include "bitmapstuff/Frames.h"
#include "bitmapstuff/Primitives.h"
#include "bitmapstuff/Resample.h"
#include "bitmapstuff/Rotate.h"
#include "bitmapstuff/SharpenContrast.h"
#include "bitmapstuff/Titles.h"
#include "bitmapstuff/Watermark.h"
