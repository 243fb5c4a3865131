// Plain loops that the compiler vectorises well get a second copy built for
// AVX2, chosen when the program starts on a processor that has it.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
#define MERVANE_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MERVANE_AVX2_CLONES
#endif
