// Phase 5 of the edge painter: a line walked a tile's side at a time by the
// canvas's rule, runs in full tiles skipped, the others marked. No Qt.
#include "edgeframe.h"

#include "../platform/linerule.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// One run of at most a tile's side of a line's pixels along its major axis u,
// within one tile along u, from u to uEnd. Its pixels lie in the two tiles
// from v = vBase on (vBase a multiple of the side); they are collected as
// bits of these two, low and high, skipping those beyond 0 .. vHi. XMajor
// says whether u is x. Two ways to find each pixel's v follow.
struct TRunBits {
    uint64_t Low = 0, High = 0;
    template <bool XMajor>
    inline void Add(int64_t u, int64_t v, int64_t vBase, int64_t vHi)
    {
        const uint64_t inside = uint64_t(uint64_t(v) <= uint64_t(vHi)); // v < 0 wraps round to above vHi
        const uint64_t offset = uint64_t(v - vBase);                    // 0 .. 15 where inside
        const uint64_t bit =
            XMajor ? (offset & TileMask) << TileShift | (uint64_t(u) & TileMask)
                   : (uint64_t(u) & TileMask) << TileShift | (offset & TileMask);
        Low |= (inside & uint64_t(offset < TileSide)) << bit;
        High |= (inside & uint64_t(offset >= TileSide)) << bit;
    }
};

// Each pixel's v on its own, by the multiply of linerule.h: P_k of the
// run's pixels and of the next run's first stay below (TileSide + 1) den.
constexpr int64_t RunSpans = TileSide + 1;
constexpr int64_t DividedMaxDen = LargestDivideDen(RunSpans);
static_assert(DividedMaxDen == 21845, "9 den^2 <= 2^32");

template <bool XMajor, bool Rising>
inline void MarkRunDivided(TRunBits& bits, int64_t u, int64_t uEnd, int64_t v, uint64_t p, uint64_t step, uint64_t m,
                           int64_t vBase, int64_t vHi)
{
    for (; u <= uEnd; ++u, p += step) {
        const int64_t rows = DividedQuotient(p, m);
        bits.Add<XMajor>(u, Rising ? v + rows : v - rows, vBase, vHi);
    }
}

// The same for a run whose pixels all lie on the canvas, the common case, with
// fewer steps a pixel: a byte per row of the two tiles, rows 0 .. 7 of the
// low tile first, set bit by bit and read as the two tiles' words at the end.
// Along x the pixels of a run fill columns one after the other, each in the
// row its v gives; along y they fill rows one after the other.
template <bool XMajor, bool Rising>
inline void MarkInsideRun(TRunBits& bits, int64_t u, int64_t uEnd, int64_t v, uint64_t p, uint64_t step, uint64_t m,
                          int64_t vBase)
{
    uint8_t rows[2 * TileSide] = {};
    const int64_t first = v - vBase; // 0 .. 15 for every pixel of the run
    if (XMajor) {
        uint32_t column = 1u << (u & TileMask);
        for (; u <= uEnd; ++u, p += step, column <<= 1) {
            const int64_t k = DividedQuotient(p, m);
            rows[Rising ? first + k : first - k] |= uint8_t(column);
        }
    } else {
        for (; u <= uEnd; ++u, p += step) {
            const int64_t k = DividedQuotient(p, m);
            const uint64_t offset = uint64_t(Rising ? first + k : first - k);
            rows[(offset & TileSide) | (uint64_t(u) & TileMask)] |= uint8_t(1u << (offset & TileMask));
        }
    }
    uint64_t low, high;
    std::memcpy(&low, rows, sizeof low);
    std::memcpy(&high, rows + TileSide, sizeof high);
    bits.Low |= low;
    bits.High |= high;
}

// The same pixels for lines of any length, v carried from pixel to pixel:
// up or down by one when the remainder runs over.
template <bool XMajor>
inline void MarkRunCarried(TRunBits& bits, int64_t u, int64_t uEnd, int64_t v, int64_t rem, int64_t twiceDv,
                           int64_t den, int64_t vBase, int64_t vHi)
{
    for (; u <= uEnd; ++u) {
        bits.Add<XMajor>(u, v, vBase, vHi);
        v += CarryStep(rem, twiceDv, den);
    }
}

// The tile a pixel at (u, v) lies in.
template <bool XMajor>
inline size_t TileAt(int64_t u, int64_t v, int64_t tilesW)
{
    return size_t(XMajor ? (v >> TileShift) * tilesW + (u >> TileShift) : (u >> TileShift) * tilesW + (v >> TileShift));
}

} // namespace

template <bool XMajor, class TFill>
inline void TEdgeFrame::MarkRun(TEdgeCore& core, int64_t u, int64_t vMin, int64_t vMax, const TFill& fill)
{
    // A run of pixels at u with v from vMin to vMax, off the canvas when
    // vMin > vMax, crosses at most two tiles (one and the same when it stays
    // in one; then its High bits are empty). When both are full it adds nothing.
    if (vMin > vMax)
        return;
    const size_t lowAt = TileAt<XMajor>(u, vMin, core.TilesW), highAt = TileAt<XMajor>(u, vMax, core.TilesW);
    if ((core.Marks[lowAt] & core.Marks[highAt]) == AllMarked)
        return;
    TRunBits bits;
    fill(bits, vMin & ~int64_t(TileMask));
    Add(core, lowAt, bits.Low);
    Add(core, highAt, bits.High);
}

