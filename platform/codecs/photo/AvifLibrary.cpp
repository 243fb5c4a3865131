// SPDX-License-Identifier: MIT
#include "platform/codecs/photo/AvifLibrary.h"

// Takes the same function list that declares AvifApi's members, keeping both in step.
MERVANE_CODEC_LIBRARY(AvifApi, AvifLibrary, MERVANE_AVIF_FUNCTIONS, MERVANE_LIBAVIF_SONAME, "AVIF")
