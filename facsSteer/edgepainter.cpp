#include "edgepainter.h"

#include "../agenten/baseshape.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int TileShift = 3;
constexpr int TileSide = 1 << TileShift;
// The summed table of full tiles is made afresh once this many more tiles
// are full; until then it knows fewer full tiles than there are, which only
// skips less.
constexpr int32_t SummaryRefresh = 32;
constexpr uint64_t AllMarked = ~uint64_t(0);

inline uint32_t Opaque(TColor c)
{
    return 0xFF000000u | (c & 0xFFFFFFu);
}

// floor(num / den) and the remainder that goes with it, for den > 0.
inline void FloorDivide(int64_t num, int64_t den, int64_t& quotient, int64_t& remainder)
{
    quotient = num / den;
    remainder = num % den;
    if (remainder < 0) {
        remainder += den;
        --quotient;
    }
}

} // namespace

bool TEdgePainter::Worthwhile(int64_t lines, int32_t reach, int width, int height)
{
    // A pair within reach of each other covers about 0.6 times the attach
    // distance (reach + 1) along its longer axis, and lines lists each pair twice.
    const double pixels = double(lines) * 0.3 * (double(reach) + 1.0);
    return pixels >= MinOverdraw * double(width) * double(height);
}

void TEdgePainter::Paint(TCanvas& canvas, const TNodeList& nodes, const std::vector<TPoint>& positions,
                         int32_t reach, TColor color, TTwoCores& cores)
{
    // No line leaves the box of its ends, so pixels outside the box of all
    // positions never get a mark; they count as marked from the start, or the
    // tiles at the rim of the crowd would never be full.
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const TPoint& p : positions) {
        minX = std::min<int64_t>(minX, p.X);
        maxX = std::max<int64_t>(maxX, p.X);
        minY = std::min<int64_t>(minY, p.Y);
        maxY = std::max<int64_t>(maxY, p.Y);
    }
    const int width = canvas.Width(), height = canvas.Height();
    const int split = (height / 2) & ~(TileSide - 1); // the bands meet on a tile row
    cores.Run([&](int part) {
        TBand& band = bands_[part];
        const int top = part == 0 ? 0 : split, rows = part == 0 ? split : height - split;
        Prepare(band, top, rows, width, minX, minY, maxX, maxY);
        if (rows > 0) {
            PaintBand(band, nodes, positions, reach);
            PaintMarks(band, canvas, color);
        }
    });
}

void TEdgePainter::Prepare(TBand& band, int top, int rows, int width, int64_t minX, int64_t minY, int64_t maxX,
                           int64_t maxY)
{
    band.Top = top;
    band.Rows = rows;
    band.Width = width;
    band.TilesW = (width + TileSide - 1) / TileSide;
    band.TilesH = (rows + TileSide - 1) / TileSide;
    band.OpenX0 = std::max<int64_t>(minX, 0);
    band.OpenX1 = std::min<int64_t>(maxX, width - 1);
    band.OpenY0 = std::max<int64_t>(minY, top) - top;
    band.OpenY1 = std::min<int64_t>(maxY, int64_t(top) + rows - 1) - top;
    if (band.OpenY0 > band.OpenY1)
        band.OpenX1 = band.OpenX0 - 1;

    // Pixels that no line reaches count as marked from the start, or the
    // tiles at the rim of the crowd would never be full: per tile, the open
    // ones are those of its open columns in its open rows.
    const auto openBits = [](int64_t first, int64_t from, int64_t to) {
        uint32_t bits = 0;
        for (int k = 0; k < TileSide; ++k)
            bits |= uint32_t(first + k >= from && first + k <= to) << k;
        return bits;
    };
    band.Marks.resize(size_t(band.TilesW) * size_t(band.TilesH));
    for (int ty = 0; ty < band.TilesH; ++ty) {
        const uint32_t rowsOpen = openBits(int64_t(ty) * TileSide, band.OpenY0, band.OpenY1);
        for (int tx = 0; tx < band.TilesW; ++tx) {
            const uint64_t columnsOpen = openBits(int64_t(tx) * TileSide, band.OpenX0, band.OpenX1);
            uint64_t open = 0;
            for (int r = 0; r < TileSide; ++r)
                if (rowsOpen >> r & 1)
                    open |= columnsOpen << (r * TileSide);
            band.Marks[size_t(ty) * size_t(band.TilesW) + size_t(tx)] = ~open;
        }
    }
    Summarise(band);
}

