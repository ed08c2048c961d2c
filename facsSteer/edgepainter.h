// The maroon edges of a dense plate. All edges have one colour, so the picture
// is the union of their pixels, and on a dense plate each pixel lies on
// hundreds of lines: once a part of the plate is covered, further lines there
// change nothing. The painter keeps, per 8 x 8 tile of the plate, whether all
// its pixels are marked already, and skips whole nodes, single lines and runs
// of a line that only cross such tiles. No Qt.
#pragma once

#include "../agenten/nodelist.h"
#include "../platform/canvas.h"
#include "../platform/twocores.h"

#include <cstdint>
#include <vector>

class TEdgePainter {
public:
    TEdgePainter() = default;
    TEdgePainter(const TEdgePainter&) = delete; // owns a mark per pixel, reused frame to frame
    TEdgePainter& operator=(const TEdgePainter&) = delete;

    // Below this many expected paints of each plate pixel the tiles cost more
    // than they save, and the plain mask of TLineMask is faster.
    static constexpr double MinOverdraw = 8.0;

    // True when lines listed edges (each pair listed at both ends), each
    // reaching at most reach pixels along either axis, are expected to paint
    // every pixel of a width x height plate MinOverdraw times or more.
    static bool Worthwhile(int64_t lines, int32_t reach, int width, int height);

    // Paints color on every pixel of the one-pixel lines from positions[i] to
    // positions[j], for every node i and every j > i in its neighbour list:
    // the picture of drawing every listed edge when each pair is listed at
    // both ends. Needs lists in ascending order whose every entry j lies
    // within reach of positions[i] along both axes, and positions for every
    // node that lists any. The two halves of the rows go to the two cores.
    void Paint(TCanvas& canvas, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
               TColor color, TTwoCores& cores);

private:
    // A block of whole rows of the canvas with its marks and tiles.
    struct TBand {
        int Top = 0, Rows = 0, Width = 0; // canvas rows Top .. Top + Rows - 1; Top is a multiple of the tile side
        int TilesW = 0, TilesH = 0;
        // The pixels of the band that a line can reach: on the canvas and
        // within the box of all positions. Empty when OpenX0 > OpenX1.
        int64_t OpenX0 = 0, OpenX1 = -1, OpenY0 = 0, OpenY1 = -1;
        // Per tile, row after row: a bit per pixel, bit 8 r + c for row r and
        // column c of the tile, set where marked or out of reach. A tile is
        // full when all 64 are set.
        std::vector<uint64_t> Marks;
        std::vector<int32_t> Summed; // full tiles above and left of each tile corner, (TilesW + 1) x (TilesH + 1)
        int32_t NewlyFull = 0;       // tiles full since Summed was made
        std::vector<int32_t> Left;   // the lines of one node that its covered box does not settle
    };

    void Prepare(TBand& band, int top, int rows, int width, int64_t minX, int64_t minY, int64_t maxX, int64_t maxY);
    void PaintBand(TBand& band, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach);
    static void Summarise(TBand& band);
    static inline bool BoxFull(const TBand& band, int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    static int64_t LargestFullBox(const TBand& band, int64_t x, int64_t y, int64_t reach);
    // Marks the line from (x0, y0) to (x1, y1) but for the pixels within
    // covered of (x0, y0) along both axes, which are marked already. Walks
    // the line a tile's side at a time and skips the runs in full tiles.
    static void MarkLine(TBand& band, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t covered);
    template <bool XMajor, bool Rising>
    static void WalkDivided(TBand& band, int64_t u, int64_t uTo, int64_t v, uint64_t p, uint64_t step, int64_t den,
                            int64_t vHi);
    template <bool XMajor>
    static void WalkCarried(TBand& band, int64_t u, int64_t uTo, int64_t v, int64_t rem, int64_t twiceDv, int64_t den,
                            int64_t vHi);
    static void PaintMarks(TBand& band, TCanvas& canvas, TColor color);

    TBand bands_[2];
};
