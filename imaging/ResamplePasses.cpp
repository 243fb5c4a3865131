// SPDX-License-Identifier: MIT
#include "ResamplePasses.h"

#include "Vectorise.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MERVANE_HAVE_AVX2_LOOPS 1
#endif

namespace {

// Half of one weight unit, 8192, added before the shift so that sums round to the nearest value
// instead of down. The plain and AVX2 loops share it; a different constant in one of them would
// make their bytes differ.
constexpr int32_t kRounding = int32_t(1) << (kResampleWeightBits - 1);

inline uint8_t toByte(int32_t accumulated)
{
    // Filters with negative weights can push a sum below 0 or past 255 times the weight total, so
    // the clamp is needed. A sum of 8191 becomes 16383 >> 14 = 0, while 8192 becomes 16384 >> 14 =
    // 1.
    const int32_t v = (accumulated + kRounding) >> kResampleWeightBits;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// ---- plain loops ----

// One target pixel from taps [t, count) of a contributor, added to sums
// already gathered for the taps before t.
inline void finishPixel(const uint8_t* s, const ResampleContributor& c, const int16_t* w, int t, int32_t b,
                        int32_t g, int32_t r, uint8_t* d)
{
    // s is the start of the row, not of the contributor, so the pointer skips c.first + t whole
    // pixels. With t equal to c.count the loop does nothing and only the rounding remains.
    for (const uint8_t* p = s + 3 * std::ptrdiff_t(c.first + t); t < c.count; ++t, p += 3) {
        b += w[t] * p[0];
        g += w[t] * p[1];
        r += w[t] * p[2];
    }
    d[0] = toByte(b);
    d[1] = toByte(g);
    d[2] = toByte(r);
}

// target0 stands for target row 0 even when the band starts later, because rows are addressed as
// targetStride * y. The signed stride lets rows run upwards in memory as well as down.
void rowsPlain(const ResamplePlane& source, uint8_t* target0, std::ptrdiff_t targetStride, const ResampleAxis& across,
               int rowBegin, int rowEnd)
{
    const int16_t* weights = across.weights.data();
    for (int y = rowBegin; y < rowEnd; ++y) {
        const uint8_t* s = source.row(y);
        uint8_t* d = target0 + targetStride * y;
        for (const ResampleContributor& c : across.entries) {
            finishPixel(s, c, weights + c.offset, 0, 0, 0, 0, d);
            d += 3;
        }
    }
}

// Each target row is summed one source row at a time over a run of bytes
// short enough for the sums to stay in the first level cache.
void columnsPlain(const ResamplePlane& source, int rowBytes, uint8_t* target0, std::ptrdiff_t targetStride,
                  const ResampleAxis& down, int rowBegin, int rowEnd)
{
    // 1024 sums of four bytes take 4 KB. A run may end in the middle of a pixel, because the
    // vertical pass handles each byte column on its own.
    constexpr int kRun = 1024;
    int32_t sums[kRun];
    for (int y = rowBegin; y < rowEnd; ++y) {
        const ResampleContributor& c = down.entries[std::size_t(y)];
        const int16_t* w = down.weights.data() + c.offset;
        uint8_t* d = target0 + targetStride * y;
        for (int x0 = 0; x0 < rowBytes; x0 += kRun) {
            // The last run takes what is left: 3000 row bytes give runs of 1024, 1024 and 952.
            const int n = std::min(kRun, rowBytes - x0);
            // The sums are reused by every run and row, so they must be cleared before the first
            // tap is added.
            std::fill(sums, sums + n, 0);
            for (int t = 0; t < c.count; ++t) {
                const uint8_t* s = source.row(c.first + t) + x0;
                const int32_t wt = w[t];
                for (int i = 0; i < n; ++i)
                    sums[i] += wt * s[i];
            }
            for (int i = 0; i < n; ++i)
                d[x0 + i] = toByte(sums[i]);
        }
    }
}

#ifdef MERVANE_HAVE_AVX2_LOOPS

// ---- AVX2 loops: pairs of samples times pairs of 16-bit weights
// (vpmaddwd), the same integer sums as the plain loops ----

// Short kernels: four taps of all three channels a step.
__attribute__((target("avx2"))) void rowsAvx2Pairs(const ResamplePlane& source, uint8_t* target0,
                                                    std::ptrdiff_t targetStride, const ResampleAxis& across,
                                                    int rowBegin, int rowEnd)
{
    // From 16 bytes at pixel t, the low half takes pixels t and t + 1, the
    // high half t + 2 and t + 3, as 16-bit pairs (b b, g g, r r, 0 0).
    const __m256i pairUp = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1, //
                                            6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
    // Picks 32-bit elements of the four loaded weights: the low half repeats weights t and t + 1,
    // the high half t + 2 and t + 3, matching the pixels that pairUp puts there.
    const __m256i weightPairs = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m128i rounding = _mm_set1_epi32(kRounding);
    const int16_t* weights = across.weights.data();
    for (int y = rowBegin; y < rowEnd; ++y) {
        const uint8_t* s = source.row(y);
        uint8_t* d = target0 + targetStride * y;
        for (const ResampleContributor& c : across.entries) {
            const int16_t* w = weights + c.offset;
            const uint8_t* p = s + 3 * std::ptrdiff_t(c.first);
            __m256i sum = _mm256_setzero_si256();
            int t = 0;
            // Each step loads 16 bytes but uses only 12, so near the end of a row a load could run
            // past it; vectorTaps bounds the taps handled this way. It has to be a multiple of 4
            // no larger than count: with 6 taps, a second step would also pick up two weights
            // belonging to the next contributor.
            for (; t < c.vectorTaps; t += 4, p += 12) {
                // The same 16 bytes go into both halves because the byte shuffle can't move data
                // from one half to the other.
                const __m256i pixels = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
                const __m256i wt = _mm256_permutevar8x32_epi32(
                    _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + t))), weightPairs);
                // The multiply-add turns each (b b), (g g), (r r) pair into one 32-bit sum of two
                // weighted taps. The fourth lane stays zero.
                sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, pairUp), wt));
            }
            const __m128i bgr = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
            // Taps the wide loads couldn't take are added to the unrounded sums. Rounding happens
            // once, at the end, which keeps the result equal to that of the plain loop.
            if (t < c.count) {
                alignas(16) int32_t partial[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(partial), bgr);
                finishPixel(s, c, w, t, partial[0], partial[1], partial[2], d);
            } else {
                __m128i v = _mm_srai_epi32(_mm_add_epi32(bgr, rounding), kResampleWeightBits);
                // Two saturating packs do the clamping of toByte: first to signed 16 bits, then to
                // 0..255.
                v = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
                const uint32_t packed = uint32_t(_mm_cvtsi128_si32(v));
                // Only three bytes are written, since a fourth could land beyond the last pixel of
                // the row.
                std::memcpy(d, &packed, 3);
            }
            d += 3;
        }
    }
}

