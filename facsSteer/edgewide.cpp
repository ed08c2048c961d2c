// The edge painter's AVX2 loops, and the choice of them over the portable
// ones, made once per frame. No Qt.
#include "edgeframe.h"

#include "../platform/linerule.h"
#include "../platform/wide.h"

#include <cstdlib>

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
    // The limits of the four quadrants, repeated to fill a register, so that a permutation can
    // look up each lane's own limit by its quadrant number 0 .. 3.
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
    // k counts the entries read, count those kept. A group keeps at most the eight it read, so
    // count never passes k, and a full store at left + count ends within the first n entries of
    // left.
    size_t count = 0, k = 0;
    for (; k + Lanes <= n; k += Lanes) {
        const __m256i index = _mm256_loadu_si256((const __m256i*)(list + k));
        // A position is two 32-bit values, so the gathers step by twice the index: entry 5 gives
        // 10, which at 4 bytes each is byte 40, positions[5].X from xs and its Y from ys.
        const __m256i at = _mm256_slli_epi32(index, 1);
        const __m256i bx = _mm256_i32gather_epi32(xs, at, 4), by = _mm256_i32gather_epi32(ys, at, 4);
        const __m256i dx = _mm256_sub_epi32(bx, ax), dy = _mm256_sub_epi32(by, ay);
        // The quadrant number from the sign bits: 1 for dx < 0, plus 2 for dy < 0. An offset of
        // (-3, 4) gives 1 and is measured against sideX[1] and sideY[1]; a zero offset counts as
        // positive.
        const __m256i q = _mm256_or_si256(_mm256_srli_epi32(dx, 31), _mm256_slli_epi32(_mm256_srli_epi32(dy, 31), 1));
        // Set where the far end leaves its quadrant's box along either axis. An end exactly on the
        // limit is still inside, so its line is dropped.
        const __m256i beyond =
            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_abs_epi32(dx), _mm256_permutevar8x32_epi32(limitX, q)),
                            _mm256_cmpgt_epi32(_mm256_abs_epi32(dy), _mm256_permutevar8x32_epi32(limitY, q)));
        const __m256i later = _mm256_cmpgt_epi32(_mm256_i32gather_epi32(turns, index, 4), own);
        // One bit per lane, lane 0 lowest, set where the line is kept: its end is beyond the box
        // and has a turn strictly greater than turn.
        const unsigned mask = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(beyond, later))));
        // The table's row for this mask brings the kept lanes to the front. The load is an aligned
        // one, so every row must start on a 32-byte boundary.
        const __m256i lanes = _mm256_load_si256((const __m256i*)CompressTable.Lanes[mask]);
        // All eight lanes are written, but count moves on by the kept ones only, so the next store
        // overwrites the leftovers. With lanes 2 and 5 kept, the mask is 36 and count grows by 2.
        _mm256_storeu_si256((__m256i*)(left + count), _mm256_permutevar8x32_epi32(index, lanes));
        count += size_t(__builtin_popcount(mask));
    }
    // The fewer than eight lines that remain go through the portable loop, which appends behind
    // the entries kept so far.
    return count + Unsettled(list + k, n - k, positions, turns, turn, a, sideX, sideY, left + count);
}

