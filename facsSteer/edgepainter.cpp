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
    band.Stride = size_t(band.TilesW) * TileSide;
    band.OpenX0 = std::max<int64_t>(minX, 0);
    band.OpenX1 = std::min<int64_t>(maxX, width - 1);
    band.OpenY0 = std::max<int64_t>(minY, top) - top;
    band.OpenY1 = std::min<int64_t>(maxY, int64_t(top) + rows - 1) - top;
    if (band.OpenY0 > band.OpenY1)
        band.OpenX1 = band.OpenX0 - 1;
    const bool open = band.OpenX0 <= band.OpenX1;

    // Pixels that no line reaches count as marked from the start, or the
    // tiles at the rim of the crowd would never be full.
    const size_t markRows = size_t(band.TilesH) * TileSide;
    band.Marks.resize(band.Stride * markRows + 1);
    for (size_t y = 0; y < markRows; ++y) {
        uint8_t* row = band.Marks.data() + y * band.Stride;
        if (!open || int64_t(y) < band.OpenY0 || int64_t(y) > band.OpenY1) {
            std::memset(row, 1, band.Stride);
            continue;
        }
        std::memset(row, 1, size_t(band.OpenX0));
        std::memset(row + band.OpenX0, 0, size_t(band.OpenX1 - band.OpenX0 + 1));
        std::memset(row + band.OpenX1 + 1, 1, band.Stride - size_t(band.OpenX1 + 1));
    }
    const size_t tiles = size_t(band.TilesW) * size_t(band.TilesH);
    band.Full.resize(tiles);
    band.Dirty.assign(tiles + 1, 0);
    band.DirtyList.clear();
    for (int ty = 0; ty < band.TilesH; ++ty)
        for (int tx = 0; tx < band.TilesW; ++tx) {
            const bool reached = open && int64_t(tx) * TileSide <= band.OpenX1 &&
                                 int64_t(tx) * TileSide + TileSide - 1 >= band.OpenX0 &&
                                 int64_t(ty) * TileSide <= band.OpenY1 &&
                                 int64_t(ty) * TileSide + TileSide - 1 >= band.OpenY0;
            band.Full[size_t(ty) * size_t(band.TilesW) + size_t(tx)] = reached ? 0 : 1;
        }
    Summarise(band);
}

void TEdgePainter::CheckDirtyTiles(TBand& band)
{
    // A tile is full when each of its rows of marks reads as eight ones.
    constexpr uint64_t ones = 0x0101010101010101ull;
    for (const int32_t tile : band.DirtyList) {
        band.Dirty[size_t(tile)] = 0;
        if (band.Full[size_t(tile)])
            continue;
        const size_t tx = size_t(tile) % size_t(band.TilesW), ty = size_t(tile) / size_t(band.TilesW);
        const uint8_t* at = band.Marks.data() + ty * TileSide * band.Stride + tx * TileSide;
        bool full = true;
        for (int r = 0; r < TileSide; ++r) {
            uint64_t eight;
            std::memcpy(&eight, at + size_t(r) * band.Stride, sizeof eight);
            full = full && eight == ones;
        }
        if (full) {
            band.Full[size_t(tile)] = 1;
            ++band.NewlyFull;
        }
    }
    band.DirtyList.clear();
}

void TEdgePainter::Summarise(TBand& band)
{
    const size_t stride = size_t(band.TilesW) + 1;
    band.Summed.assign(stride * (size_t(band.TilesH) + 1), 0);
    int32_t* s = band.Summed.data();
    for (int ty = 0; ty < band.TilesH; ++ty) {
        int32_t row = 0;
        const uint8_t* full = band.Full.data() + size_t(ty) * size_t(band.TilesW);
        for (int tx = 0; tx < band.TilesW; ++tx) {
            row += full[tx];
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
        for (auto it = std::upper_bound(list.begin(), list.end(), i); it != list.end(); ++it) {
            const TPoint b = positions[size_t(*it)];
            const int64_t bx = b.X, by = b.Y;
            if (std::llabs(bx - ax) <= covered && std::llabs(by - ay) <= covered)
                continue;
            if (BoxFull(band, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)))
                continue;
            MarkLine(band, ax, ay, bx, by, covered);
        }
        CheckDirtyTiles(band);
        if (band.NewlyFull >= SummaryRefresh)
            Summarise(band);
    }
}

