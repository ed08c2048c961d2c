// The maroon edges of a dense plate. All edges have one colour, so the picture
// is the union of their pixels, and on a dense plate each pixel lies on
// hundreds of lines: once a part of the plate is covered, further lines there
// change nothing. The painter keeps, per 8 x 8 tile of the plate, whether all
// its pixels are marked already, and skips whole nodes, single lines and runs
// of a line that only cross such tiles. Until the first few paints of each
// pixel hardly a tile is full, so the lines of the first nodes go plainly into
// a byte per pixel, which becomes the tiles' first marks. No Qt.
#pragma once

#include "../agenten/nodelist.h"
#include "../platform/canvas.h"
#include "../platform/twocores.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TEdgePainter {
public:
    TEdgePainter() = default;
    TEdgePainter(const TEdgePainter&) = delete; // owns a mark per pixel, reused frame to frame
    TEdgePainter& operator=(const TEdgePainter&) = delete;

    // Below this many expected paints of each plate pixel the tiles cost more
    // than they save, and the plain mask of TLineMask is faster.
    static constexpr double MinOverdraw = 8.0;
    // The lines of the first nodes, until they are expected to paint each
    // pixel within reach of a line this many times, go into a byte per pixel
    // without looking at the tiles: few of these would be full before.
    static constexpr double HeadPaints = 8.0;

    // True when lines listed edges (each pair listed at both ends), each
    // reaching at most reach pixels along either axis, are expected to paint
    // every pixel of a width x height plate MinOverdraw times or more.
    static bool Worthwhile(int64_t lines, int32_t reach, int width, int height);

    // Paints color on every pixel of the one-pixel lines from positions[i] to
    // positions[j], for every node i and every j > i in its neighbour list:
    // the picture of drawing every listed edge when each pair is listed at
    // both ends. Needs lists in ascending order whose every entry j lies
    // within reach of positions[i] along both axes, and positions for every
    // node that lists any. Each core takes the columns on one side of the
    // middle node.
    //
    // When underneath is set, the first core runs it before it starts on
    // the lines, and nothing is painted on the canvas before it has ended:
    // the rest of a frame can draw what the edges cover while the second core
    // draws the lines. Neither the nodes' lists nor positions may change in it.
    void Paint(TCanvas& canvas, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
               TColor color, TTwoCores& cores, const std::function<void()>& underneath = {});

    // When not negative, the first core takes this many columns (rounded
    // down to the canvas) and the second the rest, wherever the nodes are.
    // The picture is the same for every split; tests try a few.
    int64_t ForcedSplit = -1;
    // Cleared, the painter keeps to the portable loops even on a processor
    // with AVX2. The picture is the same either way; the tests try both.
    bool AllowAvx2 = true;
    // How many times the first nodes' lines are to paint each pixel; 0 gives
    // every node to the tiles. The picture is the same for every value.
    double ForcedHeadPaints = HeadPaints;

private:
    // What one core keeps while it draws. It marks and paints only its own
    // columns, Left .. Left + Width - 1 of the canvas, so that nothing it
    // writes is read by the other; its coordinates start at Left.
    struct TCore {
        int64_t Left = 0;
        int64_t Width = 0, TilesW = 0;
        // The columns that a line can reach: within the box of all positions
        // (none when OpenX0 > OpenX1).
        int64_t OpenX0 = 0, OpenX1 = -1;
        // Per tile, row after row: a bit per pixel, bit 8 r + c for row r and
        // column c of the tile, set where marked or out of reach. A tile is
        // full when all 64 are set.
        std::vector<uint64_t> Marks;
        int32_t Filled = 0;             // tiles filled this frame
        std::vector<int32_t> Summed;    // full tiles above and left of each tile corner, (TilesW + 1) x (TilesH + 1)
        int32_t FilledAtSummary = 0;    // tiles filled when Summed was made
        int32_t OpenAtSummary = 0;      // tiles Summed knows open
        std::vector<int32_t> Unsettled; // the lines of one node that its covered box does not settle
        // A byte per pixel of the tiles, row after row (TilesW * 8 bytes a
        // row), where the first nodes' lines go; all zero between frames.
        std::vector<uint8_t> HeadMarks;
    };

    void Prepare(int width, int height, const std::vector<TPoint>& positions);
    // Whether a node at (x, y), in the core's coordinates, has lines that can
    // reach the core's columns.
    bool WithinReach(const TCore& core, int64_t x, int64_t y, int32_t reach) const;
    int32_t HeadNodes(const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach) const;
    void MarkHead(TCore& core, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
                  int32_t head);
    void PaintNodes(TCore& core, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
                    int32_t first);
    void Summarise(TCore& core) const;
    bool BoxFull(const TCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;
    int64_t LargestFullBox(const TCore& core, int64_t x, int64_t y, int64_t reach) const;
    void GrowQuadrant(const TCore& core, int64_t x, int64_t y, int64_t signX, int64_t signY, int64_t reach,
                      int64_t& sideX, int64_t& sideY) const;
    // Marks the line from (x0, y0) to (x1, y1) in the core's coordinates but
    // for the pixels within covered of (x0, y0) along both axes, which are
    // marked already. Walks the line a tile's side at a time and skips the
    // runs in full tiles.
    void MarkLine(TCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t covered);
    template <bool XMajor, class TFill>
    void MarkRun(TCore& core, int64_t u, int64_t vMin, int64_t vMax, const TFill& fill);
    template <bool XMajor, bool Rising>
    void WalkDivided(TCore& core, int64_t u, int64_t uTo, int64_t v, uint64_t p, uint64_t step, int64_t den,
                     int64_t vHi);
    template <bool XMajor>
    void WalkCarried(TCore& core, int64_t u, int64_t uTo, int64_t v, int64_t rem, int64_t twiceDv, int64_t den,
                     int64_t vHi);
    static void Add(TCore& core, size_t at, uint64_t bits);
    void PaintMarks(TCanvas& canvas, TColor color, const TCore& core) const;

    // The canvas's rows in tiles, and those a line can reach: within the box
    // of all positions (none when openY0_ > openY1_).
    int64_t height_ = 0, tilesH_ = 0;
    int64_t openY0_ = 0, openY1_ = -1;
    bool near_ = false;   // every position within +-2^30
    bool wide_ = false;   // the AVX2 loops: allowed, run by the processor, and near_
    double openArea_ = 0; // pixels a line can reach, both cores together
    TCore cores_[2];
    double leftShare_ = 0.5;       // of the nodes, left of the split, for both cores to take as long
    std::vector<int64_t> columns_; // scratch: the x of every position
};