// HeadWalk eight pixels a step in one loop for all four ways a line can
// go, so that which way costs no branch, and as many steps for every line
// of the batch. P_k m is kept as two 32-bit halves per lane, the high half
// being the quotient; the lanes past a line's end write the spare byte.
__attribute__((target("avx2"))) void HeadWalkAvx2(uint8_t* marks, const THeadLine* lines, size_t count, int64_t du,
                                                   uint64_t m, int shift, int64_t spare)
{
    const __m256i sign = _mm256_set1_epi32(INT32_MIN), eight = _mm256_set1_epi32(Lanes);
    const __m256i past = _mm256_set1_epi32(int32_t(spare)), lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lane j starts at pixel j, so it holds du - j, the pixels still to come after it. Zero is the
    // line's last pixel and is drawn.
    const __m256i end = _mm256_sub_epi32(_mm256_set1_epi32(int32_t(du)), lane); // negative past the end
    // Enough steps for du + 1 pixels: du = 7 takes one step, du = 8 takes two, the second with one
    // real pixel and seven lanes on the spare byte.
    const int64_t steps = du / Lanes + 1;
    alignas(32) int32_t index[Lanes];
    for (size_t n = 0; n < count; ++n) {
        const THeadLine& line = lines[n];
        const bool rising = line.Dv >= 0;
        // Start and step are multiplied by m once per line; from then on the quotients need
        // additions only. All lines of a batch share du, and so the denominator 2 du and its m.
        const uint64_t first = DividedStart(du, 2 * du, rising) * m, d = uint64_t(2 * std::abs(int(line.Dv))) * m;
        const uint64_t d8 = Lanes * d;
        // P_k m of lanes 0 .. 7, first + k d, as low and high halves.
        alignas(32) uint32_t low[Lanes], high[Lanes];
        for (int j = 0; j < Lanes; ++j) {
            const uint64_t pm = first + uint64_t(j) * d;
            low[j] = uint32_t(pm);
            high[j] = uint32_t(pm >> 32);
        }
        __m256i pmLow = _mm256_load_si256((const __m256i*)low), pmHigh = _mm256_load_si256((const __m256i*)high);
        const __m256i stepLow = _mm256_set1_epi32(int32_t(uint32_t(d8)));
        const __m256i stepHigh = _mm256_set1_epi32(int32_t(d8 >> 32));
        // A step along v is a whole row of 1 << shift bytes when x is the major axis, and a single
        // byte when y is; along, below, is the other way round.
        const __m128i across = _mm_cvtsi32_si128(line.XMajor ? shift : 0);
        const __m256i negate = _mm256_set1_epi32(rising ? 0 : -1);
        const int32_t along = line.XMajor ? 1 : int32_t(1) << shift;
        __m256i at = _mm256_add_epi32(_mm256_set1_epi32(line.Start), _mm256_mullo_epi32(lane, _mm256_set1_epi32(along)));
        const __m256i atStep = _mm256_set1_epi32(Lanes * along);
        __m256i left = end;
        for (int64_t s = 0; s < steps; ++s) {
            const __m256i rows = _mm256_sll_epi32(pmHigh, across);
            // Negation without a branch: xor with -1 and then subtracting -1 turns 3 into -4 and
            // then -3, while a mask of 0 leaves the value as it is.
            const __m256i signedRows = _mm256_sub_epi32(_mm256_xor_si256(rows, negate), negate);
            // The blend looks at the sign bit of left alone: lanes past the end take the spare
            // index, so their computed positions, which may lie anywhere, are never written to.
            const __m256i here = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_add_epi32(at, signedRows)),
                                                                      _mm256_castsi256_ps(past), _mm256_castsi256_ps(left)));
            // AVX2 can gather but not scatter, so the indices go through memory and the bytes are
            // set one by one. Several lanes may hit the spare byte, which does no harm as they all
            // write 1.
            _mm256_store_si256((__m256i*)index, here);
            marks[index[0]] = 1;
            marks[index[1]] = 1;
            marks[index[2]] = 1;
            marks[index[3]] = 1;
            marks[index[4]] = 1;
            marks[index[5]] = 1;
            marks[index[6]] = 1;
            marks[index[7]] = 1;
            const __m256i nextLow = _mm256_add_epi32(pmLow, stepLow);
            // The low half has carried when its unsigned sum came out smaller than before:
            // 0xFFFFFFF0 + 0x20 gives 0x10. AVX2 compares signed values only, hence the flipped
            // top bits. The mask is -1 where it carried, so subtracting it below adds the one.
            const __m256i carry = _mm256_cmpgt_epi32(_mm256_xor_si256(pmLow, sign), _mm256_xor_si256(nextLow, sign));
            pmHigh = _mm256_sub_epi32(_mm256_add_epi32(pmHigh, stepHigh), carry);
            pmLow = nextLow;
            at = _mm256_add_epi32(at, atStep);
            left = _mm256_sub_epi32(left, eight);
        }
    }
}

} // namespace