// Byte masks that gather one channel of 16 B, G, R pixels from each of the
// three 16-byte pieces holding them.
struct SplitMasks {
    alignas(16) int8_t m[3][3][16]; // [channel][piece][output pixel]
    SplitMasks()
    {
        for (int ch = 0; ch < 3; ++ch)
            for (int piece = 0; piece < 3; ++piece)
                for (int out = 0; out < 16; ++out) {
                    // Position of the wanted byte within this piece. Green of pixel 5 is byte 16
                    // of the 48: piece 0 gives 16, out of range, and piece 1 gives 0, its first
                    // byte.
                    const int at = 3 * out + ch - 16 * piece;
                    // An index of -1 has its top bit set, which makes the shuffle write zero. Each
                    // output byte therefore comes from exactly one piece, and the three shuffled
                    // pieces can be joined with OR.
                    m[ch][piece][out] = int8_t(at >= 0 && at < 16 ? at : -1);
                }
    }
};

// A B, G, R row into three planes of 16-bit samples.
__attribute__((target("avx2"))) void splitRow(const uint8_t* s, int width, int16_t* blue, int16_t* green,
                                               int16_t* red)
{
    // The masks are built on the first call and only read afterwards, so threads can share them.
    static const SplitMasks masks;
    int16_t* planes[3] = {blue, green, red};
    __m256i wide[3][3];
    for (int ch = 0; ch < 3; ++ch)
        for (int piece = 0; piece < 3; ++piece)
            wide[ch][piece] =
                _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(masks.m[ch][piece])));
    int x = 0;
    // 32 pixels a step: the low halves hold the first 16, the high halves the next.
    for (; x + 32 <= width; x += 32, s += 96) {
        // Each register pairs a 16-byte piece of the first 48 bytes with the matching piece of the
        // next 48, so one mask serves both halves. The six loads cover exactly 96 bytes and read
        // nothing beyond the 32 pixels.
        __m256i pieces[3];
        for (int piece = 0; piece < 3; ++piece)
            pieces[piece] = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * piece))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48 + 16 * piece)), 1);
        for (int ch = 0; ch < 3; ++ch) {
            __m256i v = _mm256_shuffle_epi8(pieces[0], wide[ch][0]);
            v = _mm256_or_si256(v, _mm256_shuffle_epi8(pieces[1], wide[ch][1]));
            v = _mm256_or_si256(v, _mm256_shuffle_epi8(pieces[2], wide[ch][2]));
            // Samples are widened without sign, as 128..255 would otherwise turn negative in the
            // signed multiply.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[ch] + x),
                                _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[ch] + x + 16),
                                _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
        }
    }
    for (; x + 16 <= width; x += 16, s += 48) {
        const __m128i pieces[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32))};
        for (int ch = 0; ch < 3; ++ch) {
            __m128i v = _mm_setzero_si128();
            for (int piece = 0; piece < 3; ++piece)
                v = _mm_or_si128(v, _mm_shuffle_epi8(pieces[piece], _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                                         masks.m[ch][piece]))));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[ch] + x), _mm256_cvtepu8_epi16(v));
        }
    }
    // The last 0 to 15 pixels are split one by one, as a 48-byte step would read past the row.
    for (; x < width; ++x, s += 3) {
        blue[x] = s[0];
        green[x] = s[1];
        red[x] = s[2];
    }
}

