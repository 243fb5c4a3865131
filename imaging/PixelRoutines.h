// SPDX-License-Identifier: MIT
// The bitmap routines of the program: pure functions over bitmaps and
// graphics, free of widgets, shared by the window and the command-line tool.
#pragma once

#include "imaging/Frames.h"
#include "imaging/Primitives.h"
#include "imaging/Resample.h"
#include "imaging/Rotate.h"
#include "imaging/SharpenContrast.h"
#include "imaging/Titles.h"
#include "imaging/Watermark.h"