// SettleLines eight at a time: the same tests, Covers's in 32-bit lanes,
// which hold its products for lines within SettleLinesWideReach.
static __attribute__((target("avx2"))) bool SettleLinesAvx2(const int32_t* list, size_t n, const TPoint* positions,
                                                     const int32_t* turns, int32_t head, TPoint a, int64_t px,
                                                     int64_t py)
{
    const int* xs = &positions[0].X;
    const int* ys = &positions[0].Y;
    const __m256i ax = _mm256_set1_epi32(a.X), ay = _mm256_set1_epi32(a.Y);
    const __m256i x = _mm256_set1_epi32(int32_t(px)), y = _mm256_set1_epi32(int32_t(py));
    // Greater than head - 1 means a turn of head or later, so a far end whose turn equals head
    // still counts.
    const __m256i before = _mm256_set1_epi32(head - 1), zero = _mm256_setzero_si256();
    size_t k = 0;
    for (; k + Lanes <= n; k += Lanes) {
        const __m256i index = _mm256_loadu_si256((const __m256i*)(list + k));
        const __m256i at = _mm256_slli_epi32(index, 1);
        const __m256i bx = _mm256_i32gather_epi32(xs, at, 4), by = _mm256_i32gather_epi32(ys, at, 4);
        // The pixel lies within the box of the line's ends, and the far end
        // has its turn after the head.
        const __m256i away = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_min_epi32(ax, bx), x), _mm256_cmpgt_epi32(x, _mm256_max_epi32(ax, bx))),
            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_min_epi32(ay, by), y), _mm256_cmpgt_epi32(y, _mm256_max_epi32(ay, by))));
        const __m256i later = _mm256_cmpgt_epi32(_mm256_i32gather_epi32(turns, index, 4), before);
        const __m256i near = _mm256_andnot_si256(away, later);
        // Without a candidate in the group the multiplications below are spared.
        if (_mm256_testz_si256(near, near))
            continue;
        // Covers: the rule's axes and order, then v(pu) against pv.
        const __m256i dx = _mm256_sub_epi32(bx, ax), dy = _mm256_sub_epi32(by, ay);
        // Strictly greater, so a diagonal counts as x-major; Covers's result depends on this tie
        // going the same way everywhere.
        const __m256i yMajor = _mm256_cmpgt_epi32(_mm256_abs_epi32(dy), _mm256_abs_epi32(dx));
        const __m256i du0 = _mm256_blendv_epi8(dx, dy, yMajor), dv0 = _mm256_blendv_epi8(dy, dx, yMajor);
        // The end with the smaller u comes first, so a line has the same pixels from either end.
        // From (5, 1) to (1, 3), dx = -4 swaps them: the start is (1, 3), du = 4, and dv turns
        // from 2 to -2.
        const __m256i swap = _mm256_or_si256(_mm256_cmpgt_epi32(zero, du0),
                                             _mm256_and_si256(_mm256_cmpeq_epi32(du0, zero), _mm256_cmpgt_epi32(zero, dv0)));
        const __m256i firstX = _mm256_blendv_epi8(ax, bx, swap), firstY = _mm256_blendv_epi8(ay, by, swap);
        const __m256i u0 = _mm256_blendv_epi8(firstX, firstY, yMajor), v0 = _mm256_blendv_epi8(firstY, firstX, yMajor);
        const __m256i pu = _mm256_blendv_epi8(x, y, yMajor), pv = _mm256_blendv_epi8(y, x, yMajor);
        const __m256i du = _mm256_abs_epi32(du0), dv = _mm256_sub_epi32(_mm256_xor_si256(dv0, swap), swap);
        // num = 2 (pu - U0) Dv + Du within 2 Du (pv - V0) .. that + 2 Du - 1;
        // a point (Du = 0) within the box is the pixel itself.
        const __m256i num = _mm256_add_epi32(_mm256_slli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(pu, u0), dv), 1), du);
        const __m256i twiceDu = _mm256_slli_epi32(du, 1);
        // For the line from (1, 3) with du = 4, dv = -2 and the pixel (2, 3), num is 2 * 1 * -2 +
        // 4 = 0 and low is 0, so 0 lies within 0 .. 7 and the pixel is covered. For (2, 2) low is
        // -8, the range ends at -1, and it is not.
        const __m256i low = _mm256_mullo_epi32(twiceDu, _mm256_sub_epi32(pv, v0));
        const __m256i covers = _mm256_or_si256(
            _mm256_cmpeq_epi32(du, zero),
            _mm256_andnot_si256(_mm256_cmpgt_epi32(low, num), _mm256_cmpgt_epi32(_mm256_add_epi32(low, twiceDu), num)));
        // Both masks must be set in the same lane; one such line settles the answer, and the rest
        // of the list is not looked at.
        if (!_mm256_testz_si256(near, covers))
            return true;
    }
    return SettleLines(list + k, n - k, positions, turns, head, a, px, py);
}