// 16 samples times 16 weights, summed in pairs.
__attribute__((target("avx2"), always_inline)) inline __m256i madd(const int16_t* p, __m256i wt)
{
    return _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), wt);
}

// Long kernels (strong shrinking): each source row is split into planes of
// 16-bit samples, so that one vpmaddwd takes 16 taps of one channel with the
// weights as stored, padded with zeros to whole groups of 16.
__attribute__((target("avx2"))) void rowsAvx2Planes(const ResamplePlane& source, uint8_t* target0,
                                                     std::ptrdiff_t targetStride, const ResampleAxis& across,
                                                     const std::vector<int>& groupOffsets,
                                                     const std::vector<int16_t>& groupWeights, int16_t* planes,
                                                     int srcW, int rowBegin, int rowEnd)
{
    constexpr int kGroup = 16;
    // Two rows at a time share the weight loads and the final sums.
    const std::size_t planeSize = std::size_t(srcW) + kGroup;
    // Planes 0 to 2 hold B, G, R of the first row of a pair and 3 to 5 those of the second. The
    // spacing of srcW + 16 samples must agree with the size the RowPass constructor gives planes_.
    int16_t* plane[6];
    for (int k = 0; k < 6; ++k)
        plane[k] = planes + planeSize * std::size_t(k);
    const __m128i rounding = _mm_set1_epi32(kRounding);
    const std::size_t last = across.entries.size() - 1;
    const std::size_t rowBytes = 3 * std::size_t(srcW);
    for (int y = rowBegin; y < rowEnd; y += 2) {
        // A band with an odd number of rows ends on a single one: rows 10 to 14 are done as 10 and
        // 11, 12 and 13, then 14 alone.
        const bool pair = y + 1 < rowEnd;
        splitRow(source.row(y), srcW, plane[0], plane[1], plane[2]);
        if (pair)
            splitRow(source.row(y + 1), srcW, plane[3], plane[4], plane[5]);
        // A single row is summed twice, the second copy thrown away.
        const int16_t* const b0 = plane[0];
        const int16_t* const g0 = plane[1];
        const int16_t* const r0 = plane[2];
        const int16_t* const b1 = pair ? plane[3] : b0;
        const int16_t* const g1 = pair ? plane[4] : g0;
        const int16_t* const r1 = pair ? plane[5] : r0;
        uint8_t* d0 = target0 + targetStride * y;
        // A null d1 marks the missing second row, and the stores below test it before writing.
        uint8_t* d1 = pair ? d0 + targetStride : nullptr;
        // The next two rows are asked for from memory while these are summed.
        const uint8_t* next0 = y + 2 < rowEnd ? source.row(y + 2) : nullptr;
        // With one row left to fetch, next1 repeats next0, so the prefetch loop needs no second
        // test. Rows from rowEnd on are not asked for.
        const uint8_t* next1 = y + 3 < rowEnd ? source.row(y + 3) : next0;
        std::size_t fetched = 0;
        for (std::size_t i = 0; i <= last; ++i) {
            // The prefetches are spread evenly over the target pixels instead of coming in one
            // burst. With 6000 row bytes and 100 target pixels each pixel raises the limit by 60:
            // pixel 0 fetches bytes 0 to 63, pixel 1 the next 64.
            if (next0)
                for (const std::size_t upTo = (i + 1) * rowBytes / (last + 1); fetched < upTo; fetched += 64) {
                    _mm_prefetch(reinterpret_cast<const char*>(next0 + fetched), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char*>(next1 + fetched), _MM_HINT_T0);
                }
            const ResampleContributor& c = across.entries[i];
            const int16_t* w = groupWeights.data() + groupOffsets[i];
            __m256i sb0 = _mm256_setzero_si256(), sg0 = sb0, sr0 = sb0, sb1 = sb0, sg1 = sb0, sr1 = sb0;
            // A count of 20 takes two groups, the second with 4 real weights and 12 zeros. That
            // group may read samples past the end of the plane's pixels, which is why every plane
            // has 16 spare entries; the zero weights cancel whatever is read.
            for (int t = 0; t < c.count; t += kGroup) {
                const __m256i wt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + t));
                const std::ptrdiff_t at = std::ptrdiff_t(c.first) + t;
                sb0 = _mm256_add_epi32(sb0, madd(b0 + at, wt));
                sg0 = _mm256_add_epi32(sg0, madd(g0 + at, wt));
                sr0 = _mm256_add_epi32(sr0, madd(r0 + at, wt));
                sb1 = _mm256_add_epi32(sb1, madd(b1 + at, wt));
                sg1 = _mm256_add_epi32(sg1, madd(g1 + at, wt));
                sr1 = _mm256_add_epi32(sr1, madd(r1 + at, wt));
            }
            // (b0, g0, r0, b1) and (g1, r1, g1, r1), each summed over all
            // eight lanes.
            const __m256i first = _mm256_hadd_epi32(_mm256_hadd_epi32(sb0, sg0), _mm256_hadd_epi32(sr0, sb1));
            const __m256i gr = _mm256_hadd_epi32(sg1, sr1);
            const __m256i second = _mm256_hadd_epi32(gr, gr);
            // Horizontal adds stay within 128-bit halves, so each half holds only part of every
            // total until the two are added.
            __m128i v0 = _mm_add_epi32(_mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1));
            __m128i v1 = _mm_add_epi32(_mm256_castsi256_si128(second), _mm256_extracti128_si256(second, 1));
            v0 = _mm_srai_epi32(_mm_add_epi32(v0, rounding), kResampleWeightBits);
            v1 = _mm_srai_epi32(_mm_add_epi32(v1, rounding), kResampleWeightBits);
            const __m128i v = _mm_packs_epi32(v0, v1);
            // Bytes b0 g0 r0 b1 g1 r1: four bytes a pixel but at the end of
            // the row, the next pixel overwrites the fourth.
            const uint64_t packed = uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(v, v)));
            const uint32_t pixel0 = uint32_t(packed);
            // Dropping 24 bits skips b0 g0 r0, leaving b1 g1 r1 in the low three bytes.
            const uint32_t pixel1 = uint32_t(packed >> 24);
            if (i < last) {
                std::memcpy(d0 + 3 * i, &pixel0, 4);
                if (d1)
                    std::memcpy(d1 + 3 * i, &pixel1, 4);
            } else {
                // The last pixel has no successor to overwrite a fourth byte, so exactly three are
                // stored.
                std::memcpy(d0 + 3 * i, &pixel0, 3);
                if (d1)
                    std::memcpy(d1 + 3 * i, &pixel1, 3);
            }
        }
    }
}

