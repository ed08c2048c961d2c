#include "edgepainter.h"

#include "../agenten/baseshape.h"
#include "../platform/bounds.h"
#include "../platform/wide.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int TileShift = 3;
constexpr int TileSide = 1 << TileShift;
// A core makes its summed table of full tiles afresh once this many more
// tiles are full, or once a sixteenth of those it knew open are; until then it
// knows fewer full tiles than there are, which only skips less. Late in a
// frame, when few tiles are left open, each one matters: one open tile
// within a node's reach makes all its lines go through the box test.
constexpr int32_t SummaryRefresh = 48;
constexpr int32_t SummaryShare = 16;
constexpr uint64_t AllMarked = ~uint64_t(0);
// Nodes with fewer lines to draw than this test them against the covered
// square alone; growing it in each quadrant costs more than it saves.
constexpr int64_t QuadrantMinLines = 64;

// A pair within reach of each other covers about 0.6 times the attach
// distance (reach + 1) along its longer axis.
inline double PairPixels(int32_t reach)
{
    return 0.6 * (double(reach) + 1.0);
}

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

// The lines of node a that its quadrant boxes do not settle: those whose far
// end b lies beyond sideX[q] or sideY[q] of a along x or y, q the quadrant of
// b round a (bit 0 set left of a, bit 1 above it). Written to left in the
// order of list; returns how many.
size_t Unsettled(const int32_t* list, size_t n, const TPoint* positions, TPoint a, const int64_t sideX[4],
                 const int64_t sideY[4], int32_t* left)
{
    size_t count = 0;
    for (size_t k = 0; k < n; ++k) {
        const TPoint b = positions[size_t(list[k])];
        const int64_t dx = int64_t(b.X) - a.X, dy = int64_t(b.Y) - a.Y;
        const int q = int(dx < 0) | int(dy < 0) << 1;
        left[count] = list[k];
        count += size_t((std::llabs(dx) > sideX[q]) | (std::llabs(dy) > sideY[q]));
    }
    return count;
}

#ifdef PLATE_AVX2
// The same eight lines at a time, when every position lies within +-2^30:
// then the offsets fit 32 bits. Writes up to seven entries past those left.
__attribute__((target("avx2"))) size_t UnsettledAvx2(const int32_t* list, size_t n, const TPoint* positions, TPoint a,
                                                     const int64_t sideX[4], const int64_t sideY[4], int32_t* left)
{
    int32_t sides[2][8];
    for (int q = 0; q < 8; ++q) {
        sides[0][q] = int32_t(sideX[q & 3]);
        sides[1][q] = int32_t(sideY[q & 3]);
    }
    const __m256i limitX = _mm256_loadu_si256((const __m256i*)sides[0]);
    const __m256i limitY = _mm256_loadu_si256((const __m256i*)sides[1]);
    const __m256i ax = _mm256_set1_epi32(a.X), ay = _mm256_set1_epi32(a.Y);
    const int* xs = &positions[0].X;
    const int* ys = &positions[0].Y;
    static_assert(sizeof(TPoint) == 2 * sizeof(int32_t), "positions are pairs of 32-bit coordinates");
    size_t count = 0, k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i index = _mm256_loadu_si256((const __m256i*)(list + k));
        const __m256i at = _mm256_slli_epi32(index, 1);
        const __m256i dx = _mm256_sub_epi32(_mm256_i32gather_epi32(xs, at, 4), ax);
        const __m256i dy = _mm256_sub_epi32(_mm256_i32gather_epi32(ys, at, 4), ay);
        const __m256i q = _mm256_or_si256(_mm256_srli_epi32(dx, 31), _mm256_slli_epi32(_mm256_srli_epi32(dy, 31), 1));
        const __m256i beyond =
            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_abs_epi32(dx), _mm256_permutevar8x32_epi32(limitX, q)),
                            _mm256_cmpgt_epi32(_mm256_abs_epi32(dy), _mm256_permutevar8x32_epi32(limitY, q)));
        const unsigned mask = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(beyond)));
        const __m256i lanes = _mm256_load_si256((const __m256i*)CompressTable.Lanes[mask]);
        _mm256_storeu_si256((__m256i*)(left + count), _mm256_permutevar8x32_epi32(index, lanes));
        count += size_t(__builtin_popcount(mask));
    }
    return count + Unsettled(list + k, n - k, positions, a, sideX, sideY, left + count);
}
#endif

} // namespace