void TEdgePainter::Summarise(TBand& band)
{
    const size_t stride = size_t(band.TilesW) + 1;
    band.Summed.assign(stride * (size_t(band.TilesH) + 1), 0);
    int32_t* s = band.Summed.data();
    for (int ty = 0; ty < band.TilesH; ++ty) {
        int32_t row = 0;
        const uint64_t* marks = band.Marks.data() + size_t(ty) * size_t(band.TilesW);
        for (int tx = 0; tx < band.TilesW; ++tx) {
            row += int32_t(marks[tx] == AllMarked);
            s[(size_t(ty) + 1) * stride + size_t(tx) + 1] = s[size_t(ty) * stride + size_t(tx) + 1] + row;
        }
    }
    band.NewlyFull = 0;
}

bool TEdgePainter::BoxFull(const TBand& band, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    // Pixels off the band are none of its business: as good as marked.
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, band.Width - 1);
    y0 = std::max<int64_t>(y0, band.Top);
    y1 = std::min<int64_t>(y1, int64_t(band.Top) + band.Rows - 1);
    if (x0 > x1 || y0 > y1)
        return true;
    const int64_t tx0 = x0 >> TileShift, tx1 = x1 >> TileShift;
    const int64_t ty0 = (y0 - band.Top) >> TileShift, ty1 = (y1 - band.Top) >> TileShift;
    const int64_t stride = int64_t(band.TilesW) + 1;
    const int32_t* s = band.Summed.data();
    const int64_t full = s[(ty1 + 1) * stride + tx1 + 1] - s[ty0 * stride + tx1 + 1] - s[(ty1 + 1) * stride + tx0] +
                         s[ty0 * stride + tx0];
    return full == (tx1 - tx0 + 1) * (ty1 - ty0 + 1);
}

int64_t TEdgePainter::LargestFullBox(const TBand& band, int64_t x, int64_t y, int64_t reach)
{
    // The boxes round a point only lose fullness as they grow: the largest
    // full one by halving, knowing the one of side reach is not full.
    if (!BoxFull(band, x, y, x, y))
        return -1;
    int64_t full = 0, open = reach;
    while (open - full > 1) {
        const int64_t mid = full + (open - full) / 2;
        if (BoxFull(band, x - mid, y - mid, x + mid, y + mid))
            full = mid;
        else
            open = mid;
    }
    return full;
}

void TEdgePainter::PaintBand(TBand& band, const TNodeList& nodes, const std::vector<TPoint>& positions,
                             int32_t reach)
{
    const int64_t top = band.Top, bottom = int64_t(band.Top) + band.Rows - 1, right = band.Width - 1;
    for (int32_t i = 0; i < nodes.Count(); ++i) {
        const std::vector<int32_t>& list = nodes[i]->Neighbors;
        if (list.empty() || list.back() <= i)
            continue; // the lines of this node's pairs are drawn from their lower ends
        const int64_t ax = positions[size_t(i)].X, ay = positions[size_t(i)].Y;
        // Every line of the node lies in the box of side reach round it: off
        // the band, or covered already, it adds nothing.
        if (ay + reach < top || ay - reach > bottom || ax + reach < 0 || ax - reach > right)
            continue;
        if (BoxFull(band, ax - reach, ay - reach, ax + reach, ay + reach))
            continue;
        // Lines that end in the largest covered box round the node add nothing
        // either; that settles most of them with four comparisons.
        const int64_t covered = LargestFullBox(band, ax, ay, reach);
        // First the lines that are left, without a branch: which way each test
        // goes is as good as random. Then the box test for those.
        const auto higher = std::upper_bound(list.begin(), list.end(), i);
        band.Left.resize(std::max(band.Left.size(), list.size()));
        int32_t* left = band.Left.data();
        size_t count = 0;
        for (auto it = higher; it != list.end(); ++it) {
            const TPoint b = positions[size_t(*it)];
            const int64_t bx = b.X, by = b.Y;
            const bool beyond = (std::llabs(bx - ax) > covered) | (std::llabs(by - ay) > covered);
            const bool onBand = (std::max(ay, by) >= top) & (std::min(ay, by) <= bottom);
            left[count] = *it;
            count += size_t(beyond & onBand);
        }
        for (size_t k = 0; k < count; ++k) {
            const TPoint b = positions[size_t(left[k])];
            const int64_t bx = b.X, by = b.Y;
            if (BoxFull(band, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)))
                continue;
            MarkLine(band, ax, ay, bx, by, covered);
        }
        if (band.NewlyFull >= SummaryRefresh)
            Summarise(band);
    }
}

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
        const uint64_t offset = uint64_t(v - vBase);                      // 0 .. 15 where inside
        const uint64_t bit = XMajor ? (offset & 7) << TileShift | (uint64_t(u) & 7)
                                    : (uint64_t(u) & 7) << TileShift | (offset & 7);
        Low |= (inside & uint64_t(offset < TileSide)) << bit;
        High |= (inside & uint64_t(offset >= TileSide)) << bit;
    }
};

