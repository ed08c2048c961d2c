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

#include <cstdint>
#include <memory>
#include <vector>

class TEdgeFrame;
class TTwoCores;

class TEdgePainter {
public:
    TEdgePainter();
    ~TEdgePainter();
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
    // In two steps, so that the frame can draw what the edges cover in
    // between: Start sets the second core to work on its columns at once, and
    // returns; the canvas stays the caller's. Finish hands the canvas over,
    // draws the first core's columns, and returns when both are painted.
    // Between the two, neither the nodes' lists nor the positions may change,
    // and no other job may run on cores. A caller that fails in between calls
    // Abandon instead: it waits for the second core, and nothing is painted.
    void Start(TCanvas& canvas, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
               TColor color, TTwoCores& cores);
    void Finish();
    void Abandon();
    // Both steps at once.
    void Paint(TCanvas& canvas, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
               TColor color, TTwoCores& cores);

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
    std::unique_ptr<TEdgeFrame> frame_; // the cores' state, kept from frame to frame
};