// The taps are taken two rows at a time: bytes of both rows are interleaved as 16-bit pairs and
// multiplied by a pair of weights, giving four registers of eight 32-bit sums for 32 output bytes.
__attribute__((target("avx2"))) void columnsAvx2(const ResamplePlane& source, int rowBytes, uint8_t* target0,
                                                  std::ptrdiff_t targetStride, const ResampleAxis& down, int rowBegin,
                                                  int rowEnd)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rounding = _mm256_set1_epi32(kRounding);
    // Rounds down to whole 32-byte steps: 100 row bytes give 96 here and leave 4 to the scalar
    // loop, so no load or store passes the end of the row.
    const int vectorBytes = rowBytes & ~31;
    for (int y = rowBegin; y < rowEnd; ++y) {
        const ResampleContributor& c = down.entries[std::size_t(y)];
        const int16_t* w = down.weights.data() + c.offset;
        uint8_t* d = target0 + targetStride * y;
        // 32 bytes at a time, all taps summed in registers. Unpacking works
        // within 128-bit halves and so does packing, so the order comes back.
        for (int x = 0; x < vectorBytes; x += 32) {
            __m256i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
            for (int t = 0; t < c.count; t += 2) {
                const bool pair = t + 1 < c.count;
                const uint8_t* ra = source.row(c.first + t) + x;
                // With an odd count the last tap is paired with its own row at weight zero.
                // Reading the next row instead could leave the window of rows that the source
                // holds.
                const uint8_t* rb = pair ? source.row(c.first + t + 1) + x : ra;
                // The cast to 16 bits keeps the sign of a negative weight out of the upper half,
                // where wb goes. Weights -100 and 200 combine to 0x00C8FF9C; without the cast the
                // upper half would be all ones.
                const uint32_t wa = uint16_t(w[t]);
                const uint32_t wb = pair ? uint16_t(w[t + 1]) : 0;
                const __m256i wt = _mm256_set1_epi32(int32_t(wa | (wb << 16)));
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ra));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rb));
                const __m256i aLo = _mm256_unpacklo_epi8(a, zero), aHi = _mm256_unpackhi_epi8(a, zero);
                const __m256i bLo = _mm256_unpacklo_epi8(b, zero), bHi = _mm256_unpackhi_epi8(b, zero);
                // s0 collects bytes 0-3 and 16-19 of the step, s1 4-7 and 20-23, s2 8-11 and
                // 24-27, s3 12-15 and 28-31.
                s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(aLo, bLo), wt));
                s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(aLo, bLo), wt));
                s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi16(aHi, bHi), wt));
                s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi16(aHi, bHi), wt));
            }
            s0 = _mm256_srai_epi32(_mm256_add_epi32(s0, rounding), kResampleWeightBits);
            s1 = _mm256_srai_epi32(_mm256_add_epi32(s1, rounding), kResampleWeightBits);
            s2 = _mm256_srai_epi32(_mm256_add_epi32(s2, rounding), kResampleWeightBits);
            s3 = _mm256_srai_epi32(_mm256_add_epi32(s3, rounding), kResampleWeightBits);
            const __m256i lo = _mm256_packs_epi32(s0, s1);
            const __m256i hi = _mm256_packs_epi32(s2, s3);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
        }
        // The leftover bytes are summed down their column and rounded by toByte, which gives what
        // the vector steps would.
        for (int x = vectorBytes; x < rowBytes; ++x) {
            int32_t sum = 0;
            for (int t = 0; t < c.count; ++t)
                sum += w[t] * source.row(c.first + t)[x];
            d[x] = toByte(sum);
        }
    }
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