// Each pixel's v on its own, so that the pixels do not wait on one another:
// pixel k lies floor(P_k / den) from the run's first v, upwards for a rising
// line and downwards for a falling one, P_k = P_0 + k |2 dv| with P_0 = rem
// rising and den - 1 - rem falling. The quotient is a multiply by
// m = ceil(2^32 / den) and a shift, exact while P_k (m den - 2^32) < 2^32;
// up to the first pixel of the next run P_k < 9 den, and m den - 2^32 < den,
// so den <= DividedMaxDen.
constexpr int64_t DividedMaxDen = 21845; // 9 * 21845^2 < 2^32, for the step to the next run too

template <bool XMajor, bool Rising>
inline void MarkRunDivided(TRunBits& bits, int64_t u, int64_t uEnd, int64_t v, uint64_t p, uint64_t step,
                           uint64_t m, int64_t vBase, int64_t vHi)
{
    for (; u <= uEnd; ++u, p += step) {
        const int64_t rows = int64_t(p * m >> 32);
        bits.Add<XMajor>(u, Rising ? v + rows : v - rows, vBase, vHi);
    }
}

// The same for a run whose pixels all lie on the band, the common case, with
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
        uint32_t column = 1u << (u & (TileSide - 1));
        for (; u <= uEnd; ++u, p += step, column <<= 1) {
            const int64_t k = int64_t(p * m >> 32);
            rows[Rising ? first + k : first - k] |= uint8_t(column);
        }
    } else {
        for (; u <= uEnd; ++u, p += step) {
            const int64_t k = int64_t(p * m >> 32);
            const uint64_t offset = uint64_t(Rising ? first + k : first - k);
            rows[(offset & TileSide) | (uint64_t(u) & (TileSide - 1))] |= uint8_t(1u << (offset & (TileSide - 1)));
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
        rem += twiceDv;
        const int64_t up = int64_t(rem >= den), down = int64_t(rem < 0);
        rem += (den & -down) - (den & -up);
        v += up - down;
    }
}

// Where a line's walk begins: v at u = from and the remainder of its
// fraction, v(u) = v0 + floor((2 (u - u0) dv + du) / (2 du)). Lines of the
// plate's lists are short and need no more than 64 bits; far ends up to the
// ends of the 32-bit range can need more.
inline void StartOfWalk(int64_t u0, int64_t v0, int64_t du, int64_t dv, int64_t from, int64_t den, int64_t& v,
                        int64_t& rem)
{
    constexpr int64_t Short = int64_t(1) << 30;
    if (du < Short) {
        FloorDivide(2 * (from - u0) * dv + du, den, v, rem);
    } else {
        const __int128 num = (__int128)2 * (from - u0) * dv + du;
        __int128 q = num / den, r = num % den;
        if (r < 0) {
            r += den;
            --q;
        }
        v = int64_t(q);
        rem = int64_t(r);
    }
    v += v0;
}

} // namespace

