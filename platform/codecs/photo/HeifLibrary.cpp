// SPDX-License-Identifier: MIT
#include "platform/codecs/photo/HeifLibrary.h"

// Defines HeifLibrary(), which fills one static HeifApi on first use.
MERVANE_CODEC_LIBRARY(HeifApi, HeifLibrary, MERVANE_HEIF_FUNCTIONS, MERVANE_LIBHEIF_SONAME, "HEIF")