template <bool XMajor, bool Rising>
void TEdgeFrame::WalkDivided(TEdgeCore& core, int64_t u, int64_t uTo, int64_t v, uint64_t p, uint64_t step, int64_t den,
                               int64_t vHi)
{
    // Run by run, each within one tile along u, with v and P_0 of the next
    // run from the same multiply as the pixels: no division, no branch.
    const uint64_t m = DivideMultiplier(den);
    while (u <= uTo) {
        const int64_t uEnd = std::min(uTo, u | TileMask);
        const uint64_t pNext = p + uint64_t(uEnd - u + 1) * step;
        const int64_t rows = DividedQuotient(pNext, m);
        const int64_t vNext = Rising ? v + rows : v - rows;
        // The run's v lie between its first one and the next run's first.
        const int64_t lo = Rising ? v : vNext, hi = Rising ? vNext : v;
        const int64_t vMin = std::max<int64_t>(lo, 0), vMax = std::min(hi, vHi);
        MarkRun<XMajor>(core, u, vMin, vMax, [&](TRunBits& bits, int64_t vBase) {
            if (lo >= 0 && hi <= vHi)
                MarkInsideRun<XMajor, Rising>(bits, u, uEnd, v, p, step, m, vBase);
            else
                MarkRunDivided<XMajor, Rising>(bits, u, uEnd, v, p, step, m, vBase, vHi);
        });
        v = vNext;
        p = pNext - uint64_t(rows) * uint64_t(den);
        u = uEnd + 1;
    }
}

template <bool XMajor>
void TEdgeFrame::WalkCarried(TEdgeCore& core, int64_t u, int64_t uTo, int64_t v, int64_t rem, int64_t twiceDv,
                               int64_t den, int64_t vHi)
{
    // Lines too long for the multiply: v and its remainder carried pixel by
    // pixel, and from run to run by one division for a whole run's step.
    int64_t runV, runRem;
    FloorDivide<int64_t>(TileSide * twiceDv, den, runV, runRem);
    while (u <= uTo) {
        const int64_t uEnd = std::min(uTo, u | TileMask);
        int64_t vNext = v, remNext = rem;
        if (uEnd - u + 1 == TileSide) {
            vNext += runV;
            remNext += runRem;
            if (remNext >= den) {
                remNext -= den;
                ++vNext;
            }
        } else {
            for (int64_t k = u; k <= uEnd; ++k)
                vNext += CarryStep(remNext, twiceDv, den);
        }
        const int64_t vMin = std::max<int64_t>(std::min(v, vNext), 0), vMax = std::min(std::max(v, vNext), vHi);
        MarkRun<XMajor>(core, u, vMin, vMax, [&](TRunBits& bits, int64_t vBase) {
            MarkRunCarried<XMajor>(bits, u, uEnd, v, rem, twiceDv, den, vBase, vHi);
        });
        v = vNext;
        rem = remNext;
        u = uEnd + 1;
    }
}

void TEdgeFrame::MarkLine(TEdgeCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t covered)
{
    // The canvas's rule for a one-pixel line (linerule.h), on the core's columns.
    const TLineAxes a = LineAxes(core.Width, height_, x0, y0, x1, y1);
    const int64_t uHi = a.USize - 1, vHi = a.VSize - 1;
    // k steps from either end, v lies at most k from that end's v: the
    // pixels within covered steps of the first end lie in its covered box.
    int64_t uFrom = std::max<int64_t>(a.U0, 0), uTo = std::min(a.U1, uHi);
    if (a.Swapped)
        uTo = std::min(uTo, a.U1 - covered - 1);
    else
        uFrom = std::max(uFrom, a.U0 + covered + 1);
    if (uFrom > uTo)
        return;
    const int64_t den = std::max<int64_t>(2 * a.Du, 1); // a line of one point has Du = Dv = 0
    int64_t v, rem;
    LineStart(a, uFrom, v, rem);
    if (den > DividedMaxDen) {
        if (a.XMajor)
            WalkCarried<true>(core, uFrom, uTo, v, rem, 2 * a.Dv, den, vHi);
        else
            WalkCarried<false>(core, uFrom, uTo, v, rem, 2 * a.Dv, den, vHi);
        return;
    }
    const uint64_t step = uint64_t(2 * std::llabs(a.Dv));
    const uint64_t p = DividedStart(rem, den, a.Dv >= 0);
    if (a.Dv >= 0) {
        if (a.XMajor)
            WalkDivided<true, true>(core, uFrom, uTo, v, p, step, den, vHi);
        else
            WalkDivided<false, true>(core, uFrom, uTo, v, p, step, den, vHi);
    } else {
        if (a.XMajor)
            WalkDivided<true, false>(core, uFrom, uTo, v, p, step, den, vHi);
        else
            WalkDivided<false, false>(core, uFrom, uTo, v, p, step, den, vHi);
    }
}
