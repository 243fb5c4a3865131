// SPDX-License-Identifier: MIT
// Formats told by the first bytes of the file. The registry asks here when
// the reader of a file's extension refuses the file: a PNG saved as ".jpg"
// still opens.
#pragma once

#include "platform/codecs/Codec.h"

// The reader of the format whose signature the data starts with, or null
// when no format with a magic number matches.
GraphicLoader LoaderBySignature(ByteView data);