bool TEdgePainter::Worthwhile(int64_t lines, int32_t reach, int width, int height)
{
    // lines lists each pair twice.
    const double pixels = double(lines) / 2 * PairPixels(reach);
    return pixels >= MinOverdraw * double(width) * double(height);
}

void TEdgePainter::Paint(TCanvas& canvas, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
                         TColor color, TTwoCores& cores, const std::function<void()>& underneath)
{
    Prepare(canvas.Width(), canvas.Height(), positions);
    const int32_t head = HeadNodes(nodes, positions, reach);
    // Each core draws the lines of the nodes within reach of its columns into
    // its columns, and then paints them, once the canvas is free: 0 while
    // underneath runs, 1 once it has ended, 2 when it failed (then nothing is
    // painted, and Run passes its exception on).
    std::atomic<int> canvasFree{underneath ? 0 : 1};
    double took[2] = {0, 0};
    cores.Run([&](int part) {
        const auto start = std::chrono::steady_clock::now();
        if (part == 0 && underneath) {
            struct TRelease {
                std::atomic<int>& State;
                int Ended = 2;
                ~TRelease() { State.store(Ended); }
            } release{canvasFree};
            underneath();
            release.Ended = 1;
        }
        TCore& core = cores_[part];
        MarkHead(core, nodes, positions, reach, head);
        Summarise(core);
        PaintNodes(core, nodes, positions, reach, head);
        while (canvasFree.load() == 0)
            std::this_thread::yield();
        if (canvasFree.load() == 1)
            PaintMarks(canvas, color, core);
        took[part] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    // The nodes do not cost the same everywhere (fewer lines near the rim,
    // tiles there that never fill), and underneath takes the first core's
    // time: the next split moves toward the share of the nodes that would
    // have let both cores end together this time.
    const double share = leftShare_, perLeft = took[0] / share, perRight = took[1] / (1 - share);
    if (perLeft > 0 && perRight > 0)
        leftShare_ = std::clamp(0.5 * share + 0.5 * perRight / (perLeft + perRight), 0.25, 0.75);
}

void TEdgePainter::Prepare(int width, int height, const std::vector<TPoint>& positions)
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
    height_ = height;
    tilesH_ = (height_ + TileSide - 1) / TileSide;
    openY0_ = std::max<int64_t>(minY, 0);
    openY1_ = std::min<int64_t>(maxY, height_ - 1);
    near_ = WithinNearBound(minX, minY) && WithinNearBound(maxX, maxY);
    wide_ = false;
#ifdef PLATE_AVX2
    wide_ = AllowAvx2 && HasAvx2() && near_;
#endif

    // The columns are split at a tile edge, so that no tile is shared, near
    // the node that leaves leftShare_ of the nodes on its left.
    int64_t split = ForcedSplit;
    if (split < 0) {
        columns_.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
            columns_[i] = positions[i].X;
        const size_t at = std::min(size_t(double(columns_.size()) * leftShare_), columns_.size());
        split = 0;
        if (at < columns_.size()) {
            std::nth_element(columns_.begin(), columns_.begin() + at, columns_.end());
            split = std::clamp<int64_t>(columns_[at], 0, width);
        }
        split = (split + TileSide / 2) & ~int64_t(TileSide - 1);
    }
    split = std::min<int64_t>(split, width);

    openArea_ = 0;
    for (int part = 0; part < 2; ++part) {
        TCore& core = cores_[part];
        core.Left = part == 0 ? 0 : split;
        core.Width = part == 0 ? split : width - split;
        core.TilesW = (core.Width + TileSide - 1) / TileSide;
        core.OpenX0 = std::max<int64_t>(minX - core.Left, 0);
        core.OpenX1 = std::min<int64_t>(maxX - core.Left, core.Width - 1);
        if (openY0_ > openY1_ || core.OpenX0 > core.OpenX1) {
            core.OpenX0 = 0;
            core.OpenX1 = -1;
        }
        openArea_ += double(core.OpenX1 - core.OpenX0 + 1) * double(std::max<int64_t>(openY1_ - openY0_ + 1, 0));
        core.Filled = 0;
        core.Marks.resize(size_t(core.TilesW) * size_t(tilesH_));
        core.HeadMarks.resize(core.Marks.size() * TileSide * TileSide);
        // Per tile, the open pixels are those of its open columns in its open rows.
        const auto openBits = [](int64_t first, int64_t from, int64_t to) {
            uint32_t bits = 0;
            for (int k = 0; k < TileSide; ++k)
                bits |= uint32_t(first + k >= from && first + k <= to) << k;
            return bits;
        };
        for (int64_t ty = 0; ty < tilesH_; ++ty) {
            const uint32_t rowsOpen = openBits(ty * TileSide, openY0_, openY1_);
            for (int64_t tx = 0; tx < core.TilesW; ++tx) {
                const uint64_t columnsOpen = openBits(tx * TileSide, core.OpenX0, core.OpenX1);
                uint64_t open = 0;
                for (int r = 0; r < TileSide; ++r)
                    if (rowsOpen >> r & 1)
                        open |= columnsOpen << (r * TileSide);
                core.Marks[size_t(ty * core.TilesW + tx)] = ~open;
            }
        }
    }
}

void TEdgePainter::Summarise(TCore& core) const
{
    const size_t stride = size_t(core.TilesW) + 1;
    core.Summed.resize(stride * (size_t(tilesH_) + 1));
    int32_t* s = core.Summed.data();
    std::fill(s, s + stride, 0); // the top row; each row below starts with 0 too
    for (int64_t ty = 0; ty < tilesH_; ++ty) {
        int32_t row = 0;
        s[(size_t(ty) + 1) * stride] = 0;
        const uint64_t* marks = core.Marks.data() + size_t(ty * core.TilesW);
        for (int64_t tx = 0; tx < core.TilesW; ++tx) {
            row += int32_t(marks[tx] == AllMarked);
            s[(size_t(ty) + 1) * stride + size_t(tx) + 1] = s[size_t(ty) * stride + size_t(tx) + 1] + row;
        }
    }
    core.FilledAtSummary = core.Filled;
    core.OpenAtSummary =
        int32_t(size_t(core.TilesW) * size_t(tilesH_)) - s[stride * size_t(tilesH_) + size_t(core.TilesW)];
}

inline bool TEdgePainter::BoxFull(const TCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1) const
{
    // Pixels off the canvas are none of our business: as good as marked.
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, core.Width - 1);
    y0 = std::max<int64_t>(y0, 0);
    y1 = std::min<int64_t>(y1, height_ - 1);
    if (x0 > x1 || y0 > y1)
        return true;
    const int64_t tx0 = x0 >> TileShift, tx1 = x1 >> TileShift;
    const int64_t ty0 = y0 >> TileShift, ty1 = y1 >> TileShift;
    const int64_t stride = core.TilesW + 1;
    const int32_t* s = core.Summed.data();
    const int64_t full = s[(ty1 + 1) * stride + tx1 + 1] - s[ty0 * stride + tx1 + 1] - s[(ty1 + 1) * stride + tx0] +
                         s[ty0 * stride + tx0];
    return full == (tx1 - tx0 + 1) * (ty1 - ty0 + 1);
}