#endif

// Vector loops need both the program-wide choice and a processor that has AVX2; the processor is
// queried only once. Builds without these loops always get false.
bool useAvx2()
{
#ifdef MERVANE_HAVE_AVX2_LOOPS
    return FastestVectorLoops() && haveAvx2();
#else
    return false;
#endif
}

} // namespace

// The axis is kept by reference, so it must outlive this object and stay unchanged, as the padded
// weights are copied from it here. An early return leaves loops_ at a usable setting.
RowPass::RowPass(const ResampleAxis& across) : across_(across), loops_(Loops::Plain)
{
    if (!useAvx2())
        return;
    // Compares the average number of weights per target pixel with 16. For 100 target pixels, 1500
    // weights choose the pair loop and 1600 the planes, where splitting the row pays for itself
    // over many taps.
    if (across.weights.size() < 16 * across.entries.size()) {
        loops_ = Loops::VectorPairs;
        return;
    }
    loops_ = Loops::VectorPlanes;
    constexpr int kGroup = 16;
    groupOffsets_.reserve(across.entries.size());
    for (const ResampleContributor& c : across.entries) {
        // Taken before the weights are appended. As the table is padded after every entry, each
        // offset is a multiple of 16.
        groupOffsets_.push_back(int(groupWeights_.size()));
        groupWeights_.insert(groupWeights_.end(), across.weights.begin() + c.offset,
                             across.weights.begin() + c.offset + c.count);
        // Rounds the size up to the next multiple of 16: 20 weights become (20 + 15) / 16 * 16 =
        // 32, the added ones being zero.
        groupWeights_.resize((groupWeights_.size() + kGroup - 1) / kGroup * kGroup, 0);
        // The furthest source column that any entry reads. Rows are split only up to here, so this
        // can be less than the picture's width.
        sourceWidth_ = std::max(sourceWidth_, c.first + c.count);
    }
    // Zeros after each plane for the reads of the last, padded group.
    planes_.assign(6 * (std::size_t(sourceWidth_) + kGroup), 0);
}