namespace {

// Ors a run's bits into its two tiles (one and the same when the run stays in
// one; then High is empty) and counts the tiles that became full.
inline void OrInto(uint64_t& low, uint64_t& high, const TRunBits& bits, int32_t& newlyFull)
{
    const uint64_t lowWas = low;
    low |= bits.Low;
    newlyFull += int32_t(lowWas != AllMarked && low == AllMarked);
    const uint64_t highWas = high;
    high |= bits.High;
    newlyFull += int32_t(highWas != AllMarked && high == AllMarked);
}

// The tiles a run of pixels at u, with v from vMin to vMax, lies in.
template <bool XMajor>
inline size_t TileAt(int64_t u, int64_t v, int64_t tilesW)
{
    return size_t(XMajor ? (v >> TileShift) * tilesW + (u >> TileShift) : (u >> TileShift) * tilesW + (v >> TileShift));
}

} // namespace

template <bool XMajor, bool Rising>
void TEdgePainter::WalkDivided(TBand& band, int64_t u, int64_t uTo, int64_t v, uint64_t p, uint64_t step, int64_t den,
                               int64_t vHi)
{
    // Run by run, each within one tile along u, with v and P_0 of the next
    // run from the same multiply as the pixels: no division, no branch.
    const uint64_t m = uint64_t(~uint32_t(0) / uint32_t(den)) + 1;
    uint64_t* marks = band.Marks.data();
    const int64_t tilesW = band.TilesW;
    while (u <= uTo) {
        const int64_t uEnd = std::min(uTo, u | (TileSide - 1));
        const uint64_t pNext = p + uint64_t(uEnd - u + 1) * step;
        const int64_t rows = int64_t(pNext * m >> 32);
        const int64_t vNext = Rising ? v + rows : v - rows;
        // The run's v lie between its first one and the next run's first; a
        // run of at most a side's pixels crosses at most two tiles.
        const int64_t lo = Rising ? v : vNext, hi = Rising ? vNext : v;
        const int64_t vMin = std::max<int64_t>(lo, 0), vMax = std::min(hi, vHi);
        if (vMin <= vMax) {
            uint64_t& low = marks[TileAt<XMajor>(u, vMin, tilesW)];
            uint64_t& high = marks[TileAt<XMajor>(u, vMax, tilesW)];
            if ((low & high) != AllMarked) {
                TRunBits bits;
                const int64_t vBase = vMin & ~int64_t(TileSide - 1);
                if (lo >= 0 && hi <= vHi)
                    MarkInsideRun<XMajor, Rising>(bits, u, uEnd, v, p, step, m, vBase);
                else
                    MarkRunDivided<XMajor, Rising>(bits, u, uEnd, v, p, step, m, vBase, vHi);
                OrInto(low, high, bits, band.NewlyFull);
            }
        }
        v = vNext;
        p = pNext - uint64_t(rows) * uint64_t(den);
        u = uEnd + 1;
    }
}

template <bool XMajor>
void TEdgePainter::WalkCarried(TBand& band, int64_t u, int64_t uTo, int64_t v, int64_t rem, int64_t twiceDv,
                               int64_t den, int64_t vHi)
{
    // Lines too long for the multiply: v and its remainder carried pixel by
    // pixel, and from run to run by one division for a whole run's step.
    uint64_t* marks = band.Marks.data();
    const int64_t tilesW = band.TilesW;
    int64_t runV, runRem;
    FloorDivide(TileSide * twiceDv, den, runV, runRem);
    while (u <= uTo) {
        const int64_t uEnd = std::min(uTo, u | (TileSide - 1));
        int64_t vNext = v, remNext = rem;
        if (uEnd - u + 1 == TileSide) {
            vNext += runV;
            remNext += runRem;
            if (remNext >= den) {
                remNext -= den;
                ++vNext;
            }
        } else {
            for (int64_t k = u; k <= uEnd; ++k) {
                remNext += twiceDv;
                const int64_t up = int64_t(remNext >= den), down = int64_t(remNext < 0);
                remNext += (den & -down) - (den & -up);
                vNext += up - down;
            }
        }
        const int64_t vMin = std::max<int64_t>(std::min(v, vNext), 0), vMax = std::min(std::max(v, vNext), vHi);
        if (vMin <= vMax) {
            uint64_t& low = marks[TileAt<XMajor>(u, vMin, tilesW)];
            uint64_t& high = marks[TileAt<XMajor>(u, vMax, tilesW)];
            if ((low & high) != AllMarked) {
                TRunBits bits;
                MarkRunCarried<XMajor>(bits, u, uEnd, v, rem, twiceDv, den, vMin & ~int64_t(TileSide - 1), vHi);
                OrInto(low, high, bits, band.NewlyFull);
            }
        }
        v = vNext;
        rem = remNext;
        u = uEnd + 1;
    }
}