int64_t TEdgePainter::LargestFullBox(const TCore& core, int64_t x, int64_t y, int64_t reach) const
{
    // The boxes round a point only lose fullness as they grow: the largest
    // full one by halving, knowing the one of side reach is not full.
    if (!BoxFull(core, x, y, x, y))
        return -1;
    int64_t full = 0, open = reach;
    while (open - full > 1) {
        const int64_t mid = full + (open - full) / 2;
        if (BoxFull(core, x - mid, y - mid, x + mid, y + mid))
            full = mid;
        else
            open = mid;
    }
    return full;
}

void TEdgePainter::GrowQuadrant(const TCore& core, int64_t x, int64_t y, int64_t signX, int64_t signY, int64_t reach,
                                int64_t& sideX, int64_t& sideY) const
{
    // The box from (x, y) to (x + signX * sideX, y + signY * sideY) is full;
    // it only loses fullness as it grows along either axis: first the
    // farthest full side along x by halving, then along y.
    const auto full = [&](int64_t w, int64_t h) {
        const int64_t x1 = x + signX * w, y1 = y + signY * h;
        return BoxFull(core, std::min(x, x1), std::min(y, y1), std::max(x, x1), std::max(y, y1));
    };
    const auto grow = [](int64_t known, int64_t limit, const auto& isFull) {
        if (isFull(limit))
            return limit;
        while (limit - known > 1) {
            const int64_t mid = known + (limit - known) / 2;
            if (isFull(mid))
                known = mid;
            else
                limit = mid;
        }
        return known;
    };
    sideX = grow(sideX, reach, [&](int64_t w) { return full(w, sideY); });
    sideY = grow(sideY, reach, [&](int64_t h) { return full(sideX, h); });
}

