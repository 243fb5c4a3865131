// SPDX-License-Identifier: MIT
// Vector code of the pixel routines. Plain loops that the compiler
// vectorises well get copies built for AVX-512 and AVX2, chosen when the
// program starts on a processor that has them. Hand-written vector loops
// always have a plain twin giving the same bytes; UseVectorLoops picks
// which runs (tests compare the two).
#pragma once

#if defined(__x86_64__) && defined(__clang__) && defined(__ELF__)
#define MERVANE_VECTOR_CLONES __attribute__((target_clones("avx512bw", "avx2", "default")))
#elif defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
#define MERVANE_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define MERVANE_VECTOR_CLONES
#endif

enum class VectorLoops { Fastest, Plain };
void UseVectorLoops(VectorLoops loops);
// False while the plain loops are asked for.
bool FastestVectorLoops();
