// The edge painter: the maroon edges of a dense plate, bit for bit the
// picture of drawing every listed line on the canvas, for a fraction of the
// work. No Qt.
//
// Why it can skip. All edges have one colour, so the picture is the union of
// their pixels, and on a dense plate each pixel lies on hundreds of lines:
// once a part of the plate is covered, further lines there change nothing.
// The painter keeps a mark per pixel, a word per 8 x 8 tile, and skips whole
// nodes, single lines and runs of a line that only cross full tiles.
//
// The phases of a frame, Start to Finish (the file in brackets):
//  1. Preparation (edgepainter.cpp): the box of all positions; the columns
//     split between the two cores where last frame's times say both would
//     end together (rounded to a multiple of the tile's side; a forced split
//     is taken as it is); per core, the tile words marked outside the box,
//     clear inside. Each core lays its own tiles from its own first column.
//  2. The first nodes' byte mask (edgehead.cpp): until the first nodes'
//     lines are expected to paint each pixel in reach HeadPaints times,
//     hardly a tile is full, so their lines go plainly into a byte per pixel
//     (TLineMask), gathered into the tile words a tile's row per multiply.
//  3. The summed table (edgetiles.cpp), a summed-area table (an integral
//     image) of the full tiles: per tile corner, the full tiles above and
//     left of it, so that whether a box is full costs four reads. Made
//     afresh once enough tiles have filled since (SummaryRefresh).
//  4. Per node (edgenodes.cpp):
//     a. the skip tests: a node whose box of side reach lies off the core's
//        columns, or is full, adds nothing;
//     b. the covered square and the quadrant boxes: the largest full square
//        round the node, grown per quadrant sideways and then up or down; a
//        line whose far end lies in its quadrant's box adds nothing;
//     c. the lines left (eight at a time with AVX2, edgewide.cpp): a line
//        whose box of its ends is full adds nothing; the others
//  5. take the run walk (edgewalk.cpp): the line rule, a midpoint
//     (Bresenham) rule, stepped along the longer axis a tile's side at a
//     time; a run whose one or two tiles are full is skipped, the others set
//     their pixels' bits.
//  6. The wait: the second core waits for the frame to hand over the canvas
//     (THandOff), since the edges go over the nodes drawn meanwhile.
//  7. The paint (edgepainter.cpp): each core paints the marked pixels of its
//     own columns, a tile's row at a time.
//
// The tile word, one uint64_t per tile; a set bit is a pixel marked, or out
// of every line's reach:
//
//      bit 63                                                   bit 0
//       | row 7 | row 6 | row 5 | row 4 | row 3 | row 2 | row 1 | row 0 |
//                                                   row r: bits 8r+7 .. 8r
//                                              column c of row r: bit 8r+c
//
// Why the picture is exact:
//  - a one-colour picture is a union: a pixel marked twice, or a line left
//    out whose pixels are all marked, changes nothing;
//  - a line stays in the box of its ends, and k steps from an end within k
//    of it along both axes: a full box, or a covered square, settles it;
//  - pixels outside the box of all positions start marked: no line reaches
//    them, and they are never painted;
//  - the walker and the byte mask follow the canvas's rule to the pixel
//    (platform/linerule.h), ends ordered alike;
//  - divide-by-multiply is exact up to its bound (DivideExact); lines beyond
//    it carry their remainder from pixel to pixel instead;
//  - a stale summed table knows fewer full tiles than there are, which only
//    skips less;
//  - each core writes only its own columns, and no tile straddles the split
//    wherever it falls: each core's tile grid starts at its own first
//    column (TEdgeCore::Left), so the split need not be a multiple of the
//    tile's side (the tests force odd ones); the canvas is painted only
//    once the frame has handed it over.
//
// Which inputs take which path (the figures in platform/tuning.h,
// Tuning::Edges):
//  - the plate (TPlate::ChooseEdgeWay) draws fewer than FewEdgeLines lines
//    straight onto the canvas; from it, lists from the grid that are
//    Worthwhile (expected to paint each pixel MinOverdraw times) take the
//    painter, the others TLineMask;
//  - the first nodes' lines, until they are expected to paint each pixel
//    HeadPaints times, go to the byte mask (phase 2), the rest to the tiles;
//  - a node with fewer than QuadrantMinLines lines left is tested against
//    its covered square alone, not grown per quadrant;
//  - a position beyond NearBound (platform/bounds.h): no byte mask (every
//    node to the tiles) and no AVX2;
//  - AVX2 where the processor has it and AllowAvx2 is set, chosen once per
//    frame, not in the loops;
//  - a line with 2 x (its length along the longer axis) above the walk's
//    largest exact divisor (DividedMaxDen in edgewalk.cpp, 21845, so
//    lines longer than 10922 pixels): the carried walk; a run with pixels
//    off the canvas: the run's clipped form.
#pragma once

#include "../agenten/nodelist.h"
#include "../platform/canvas.h"
#include "../platform/tuning.h"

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

    // True when lines listed edges (each pair listed at both ends), each
    // reaching at most reach pixels along either axis, are expected to paint
    // every pixel of a width x height plate Tuning::Edges::MinOverdraw times
    // or more.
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
    // When not negative, how many times the first nodes' lines are to paint
    // each pixel; 0 gives every node to the tiles. Negative, the painter
    // chooses by the plate's density. The picture is the same for every value.
    double ForcedHeadPaints = -1;

private:
    std::unique_ptr<TEdgeFrame> frame_; // the cores' state, kept from frame to frame
};