void TEdgePainter::MarkLine(TBand& band, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t covered)
{
    // Rows from here on count from the band's first.
    y0 -= band.Top;
    y1 -= band.Top;
    // TCanvas's rule for a one-pixel line: along the longer axis u (x on a
    // tie), the ends ordered by u and then v, v(u) = v0 + floor((2 (u - u0) dv
    // + du) / (2 du)).
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    int64_t u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0;
    int64_t u1 = xMajor ? x1 : y1, v1 = xMajor ? y1 : x1;
    const bool swapped = u0 > u1 || (u0 == u1 && v0 > v1);
    if (swapped) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    const int64_t du = u1 - u0, dv = v1 - v0;
    const int64_t bottom = int64_t(band.Rows) - 1, right = int64_t(band.Width) - 1;
    const int64_t uHi = xMajor ? right : bottom, vHi = xMajor ? bottom : right;
    // k steps from either end, v lies at most k from that end's v: the
    // pixels within covered steps of the first end lie in its covered box.
    int64_t uFrom = std::max<int64_t>(u0, 0), uTo = std::min(u1, uHi);
    if (swapped)
        uTo = std::min(uTo, u1 - covered - 1);
    else
        uFrom = std::max(uFrom, u0 + covered + 1);
    if (uFrom > uTo)
        return;
    const int64_t den = std::max<int64_t>(2 * du, 1); // a line of one point has du = dv = 0
    int64_t v, rem;
    StartOfWalk(u0, v0, du, dv, uFrom, den, v, rem);
    if (den > DividedMaxDen) {
        if (xMajor)
            WalkCarried<true>(band, uFrom, uTo, v, rem, 2 * dv, den, vHi);
        else
            WalkCarried<false>(band, uFrom, uTo, v, rem, 2 * dv, den, vHi);
        return;
    }
    const uint64_t step = uint64_t(2 * std::llabs(dv));
    if (dv >= 0) {
        if (xMajor)
            WalkDivided<true, true>(band, uFrom, uTo, v, uint64_t(rem), step, den, vHi);
        else
            WalkDivided<false, true>(band, uFrom, uTo, v, uint64_t(rem), step, den, vHi);
    } else {
        if (xMajor)
            WalkDivided<true, false>(band, uFrom, uTo, v, uint64_t(den - 1 - rem), step, den, vHi);
        else
            WalkDivided<false, false>(band, uFrom, uTo, v, uint64_t(den - 1 - rem), step, den, vHi);
    }
}

void TEdgePainter::PaintMarks(TBand& band, TCanvas& canvas, TColor color)
{
    // Most pixels of a dense plate are marked: a select per pixel, no branch.
    // Only the pixels a line can reach; the others are marked from the start.
    const uint32_t pixel = Opaque(color);
    for (int64_t y = band.OpenY0; y <= band.OpenY1 && band.OpenX0 <= band.OpenX1; ++y) {
        const uint64_t* marks = band.Marks.data() + size_t(y >> TileShift) * size_t(band.TilesW);
        const int shift = int(y & (TileSide - 1)) * TileSide;
        uint32_t* row = canvas.ScanLine(int(band.Top + y));
        for (int64_t x = band.OpenX0; x <= band.OpenX1; ++x) {
            const uint32_t keep = uint32_t(marks[x >> TileShift] >> (shift + (x & (TileSide - 1))) & 1) - 1u;
            row[x] = (row[x] & keep) | (pixel & ~keep); // keep is all ones where unmarked
        }
    }
}
