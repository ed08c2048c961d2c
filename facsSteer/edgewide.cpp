// The edge painter's AVX2 loop, and the choice of it over the portable one,
// made once per frame. No Qt.
#include "edgeframe.h"

#include "../platform/wide.h"

#ifdef PLATE_AVX2
namespace {

constexpr int Lanes = 8; // 32-bit lanes of an AVX2 register

// The lines of Unsettled eight at a time, when every position lies within
// NearBound: then the offsets fit 32 bits. Writes up to seven entries past
// those left.
__attribute__((target("avx2"))) size_t UnsettledAvx2(const int32_t* list, size_t n, const TPoint* positions,
                                                     const int32_t* turns, int32_t turn, TPoint a,
                                                     const int64_t sideX[4], const int64_t sideY[4], int32_t* left)
{
    int32_t sides[2][Lanes];
    for (int q = 0; q < Lanes; ++q) {
        sides[0][q] = int32_t(sideX[q & 3]);
        sides[1][q] = int32_t(sideY[q & 3]);
    }
    const __m256i limitX = _mm256_loadu_si256((const __m256i*)sides[0]);
    const __m256i limitY = _mm256_loadu_si256((const __m256i*)sides[1]);
    const __m256i ax = _mm256_set1_epi32(a.X), ay = _mm256_set1_epi32(a.Y);
    const __m256i own = _mm256_set1_epi32(turn);
    const int* xs = &positions[0].X;
    const int* ys = &positions[0].Y;
    static_assert(sizeof(TPoint) == 2 * sizeof(int32_t), "positions are pairs of 32-bit coordinates");
    size_t count = 0, k = 0;
    for (; k + Lanes <= n; k += Lanes) {
        const __m256i index = _mm256_loadu_si256((const __m256i*)(list + k));
        const __m256i at = _mm256_slli_epi32(index, 1);
        const __m256i bx = _mm256_i32gather_epi32(xs, at, 4), by = _mm256_i32gather_epi32(ys, at, 4);
        const __m256i dx = _mm256_sub_epi32(bx, ax), dy = _mm256_sub_epi32(by, ay);
        const __m256i q = _mm256_or_si256(_mm256_srli_epi32(dx, 31), _mm256_slli_epi32(_mm256_srli_epi32(dy, 31), 1));
        const __m256i beyond =
            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_abs_epi32(dx), _mm256_permutevar8x32_epi32(limitX, q)),
                            _mm256_cmpgt_epi32(_mm256_abs_epi32(dy), _mm256_permutevar8x32_epi32(limitY, q)));
        const __m256i later = _mm256_cmpgt_epi32(_mm256_i32gather_epi32(turns, index, 4), own);
        const unsigned mask = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(beyond, later))));
        const __m256i lanes = _mm256_load_si256((const __m256i*)CompressTable.Lanes[mask]);
        _mm256_storeu_si256((__m256i*)(left + count), _mm256_permutevar8x32_epi32(index, lanes));
        count += size_t(__builtin_popcount(mask));
    }
    return count + Unsettled(list + k, n - k, positions, turns, turn, a, sideX, sideY, left + count);
}

} // namespace
#endif

TUnsettledLines ChooseUnsettled(bool allowAvx2, bool near)
{
#ifdef PLATE_AVX2
    if (allowAvx2 && near && HasAvx2())
        return UnsettledAvx2;
#else
    (void)allowAvx2;
    (void)near;
#endif
    return Unsettled;
}