namespace {

// One run of at most a tile's side of a line's pixels along its major axis u,
// starting at (u, v) with the remainder rem of v's fraction: marks each pixel
// that lies within vLo .. vHi, the others go to the spare byte. XMajor says
// whether u is x; v and u count from the band's first row.
template <bool XMajor>
inline void MarkRun(uint8_t* marks, size_t spare, int64_t stride, int64_t u, int64_t uEnd, int64_t v, int64_t rem,
                    int64_t twiceDv, int64_t den, int64_t vLo, int64_t vHi)
{
    const uint64_t vSpan = uint64_t(vHi - vLo);
    for (; u <= uEnd; ++u) {
        const bool inside = uint64_t(v - vLo) <= vSpan;
        const int64_t px = XMajor ? u : v, py = XMajor ? v : u;
        marks[inside ? size_t(py * stride + px) : spare] = 1;
        // The next v without a branch: up or down by one when the remainder runs over.
        rem += twiceDv;
        const int64_t up = int64_t(rem >= den), down = int64_t(rem < 0);
        rem += (den & -down) - (den & -up);
        v += up - down;
    }
}

} // namespace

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
    if (du > MaxTiledLine) {
        // Not from a plate the painter takes; marked plainly and left out of
        // the tiles' checks, which only makes them look less full than they are.
        TLineMask(band.Marks.data(), band.Width, band.Rows, int(band.Stride))
            .Line(int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1));
        return;
    }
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
    const int64_t tilesW = band.TilesW, stride = int64_t(band.Stride);
    const size_t spare = band.Marks.size() - 1;
    uint8_t* marks = band.Marks.data();
    const uint8_t* full = band.Full.data();
    uint8_t* dirty = band.Dirty.data();
    const auto touch = [&](int64_t tile) {
        if (!dirty[tile]) {
            dirty[tile] = 1;
            band.DirtyList.push_back(int32_t(tile));
        }
    };

    // Run by run, each within one tile along u. v and its remainder are
    // carried from run to run: one division for the first pixel and one for
    // the step of a whole run.
    const int64_t twiceDv = 2 * dv;
    int64_t v, rem, runV, runRem;
    FloorDivide(2 * (uFrom - u0) * dv + du, den, v, rem);
    v += v0;
    FloorDivide(TileSide * twiceDv, den, runV, runRem);
    for (int64_t u = uFrom; u <= uTo;) {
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
        // The run's v lie between its first one and the next run's first; a
        // run of at most a side's pixels crosses at most two tiles.
        const int64_t vMin = std::max<int64_t>(std::min(v, vNext), 0), vMax = std::min(std::max(v, vNext), vHi);
        if (vMin <= vMax) {
            const int64_t first = xMajor ? (vMin >> TileShift) * tilesW + (u >> TileShift)
                                         : (u >> TileShift) * tilesW + (vMin >> TileShift);
            const int64_t last = xMajor ? (vMax >> TileShift) * tilesW + (u >> TileShift)
                                        : (u >> TileShift) * tilesW + (vMax >> TileShift);
            if (!full[first] || !full[last]) {
                if (xMajor)
                    MarkRun<true>(marks, spare, stride, u, uEnd, v, rem, twiceDv, den, 0, vHi);
                else
                    MarkRun<false>(marks, spare, stride, u, uEnd, v, rem, twiceDv, den, 0, vHi);
                touch(first);
                touch(last);
            }
        }
        v = vNext;
        rem = remNext;
        u = uEnd + 1;
    }
}

void TEdgePainter::PaintMarks(TBand& band, TCanvas& canvas, TColor color)
{
    // Most pixels of a dense plate are marked: a select per pixel, no branch.
    // Only the pixels a line can reach; the others are marked from the start.
    const uint32_t pixel = Opaque(color);
    for (int64_t y = band.OpenY0; y <= band.OpenY1 && band.OpenX0 <= band.OpenX1; ++y) {
        const uint8_t* marks = band.Marks.data() + size_t(y) * band.Stride;
        uint32_t* row = canvas.ScanLine(int(band.Top + y));
        for (int64_t x = band.OpenX0; x <= band.OpenX1; ++x) {
            const uint32_t keep = uint32_t(marks[x]) - 1u; // all ones where unmarked
            row[x] = (row[x] & keep) | (pixel & ~keep);
        }
    }
}
