// The AVX2 forms of the grid's inner loops, each compiled for AVX2 on its
// own; the grid calls them only on a processor that runs AVX2. No Qt.
#include "neighbourgrid_loops.h"

#ifdef NEIGHBOURGRID_AVX2

namespace neighbourgrid {

namespace {

// The table writes eight places a byte; on the last of a word's eight bytes
// that reaches up to a word's places plus a store's lanes past where it began.
constexpr ptrdiff_t TableRoom = ptrdiff_t(WordBits + Lanes);

// Eight points of ScanNear from k on; those where drop has the bits of
// beyond set count as beyond the limit.
struct TNearScan {
    __m256i X, Y, HiReach, LoReach, Beyond, Low;
};
__attribute__((target("avx2"), always_inline)) inline int32_t ScanEight(TNearScan& v, const int32_t* xs,
                                                                        const int32_t* ys, const int32_t* index,
                                                                        int32_t k, __m256i drop, int32_t* hitIndex,
                                                                        int32_t* hitSquare)
{
    __m256i dx = _mm256_sub_epi32(_mm256_loadu_si256((const __m256i*)(xs + k)), v.X);
    __m256i dy = _mm256_sub_epi32(_mm256_loadu_si256((const __m256i*)(ys + k)), v.Y);
    dx = _mm256_min_epi32(_mm256_max_epi32(dx, v.LoReach), v.HiReach);
    dy = _mm256_min_epi32(_mm256_max_epi32(dy, v.LoReach), v.HiReach);
    const __m256i both = _mm256_or_si256(_mm256_and_si256(dx, _mm256_set1_epi32(0xffff)), _mm256_slli_epi32(dy, 16));
    const __m256i q = _mm256_or_si256(_mm256_madd_epi16(both, both), drop);
    v.Low = _mm256_min_epi32(v.Low, q);
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(v.Beyond, q)));
    const __m256i lanes = _mm256_load_si256((const __m256i*)CompressTable.Lanes[mask]);
    const __m256i at = _mm256_loadu_si256((const __m256i*)(index + k));
    _mm256_storeu_si256((__m256i*)hitIndex, _mm256_permutevar8x32_epi32(at, lanes));
    _mm256_storeu_si256((__m256i*)hitSquare, _mm256_permutevar8x32_epi32(q, lanes));
    return __builtin_popcount(unsigned(mask));
}

} // namespace

// The same off a byte per position: marking a byte is a plain store, where
// setting a bit must wait for the word that the hit before may have changed.
__attribute__((target("avx2"))) void FlattenMarks(uint8_t* marks, size_t first, size_t last, int32_t* out,
                                                  const int32_t* stop)
{
    const __m256i zero = _mm256_setzero_si256();
    for (size_t w = first; w <= last; ++w) {
        __m256i* at = (__m256i*)(marks + w * WordBits);
        const __m256i a = _mm256_load_si256(at), b = _mm256_load_si256(at + 1);
        _mm256_store_si256(at, zero);
        _mm256_store_si256(at + 1, zero);
        const uint64_t word = uint32_t(_mm256_movemask_epi8(_mm256_slli_epi16(a, 7))) |
                              uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_slli_epi16(b, 7)))) << 32;
        const int count = __builtin_popcountll(word);
        if (count < Tuning::Grid::CrowdedWord || stop - out < TableRoom) {
            out = Flatten(word, int32_t(w * WordBits), out, stop);
            continue;
        }
        // A crowded word: the places of each byte's bits come from the table,
        // eight entries a store, the first few of them kept.
        for (int byte = 0; byte < 8; ++byte) {
            const unsigned bits = unsigned(word >> (8 * byte)) & 0xff;
            const __m256i lanes = _mm256_load_si256((const __m256i*)CompressTable.Lanes[bits]);
            _mm256_storeu_si256((__m256i*)out,
                                _mm256_add_epi32(lanes, _mm256_set1_epi32(int32_t(w * WordBits) + 8 * byte)));
            out += __builtin_popcount(bits);
        }
    }
}

// ScanExact, eight points at a time, for a point (x, y) whose coordinates
// both lie within +-2^30: then a 32-bit difference that wraps around belongs
// to a point more than 2^30 away, and still lands beyond reach. The clamped
// offsets fit 16 bits, so one multiply-add gives the square. The last few
// points take a block of eight too, the lanes past them dropped: it reads
// up to seven entries past to, and writes up to seven past the hits.
__attribute__((target("avx2"))) int32_t ScanNear(const int32_t* xs, const int32_t* ys, const int32_t* index,
                                                 int32_t from, int32_t to, int32_t x, int32_t y, int32_t reach,
                                                 int32_t limit, int32_t* hitIndex, int32_t* hitSquare,
                                                 int32_t& least)
{
    TNearScan v{_mm256_set1_epi32(x),      _mm256_set1_epi32(y),         _mm256_set1_epi32(reach),
                _mm256_set1_epi32(-reach), _mm256_set1_epi32(limit + 1), _mm256_set1_epi32(least)};
    int32_t hits = 0;
    int32_t k = from;
    for (; k + 8 <= to; k += 8)
        hits += ScanEight(v, xs, ys, index, k, _mm256_setzero_si256(), hitIndex + hits, hitSquare + hits);
    if (k < to) {
        const __m256i past = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(to - k - 1));
        hits += ScanEight(v, xs, ys, index, k, _mm256_and_si256(past, v.Beyond), hitIndex + hits, hitSquare + hits);
    }
    __m128i fold = _mm_min_epi32(_mm256_castsi256_si128(v.Low), _mm256_extracti128_si256(v.Low, 1));
    fold = _mm_min_epi32(fold, _mm_shuffle_epi32(fold, 0x4e));
    fold = _mm_min_epi32(fold, _mm_shuffle_epi32(fold, 0xb1));
    least = _mm_cvtsi128_si32(fold);
    return hits;
}

// FirstWithin, eight squares at a time while that many hits are left.
__attribute__((target("avx2"))) int32_t FirstWithinAvx2(const int32_t* hitSquare, int32_t hits, int32_t top)
{
    const __m256i above = _mm256_set1_epi32(top + 1);
    int32_t h = 0;
    for (; h + 8 <= hits; h += 8) {
        const __m256i q = _mm256_loadu_si256((const __m256i*)(hitSquare + h));
        const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(above, q)));
        if (mask != 0)
            return h + __builtin_ctz(unsigned(mask));
    }
    return h + FirstWithin(hitSquare + h, top);
}

} // namespace neighbourgrid

#endif