inline bool TEdgePainter::WithinReach(const TCore& core, int64_t x, int64_t y, int32_t reach) const
{
    // Every line of a node lies in the box of side reach round it.
    return y + reach >= 0 && y - reach < height_ && x + reach >= 0 && x - reach < core.Width;
}

int32_t TEdgePainter::HeadNodes(const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach) const
{
    // The mask takes the lines in the core's own coordinates as 32-bit numbers.
    if (!near_)
        return 0;
    const int32_t placed = int32_t(std::min<size_t>(size_t(nodes.Count()), positions.size()));
    const double wanted = ForcedHeadPaints * openArea_, perLine = PairPixels(reach);
    double painted = 0;
    int32_t head = 0;
    for (; head < placed && painted < wanted; ++head) {
        const std::vector<int32_t>& list = nodes[head]->Neighbors;
        painted += double(list.end() - std::upper_bound(list.begin(), list.end(), head)) * perLine;
    }
    return head;
}

void TEdgePainter::MarkHead(TCore& core, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
                            int32_t head)
{
    // Nothing here can fail between the first mark and the last clear, so the
    // marks are all zero again for the next frame.
    if (head == 0 || core.OpenX0 > core.OpenX1)
        return;
    const int64_t stride = core.TilesW * TileSide, right = core.Width - 1;
    TLineMask mask(core.HeadMarks.data(), int(core.Width), int(height_), int(stride));
    for (int32_t i = 0; i < head; ++i) {
        const int64_t ax = positions[size_t(i)].X - core.Left, ay = positions[size_t(i)].Y;
        if (!WithinReach(core, ax, ay, reach))
            continue;
        const std::vector<int32_t>& list = nodes[i]->Neighbors;
        for (auto j = std::upper_bound(list.begin(), list.end(), i); j != list.end(); ++j) {
            const TPoint b = positions[size_t(*j)];
            const int64_t bx = b.X - core.Left;
            if ((ax < 0 && bx < 0) || (ax > right && bx > right))
                continue; // wholly in the other core's columns
            mask.Line(int32_t(ax), int32_t(ay), int32_t(bx), b.Y);
        }
    }
    // Eight marks of a tile's row, each 0 or 1, are gathered into its eight
    // bits by one multiply: byte k lands on bit 56 + k, and no sum carries.
    constexpr uint64_t Gather = 0x0102040810204080ull;
    uint8_t* marks = core.HeadMarks.data();
    for (int64_t ty = 0; ty < tilesH_; ++ty)
        for (int64_t tx = 0; tx < core.TilesW; ++tx) {
            uint64_t bits = 0;
            for (int r = 0; r < TileSide; ++r) {
                uint8_t* row = marks + (ty * TileSide + r) * stride + tx * TileSide;
                uint64_t eight;
                std::memcpy(&eight, row, sizeof eight);
                bits |= (eight * Gather >> 56) << (r * TileSide);
                std::memset(row, 0, TileSide);
            }
            Add(core, size_t(ty * core.TilesW + tx), bits);
        }
}

