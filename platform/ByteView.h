// SPDX-License-Identifier: MIT
// ByteView: bytes held elsewhere (a whole file in memory, or a part of
// one), read and never owned. The readers take their files as one.
#pragma once

#include <cstdint>
#include <span>

using ByteView = std::span<const uint8_t>;
