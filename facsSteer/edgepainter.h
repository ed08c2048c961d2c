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
    // Lines longer than this along either axis never come from a plate the
    // painter takes (the grid's attach distances end at 1000); they are marked
    // without the tiles.
    static constexpr int64_t MaxTiledLine = 4096;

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
        size_t Stride = 0; // bytes per row of marks: whole tiles
        // The pixels of the band that a line can reach: on the canvas and
        // within the box of all positions. Empty when OpenX0 > OpenX1.
        int64_t OpenX0 = 0, OpenX1 = -1, OpenY0 = 0, OpenY1 = -1;
        // A byte per pixel of whole tiles, 1 where marked or out of reach;
        // one more at the end where pixels off the band go.
        std::vector<uint8_t> Marks;
        std::vector<uint8_t> Full;      // per tile: every pixel is 1
        std::vector<uint8_t> Dirty;     // per tile: marked since its last check
        std::vector<int32_t> DirtyList; // the dirty tiles
        std::vector<int32_t> Summed;    // full tiles above and left of each tile corner, (TilesW + 1) x (TilesH + 1)
        int32_t NewlyFull = 0;          // tiles full since Summed was made
    };

    void Prepare(TBand& band, int top, int rows, int width, int64_t minX, int64_t minY, int64_t maxX, int64_t maxY);
    void PaintBand(TBand& band, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach);
    static void CheckDirtyTiles(TBand& band);
    static void Summarise(TBand& band);
    static inline bool BoxFull(const TBand& band, int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    static int64_t LargestFullBox(const TBand& band, int64_t x, int64_t y, int64_t reach);
    // Marks the line from (x0, y0) to (x1, y1) but for the pixels within
    // covered of (x0, y0) along both axes, which are marked already.
    static void MarkLine(TBand& band, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t covered);
    static void PaintMarks(TBand& band, TCanvas& canvas, TColor color);

    TBand bands_[2];
};
