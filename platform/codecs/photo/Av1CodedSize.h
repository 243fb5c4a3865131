// SPDX-License-Identifier: MIT
// The largest frame an AV1 stream can hold, from its sequence header: what
// the decoder may produce, whatever the file's header claims.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/codecs/Codec.h"

struct Av1FrameSize {
    int64_t width = 0;
    int64_t height = 0;
};

// max_frame_width/height of the first sequence header among the OBUs at
// the start of data (a low-overhead stream: each OBU carries its size);
// nothing when the OBUs before it cannot be walked or none is found.
std::optional<Av1FrameSize> Av1MaxFrameSize(ByteView data);