// Fills the four output arrays for whole groups of eight and returns how many entries it has done;
// those from there up to n are left to the caller. It does not ask whether the processor has AVX2.
__attribute__((target("avx2"))) size_t HeadEntriesAvx2(const int32_t* list, size_t n, const TPoint* positions,
                                                       int64_t left, TPoint a, int shift, int64_t right,
                                                       int64_t bottom, int32_t* du, int32_t* start, int32_t* dv,
                                                       int32_t* xMajor)
{
    // HeadLine's masks, lane by lane.
    const int* xs = &positions[0].X;
    const int* ys = &positions[0].Y;
    // x is counted from left here and for the far ends below, so right is a bound relative to left
    // too; y stays as it is.
    const __m256i ax = _mm256_set1_epi32(int32_t(a.X - left)), ay = _mm256_set1_epi32(a.Y);
    const __m256i offset = _mm256_set1_epi32(int32_t(left));
    const __m256i lastX = _mm256_set1_epi32(int32_t(right)), lastY = _mm256_set1_epi32(int32_t(bottom));
    const __m256i zero = _mm256_setzero_si256(), off = _mm256_set1_epi32(-1);
    const __m128i rows = _mm_cvtsi32_si128(shift);
    size_t k = 0;
    for (; k + Lanes <= n; k += Lanes) {
        const __m256i at = _mm256_slli_epi32(_mm256_loadu_si256((const __m256i*)(list + k)), 1);
        const __m256i bx = _mm256_sub_epi32(_mm256_i32gather_epi32(xs, at, 4), offset);
        const __m256i by = _mm256_i32gather_epi32(ys, at, 4);
        const __m256i dx = _mm256_sub_epi32(bx, ax), dy = _mm256_sub_epi32(by, ay);
        const __m256i major = _mm256_cmpgt_epi32(_mm256_abs_epi32(dy), _mm256_abs_epi32(dx)); // set where y is
        const __m256i du0 = _mm256_blendv_epi8(dx, dy, major), dv0 = _mm256_blendv_epi8(dy, dx, major);
        const __m256i swap = _mm256_or_si256(_mm256_cmpgt_epi32(zero, du0),
                                             _mm256_and_si256(_mm256_cmpeq_epi32(du0, zero), _mm256_cmpgt_epi32(zero, dv0)));
        const __m256i firstX = _mm256_blendv_epi8(ax, bx, swap), firstY = _mm256_blendv_epi8(ay, by, swap);
        // Only the sign bit matters: it is set when any of the four differences is negative. With
        // right = 99, bx = 99 gives 0 and is inside, bx = 100 gives -1 and is outside.
        const __m256i outside = _mm256_or_si256(_mm256_or_si256(bx, _mm256_sub_epi32(lastX, bx)),
                                                _mm256_or_si256(by, _mm256_sub_epi32(lastY, by)));
        const __m256i length = _mm256_abs_epi32(du0);
        // A length of -1 marks a line whose far end is outside; its other three entries are still
        // written but mean nothing. A real length is 0 or more.
        _mm256_storeu_si256((__m256i*)(du + k),
                            _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(length), _mm256_castsi256_ps(off),
                                                                 _mm256_castsi256_ps(outside))));
        // The byte index of the line's first end in rows of 1 << shift bytes: with shift 7, (5, 2)
        // gives 2 * 128 + 5 = 261.
        _mm256_storeu_si256((__m256i*)(start + k), _mm256_add_epi32(_mm256_sll_epi32(firstY, rows), firstX));
        _mm256_storeu_si256((__m256i*)(dv + k), _mm256_sub_epi32(_mm256_xor_si256(dv0, swap), swap));
        _mm256_storeu_si256((__m256i*)(xMajor + k), _mm256_andnot_si256(major, _mm256_set1_epi32(1)));
    }
    return k;
}
#else
// Without the AVX2 build no entry is done and the arrays stay untouched; the count of 0 says so in
// the same way as above.
size_t HeadEntriesAvx2(const int32_t*, size_t, const TPoint*, int64_t, TPoint, int, int64_t, int64_t, int32_t*,
                       int32_t*, int32_t*, int32_t*)
{
    return 0;
}
#endif

THeadWalk ChooseHeadWalk(bool allowAvx2)
{
#ifdef PLATE_AVX2
    // The wide loop is compiled for AVX2 by its own attribute, so the processor must be asked
    // before it is handed out.
    if (allowAvx2 && HasAvx2())
        return HeadWalkAvx2;
#else
    (void)allowAvx2;
#endif
    return HeadWalk;
}

TSettleLines ChooseSettleLines(bool allowAvx2, bool near, int32_t reach)
{
#ifdef PLATE_AVX2
    // The reach is bounded as well because this test multiplies: longer lines could overflow the
    // products in 32-bit lanes.
    if (allowAvx2 && near && reach <= SettleLinesWideReach && HasAvx2())
        return SettleLinesAvx2;
#else
    (void)allowAvx2;
    (void)near;
    (void)reach;
#endif
    return SettleLines;
}

TUnsettledLines ChooseUnsettled(bool allowAvx2, bool near)
{
#ifdef PLATE_AVX2
    // No bound on the reach here: the loop only subtracts and compares, so near positions are
    // enough for 32 bits.
    if (allowAvx2 && near && HasAvx2())
        return UnsettledAvx2;
#else
    (void)allowAvx2;
    (void)near;
#endif
    return Unsettled;
}
