// SPDX-License-Identifier: MIT
#include "Vectorise.h"

#include <atomic>

namespace {
// Relaxed order is enough for this flag, as no other data is published together with it.
std::atomic<VectorLoops> chosenLoops{VectorLoops::Fastest};
}

void UseVectorLoops(VectorLoops loops) { chosenLoops.store(loops, std::memory_order_relaxed); }

bool FastestVectorLoops() { return chosenLoops.load(std::memory_order_relaxed) == VectorLoops::Fastest; }
