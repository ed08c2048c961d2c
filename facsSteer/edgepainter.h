// The edge painter: the maroon edges of a dense plate, bit for bit the
// picture of drawing every listed line on the canvas, for a fraction of the
// work. No Qt.
//
// How each pixel is decided. All edges have one colour, so the picture is
// the union of their pixels. The painter keeps one mark per pixel (a word per
// 8 x 8 tile); a pixel is decided when its mark is set, and then it is
// final:
//  - marked by a line: painted, whatever else is drawn;
//  - outside the box of all positions: no line reaches it, never painted;
//  - bare: no line has marked it, and none still to be drawn can. Kept in a
//    second word per tile and not painted.
// A pixel is decided by a line's walk, by the turns (below), or on its own
// (phase 2b): the lines that can cover it looked at one by one.
// Work is skipped wherever everything it could mark is decided: a whole node,
// a single line, a run of a line through full tiles. What makes the cost
// follow the plate rather than the lines is that the open pixels near the
// rim, where lines are few, become decided bare early on, instead of
// keeping every node that reaches them at work to the end of the frame.
//
// Depth and turns. A pixel's (or node's) depth is its least distance to the
// four sides of the box of all positions. A line lies in the box of its two
// ends, so every pixel it covers has an end of the line on its left or
// level (the end of least x), one on its right or level, one above, one
// below: one of those ends is no deeper than the pixel. The nodes take
// turns: first the head (phase 2) by number, then all others by depth, least
// first, by number within a depth. A pair's line is drawn at the earlier
// turn of its two ends, never again. So once every node of depth d or less
// has had its turn, every line that can cover a pixel of depth d or less is
// drawn, and such a pixel still unmarked is decided bare.
//
// The phases of a frame, Start to Finish (the file in brackets):
//  1. Preparation (edgepainter.cpp), in Start, before the second core sets
//     off: the box of all positions; the columns split between the two
//     cores where last frame's times say both would end together (rounded
//     to a multiple of the tile's side; a forced split is taken as it is);
//     how many nodes the head takes. Then each core on its own lays its tile
//     words, marked outside the box, clear inside, from its own first
//     column. The turns (edgenodes.cpp, a counting sort by depth) and the
//     settling's cells are made after the head by whichever core comes to
//     them first (OrderOnce); the head needs neither.
//  2. The head's byte mask (edgehead.cpp): the first nodes by number, until
//     their lines are expected to paint each pixel in reach HeadPaints times
//     (more the denser the plate), go plainly into a byte per pixel,
//     gathered into the tile words a tile's row per multiply. Lines from
//     all over the plate paint most of it, the rim included. A line with
//     both ends in the core's columns and on the canvas takes a walk of its
//     own: its axes and first end picked without a branch (HeadLine; with
//     AVX2 eight lines of a node at a time, HeadEntriesAvx2), it waits in
//     the batch of its length, and each batch is walked by the
//     divided walk of the line rule (THeadWalk), the mask's rows a power of
//     two apart, the multiplier from a table made once a frame, no
//     clipping; with AVX2 eight pixels a step, one loop for all four
//     directions, as many steps for every line of a batch. The others take
//     TLineMask::Line at once.
//  2b. The open pixels settled (edgesettle.cpp): each pixel the head left
//     open, deep enough in the box, is decided on its own. The nodes after
//     the head are sorted into cells of SettleSide pixels (OrderOnce); the
//     pixel looks at them ring by ring from its own cell, nearest first,
//     and tests every line of each against the line rule at its column
//     (or row), eight lines at a time with AVX2 (SettleLines): one that
//     covers it marks it. Near the pixel, a node's lines
//     are the likeliest to pass, so almost every such pixel is marked by
//     the first node's. Having looked at every node within reach / 2 + 1
//     of it and found none, it is decided bare; past SettleNodes nodes it
//     is left open for the turns. A core stops settling, leaving the rest
//     open for the turns, once it has tested SettleWorkShare times as many
//     lines as the nodes after the head list, so that settling never costs
//     much more than the turns would.
//  3. The summed table (edgetiles.cpp), a summed-area table (an integral
//     image) of the full tiles: per tile corner, the full tiles above and
//     left of it, so that whether a box is full costs four reads. Made
//     afresh once enough tiles have filled since (SummaryRefresh).
//  4. Turn by turn after the head (edgenodes.cpp):
//     a. the pixels decided bare: before a node of depth d, every open pixel
//        of depth below d is decided, a ring of the box at a time (Decide);
//     b. the skip tests: a node whose box of side reach lies off the core's
//        columns, or is full, adds nothing;
//     c. the covered square and the quadrant boxes: the largest full square
//        round the node, grown per quadrant sideways and then up or down; a
//        line whose far end lies in its quadrant's box adds nothing, nor one
//        whose far end had its turn before;
//     d. the lines left (eight at a time with AVX2, edgewide.cpp): a line
//        whose box of its ends is full adds nothing; the others
//  5. take the run walk (edgewalk.cpp): the line rule, a midpoint
//     (Bresenham) rule, stepped along the longer axis a tile's side at a
//     time; a run whose one or two tiles are full is skipped, the others set
//     their pixels' bits.
//  6. The wait: the second core waits for the frame to hand over the canvas
//     (THandOff), since the edges go over the nodes drawn meanwhile.
//  7. The paint (edgepainter.cpp): each core paints the marked pixels that
//     are not bare in its own columns, a tile's row at a time.
//
// The tile word, one uint64_t per tile (the bare word alike); a set bit is a
// pixel decided:
//
//      bit 63                                                   bit 0
//       | row 7 | row 6 | row 5 | row 4 | row 3 | row 2 | row 1 | row 0 |
//                                                   row r: bits 8r+7 .. 8r
//                                              column c of row r: bit 8r+c
//
// Why the picture is exact:
//  - a one-colour picture is a union: a pixel marked twice, or a line left
//    out whose pixels are all marked, changes nothing;
//  - a decided pixel stays as it is: a line still to be drawn either covers
//    no bare pixel (depth and turns, above), or only marked ones; so a
//    full box, a covered square or a full tile skipped loses no pixel, and
//    a bare pixel is never one some line covers;
//  - every pair's line is drawn at one of its ends' turns: the earlier one,
//    which is the other end's turn when this end's comes later (a line and
//    its reverse cover the same pixels, so the end it starts from does not
//    matter);
//  - a line stays in the box of its ends, and k steps from an end within k
//    of it along both axes: a full box, or a covered square, settles it;
//  - the walker, the byte mask, the head's walk and the settling test
//    follow the canvas's rule to the pixel (platform/linerule.h), ends
//    ordered alike; the eight-wide head walk's lanes past a line's end
//    write a spare byte after the mask's rows, which no gather reads;
//  - a pixel settled on its own is right both ways: marked only when a
//    line covers it; bare only when no line after the head does, and the
//    head's are all drawn. A line through a pixel passes it at a share t of
//    the way from one end along the major axis and within half a pixel of
//    t along the minor one, so the nearer end lies within reach / 2 + 1 of
//    it along both axes (the ends lie within reach of each other): looking
//    at every line of every node after the head that near meets them all,
//    each pair being listed at both ends;
//  - divide-by-multiply is exact up to its bound (DivideExact); lines beyond
//    it carry their remainder from pixel to pixel instead (the head's walk
//    is used only where the longest line within reach is exact);
//  - a stale summed table knows fewer full tiles than there are, which only
//    skips less;
//  - each core decides and writes only its own columns, and no tile
//    straddles the split wherever it falls: each core's tile grid starts at
//    its own first column (TEdgeCore::Left), so the split need not be a
//    multiple of the tile's side (the tests force odd ones); a node off the
//    core's columns has its turn there all the same, since its lines do not
//    reach them; the canvas is painted only once the frame has handed it
//    over; the order and the cells are written by one core before
//    either core reads them (OrderOnce), and the head reads neither.
//
// What it costs. The head costs its lines (HeadPaints times the plate);
// preparation, the cells, the bare rings, the summed tables and the paint
// cost the plate; settling costs, per pixel the head left open deep inside,
// about one node's lines, and at most about the lines after the head in all;
// the turns after the head cost a box test each,
// and a test of every line only for the nodes whose box still holds an
// open pixel: near the rim, where the pixels of the next depths wait for
// the nodes there. bench/RESULTS.md has the figures.
//
// Which inputs take which path (the figures in platform/tuning.h,
// Tuning::Edges):
//  - the plate (TPlate::ChooseEdgeWay) draws fewer than FewEdgeLines lines
//    straight onto the canvas; from it, lists from the grid that are
//    Worthwhile (expected to paint each pixel MinOverdraw times) take the
//    painter, the others TLineMask;
//  - the head's lines go to the byte mask (phase 2), the rest to the tiles;
//    HeadPaints is HeadPaintsPerDoubling per doubling of the paints of all
//    lines, at least HeadPaintsLeast (ForcedHeadPaints in the tests);
//  - settling: only where the lines after the head are expected to paint
//    each pixel SettleLeastPaints times; pixels at least SettleDepthShare
//    of the attach distance deep in the box, at most SettleNodes nodes
//    each, until the core has tested SettleWorkShare times the lines after
//    the head (ForcedSettleNodes in the tests: every plate and depth, that
//    many nodes, no bound on the lines); none with no head, where the box holds far more cells than
//    nodes, or beyond SettleMaxReach;
//  - a node with fewer than QuadrantMinLines lines is tested against its
//    covered square alone, not grown per quadrant;
//  - a position beyond NearBound (platform/bounds.h): no byte mask (every
//    node to the tiles) and no AVX2;
//  - depths from DepthCap on count as one: pixels that deep are never
//    decided bare (they are far off any canvas);
//  - AVX2 where the processor has it and AllowAvx2 is set, chosen once per
//    frame, not in the loops (the filter of a node's lines, the head's
//    entries and walk, the settling's test of a node's lines, this one only
//    for lines within SettleLinesWideReach, whose products fit 32 bits);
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
    // positions[j], for every node i and every j in its neighbour list: the
    // picture of drawing every listed edge. Each pair must be listed at both
    // ends (the line is drawn from one of them). Needs lists in ascending order whose every entry j lies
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
    // When not negative, how many nodes near a pixel the head left open may
    // be looked at to decide it, at every depth; 0 leaves all to the turns.
    // Negative, the painter's own figures. The picture is the same for every
    // value.
    int64_t ForcedSettleNodes = -1;

private:
    std::unique_ptr<TEdgeFrame> frame_; // the cores' state, kept from frame to frame
};