// Not const in effect: the plane loops overwrite planes_, so two threads must not run the same
// object at once. Rows outside the given range are not written.
void RowPass::Run(const ResamplePlane& source, uint8_t* target0, std::ptrdiff_t targetStride, int rowBegin, int rowEnd)
{
    switch (loops_) {
#ifdef MERVANE_HAVE_AVX2_LOOPS
    case Loops::VectorPlanes:
        return rowsAvx2Planes(source, target0, targetStride, across_, groupOffsets_, groupWeights_, planes_.data(),
                              sourceWidth_, rowBegin, rowEnd);
    case Loops::VectorPairs: return rowsAvx2Pairs(source, target0, targetStride, across_, rowBegin, rowEnd);
#endif
    default: return rowsPlain(source, target0, targetStride, across_, rowBegin, rowEnd);
    }
}

// Keeps no state between calls, so threads may run separate bands at the same time. The choice of
// loop is made anew on each call, unlike RowPass, which fixes it on construction.
void ResampleColumns(const ResamplePlane& source, int rowBytes, uint8_t* target0, std::ptrdiff_t targetStride,
                     const ResampleAxis& down, int rowBegin, int rowEnd)
{
#ifdef MERVANE_HAVE_AVX2_LOOPS
    if (useAvx2())
        return columnsAvx2(source, rowBytes, target0, targetStride, down, rowBegin, rowEnd);
#endif
    columnsPlain(source, rowBytes, target0, targetStride, down, rowBegin, rowEnd);
}