void TEdgePainter::PaintNodes(TCore& core, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
                              int32_t first)
{
    const int32_t placed = int32_t(std::min<size_t>(size_t(nodes.Count()), positions.size()));
    for (int32_t i = first; i < placed; ++i) {
        // A node whose box of side reach round it is off the core's columns,
        // or covered already, adds nothing. That is known before the node's
        // list is looked at.
        const int64_t ax = positions[size_t(i)].X - core.Left, ay = positions[size_t(i)].Y;
        if (!WithinReach(core, ax, ay, reach))
            continue;
        if (BoxFull(core, ax - reach, ay - reach, ax + reach, ay + reach))
            continue;
        const std::vector<int32_t>& list = nodes[i]->Neighbors;
        if (list.empty() || list.back() <= i)
            continue; // the lines of this node's pairs are drawn from their lower ends
        // Lines that end in a covered box from the node add nothing either:
        // per quadrant round the node, the largest covered square grown
        // sideways and then up or down. That settles most lines with a few
        // comparisons, picked out without a branch, since which way each goes
        // is as good as random. Then the box test for those left.
        const int64_t covered = LargestFullBox(core, ax, ay, reach);
        const auto higher = std::upper_bound(list.begin(), list.end(), i);
        int64_t sideX[4] = {covered, covered, covered, covered}, sideY[4] = {covered, covered, covered, covered};
        if (covered >= 0 && list.end() - higher >= QuadrantMinLines)
            for (int q = 0; q < 4; ++q)
                GrowQuadrant(core, ax, ay, q & 1 ? -1 : 1, q & 2 ? -1 : 1, reach, sideX[q], sideY[q]);
        core.Unsettled.resize(std::max(core.Unsettled.size(), list.size()));
        int32_t* left = core.Unsettled.data();
        const int32_t* higherLines = list.data() + (higher - list.begin());
        const size_t lines = size_t(list.end() - higher);
        const TPoint a = positions[size_t(i)];
#ifdef PLATE_AVX2
        const auto unsettled = wide_ ? UnsettledAvx2 : Unsettled;
#else
        const auto unsettled = Unsettled;
#endif
        const size_t count = unsettled(higherLines, lines, positions.data(), a, sideX, sideY, left);
        for (size_t k = 0; k < count; ++k) {
            const TPoint b = positions[size_t(left[k])];
            const int64_t bx = b.X - core.Left, by = b.Y;
            if (BoxFull(core, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)))
                continue;
            MarkLine(core, ax, ay, bx, by, covered);
        }
        const int32_t newlyFull = core.Filled - core.FilledAtSummary;
        if (newlyFull >= SummaryRefresh || (newlyFull > 0 && newlyFull * SummaryShare >= core.OpenAtSummary))
            Summarise(core);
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
        const uint64_t offset = uint64_t(v - vBase);                    // 0 .. 15 where inside
        const uint64_t bit =
            XMajor ? (offset & 7) << TileShift | (uint64_t(u) & 7) : (uint64_t(u) & 7) << TileShift | (offset & 7);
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
inline void MarkRunDivided(TRunBits& bits, int64_t u, int64_t uEnd, int64_t v, uint64_t p, uint64_t step, uint64_t m,
                           int64_t vBase, int64_t vHi)
{
    for (; u <= uEnd; ++u, p += step) {
        const int64_t rows = int64_t(p * m >> 32);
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

// The tile a pixel at (u, v) lies in.
template <bool XMajor>
inline size_t TileAt(int64_t u, int64_t v, int64_t tilesW)
{
    return size_t(XMajor ? (v >> TileShift) * tilesW + (u >> TileShift) : (u >> TileShift) * tilesW + (v >> TileShift));
}

} // namespace

inline void TEdgePainter::Add(TCore& core, size_t at, uint64_t bits)
{
    const uint64_t now = core.Marks[at];
    core.Marks[at] = now | bits;
    core.Filled += int32_t(now != AllMarked && (now | bits) == AllMarked);
}

template <bool XMajor, class TFill>
inline void TEdgePainter::MarkRun(TCore& core, int64_t u, int64_t vMin, int64_t vMax, const TFill& fill)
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
    fill(bits, vMin & ~int64_t(TileSide - 1));
    Add(core, lowAt, bits.Low);
    Add(core, highAt, bits.High);
}

template <bool XMajor, bool Rising>
void TEdgePainter::WalkDivided(TCore& core, int64_t u, int64_t uTo, int64_t v, uint64_t p, uint64_t step, int64_t den,
                               int64_t vHi)
{
    // Run by run, each within one tile along u, with v and P_0 of the next
    // run from the same multiply as the pixels: no division, no branch.
    const uint64_t m = uint64_t(~uint32_t(0) / uint32_t(den)) + 1;
    while (u <= uTo) {
        const int64_t uEnd = std::min(uTo, u | (TileSide - 1));
        const uint64_t pNext = p + uint64_t(uEnd - u + 1) * step;
        const int64_t rows = int64_t(pNext * m >> 32);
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
void TEdgePainter::WalkCarried(TCore& core, int64_t u, int64_t uTo, int64_t v, int64_t rem, int64_t twiceDv,
                               int64_t den, int64_t vHi)
{
    // Lines too long for the multiply: v and its remainder carried pixel by
    // pixel, and from run to run by one division for a whole run's step.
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
        MarkRun<XMajor>(core, u, vMin, vMax, [&](TRunBits& bits, int64_t vBase) {
            MarkRunCarried<XMajor>(bits, u, uEnd, v, rem, twiceDv, den, vBase, vHi);
        });
        v = vNext;
        rem = remNext;
        u = uEnd + 1;
    }
}

void TEdgePainter::MarkLine(TCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t covered)
{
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
    const int64_t bottom = height_ - 1, right = core.Width - 1;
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
            WalkCarried<true>(core, uFrom, uTo, v, rem, 2 * dv, den, vHi);
        else
            WalkCarried<false>(core, uFrom, uTo, v, rem, 2 * dv, den, vHi);
        return;
    }
    const uint64_t step = uint64_t(2 * std::llabs(dv));
    if (dv >= 0) {
        if (xMajor)
            WalkDivided<true, true>(core, uFrom, uTo, v, uint64_t(rem), step, den, vHi);
        else
            WalkDivided<false, true>(core, uFrom, uTo, v, uint64_t(rem), step, den, vHi);
    } else {
        if (xMajor)
            WalkDivided<true, false>(core, uFrom, uTo, v, uint64_t(den - 1 - rem), step, den, vHi);
        else
            WalkDivided<false, false>(core, uFrom, uTo, v, uint64_t(den - 1 - rem), step, den, vHi);
    }
}

void TEdgePainter::PaintMarks(TCanvas& canvas, TColor color, const TCore& core) const
{
    // Only the pixels a line can reach; the others are marked from the start.
    // Where a tile's row is partly marked, a select per pixel, no branch.
    if (core.OpenX0 > core.OpenX1)
        return;
    const uint32_t pixel = Opaque(color);
    for (int64_t y = openY0_; y <= openY1_; ++y) {
        const uint64_t* marks = core.Marks.data() + size_t((y >> TileShift) * core.TilesW);
        const int shift = int(y & (TileSide - 1)) * TileSide;
        uint32_t* row = canvas.ScanLine(int(y)) + core.Left;
        const auto one = [&](int64_t x) {
            const uint32_t keep = uint32_t(marks[x >> TileShift] >> (shift + (x & (TileSide - 1))) & 1) - 1u;
            row[x] = (row[x] & keep) | (pixel & ~keep); // keep is all ones where unmarked
        };
        int64_t x = core.OpenX0;
        for (; x <= core.OpenX1 && (x & (TileSide - 1)) != 0; ++x)
            one(x);
        // A tile's row at a time: on a dense plate nearly all are marked throughout.
        for (; x + TileSide - 1 <= core.OpenX1; x += TileSide) {
            const uint32_t eight = uint32_t(marks[x >> TileShift] >> shift) & 0xFFu;
            if (eight == 0xFFu) {
                for (int k = 0; k < TileSide; ++k)
                    row[x + k] = pixel;
            } else if (eight != 0) {
                for (int k = 0; k < TileSide; ++k)
                    one(x + k);
            }
        }
        for (; x <= core.OpenX1; ++x)
            one(x);
    }
}
