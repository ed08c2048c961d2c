// The tuning values and limits of the core, in one place: the figures that
// decide which path a frame takes and how fast it runs, and the bounds
// within which those paths stay exact. Each says its unit, why it has its
// value, and what changes or breaks when it changes. No Qt.
//
// Two kinds:
//  - speed only: the lists, the picture, the dumps and the random draws are
//    the same for every value; only the time and memory of a frame change.
//    tests/test_fastpaths.cpp holds every path against the plain one on
//    plates of many sizes and densities, and bench-plate shows what a new
//    value costs (old and new in one run);
//  - limits: a bound that an exactness argument of the code rests on. The
//    note beside each says which argument; change one only with it.
//
// The designed values (the node limit, the bars' ranges, the colours, the
// speeds of the rules) are not here: they belong to the plate
// (facsSteer/plate.h, agenten/baseshape.h) and are not tuned. Nor are the
// bounds of the line rule's arithmetic (platform/linerule.h: ShortMajor,
// DivideDenLimit) and of the 32-bit fast paths (platform/bounds.h:
// NearBound), which are facts of that arithmetic, not choices.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tuning {

// ---- The neighbour grid (agenten/neighbourgrid*) ---------------------------

namespace Grid {

// Limit. Attach distances the grid takes, pixels; others go through the
// plain check of every node (TPlate::RebuildGraphLiteral). Below 1 nothing
// is ever joined. Above NearestLimit a node with no neighbour nearer than
// NearestLimit could still be spaced, which the grid's nearest search,
// bounded by NearestLimit, would miss. The AVX2 scan also rests on it: the
// offsets clamped to +-(MaxAttach + 1) fit 16 bits, so one multiply-add
// gives the square (neighbourgrid_avx2.cpp).
constexpr int32_t MinAttach = 1;
constexpr int32_t MaxAttach = 1000;

// Limit. Only points nearer than this count as a point's nearest, pixels:
// the plain check's "no nearest node" (TBaseShape::NoNearestDist). Changing
// it alone makes the grid's spacing differ from the plain check's.
constexpr int32_t NearestLimit = 1000;

// Speed only. Plates of at least this many points have their pairs found on
// both cores, points. Below it the hand-off to the second core costs more
// than the core saves.
constexpr size_t TwoCoreMinPoints = 1000;
// Speed only. On the pairs path both cores also write the lists from this
// many neighbours a point on average, entries a point; sparser lists are
// written faster by one core than split and joined.
constexpr size_t TwoCoreMinDegree = 100;

// Speed only. From this expected degree (neighbours a point on average) every
// point writes its own list from one scan of all points around it (own-side
// lists); below it each pair is found once and written from both ends,
// which is faster while lists are short (bench/HISTORY.md, "Neighbour lists
// written from their own side").
constexpr double OwnSideMinDegree = 100;
// Speed only. The expected degree is sampled off this many points spread
// evenly over the positions, points: enough to choose well, at a cost sparse
// plates do not notice.
constexpr size_t SampledPoints = 256;
// Speed only (a fact of the sampling): the expected degree counts the points
// of the 3 x 3 cells around a sampled point and scales them to the disc of
// the attach distance, cells.
constexpr double SampledCells = 9;

// Speed only. Dense plates take cells of attach / DenseCellsPerAttach
// pixels (rounded up): the cells that can hold a neighbour then cover less
// than five squares of the attach distance instead of nine.
constexpr int32_t DenseCellsPerAttach = 4;
// Speed only. A grid may have max(MinCellBudget, CellsPerPoint x points)
// cells; one larger costs more to clear than it saves, and its cells grow
// beyond the attach distance instead. Memory: an int32_t a cell.
constexpr int64_t MinCellBudget = int64_t(1) << 16;
constexpr int64_t CellsPerPoint = 16;
// Speed only. A grid laid over the middle of the crowd leaves out up to
// 1/StragglerShare of the points at either end of either axis; they are
// clamped into the border cells, which keeps the lists exact.
constexpr size_t StragglerShare = 32;

// Speed only. On the own-side path the points of up to MaxBlockCells cells
// side by side share one gathering of candidates, cells, sized so that
// about PointsPerBlock points share it; every cell more widens each row of
// candidates by a cell, which every point then scans.
constexpr int64_t MaxBlockCells = 4;
constexpr double PointsPerBlock = 64;
// Speed only. Both cores take runs of this many points from one counter on
// the own-side path: shorter runs balance better, longer ones touch the
// counter less.
constexpr size_t RunPoints = 64;

// Speed only. From this many set bits of a 64-bit word of candidates the
// AVX2 path takes the word's places off a table, a byte at a time, rather
// than bit by bit, bits.
constexpr int CrowdedWord = 12;

// Memory only. A list that grows gets a sixteenth and four entries more than
// it needs, so that a list growing by a few entries a frame does not move
// every frame.
constexpr size_t RoomShare = 16;
constexpr size_t RoomEntries = 4;

// Limit of a buffer. On two cores the entries a core would write into the
// other core's lists go to a spare buffer of this many slots, which is
// written round and never read (a power of two: the slot is masked).
constexpr int32_t SpareSlots = 1024;

} // namespace Grid

// ---- The edges of a frame (facsSteer/plate.cpp, facsSteer/edge*) ----------

namespace Edges {

// Speed only. Below this many lines (one a pair of neighbours) a frame draws
// its edges straight onto the canvas: any mask costs more to clear than it
// saves. From it, TLineMask or the edge painter.
constexpr int64_t FewEdgeLines = 4096;
// Speed only. The edge painter takes a plate whose lines are expected to
// paint each pixel at least this many times (TEdgePainter::Worthwhile);
// sparser plates take TLineMask, which is faster there.
constexpr double MinOverdraw = 8.0;
// Speed only. The lines of the first nodes, until they are expected to paint
// each pixel within their reach HeadPaints times, go into a byte per pixel
// without looking at the tiles: few tiles would be full before. HeadPaints
// is HeadPaintsPerDoubling times log2 of how many times all the lines are
// expected to paint each pixel, and at least HeadPaintsLeast: the denser the
// plate, the more each pixel left open after the head costs, whether it is
// settled on its own (SettleNodes) or by the turns. Measured with
// bench-plate, the open pixels settled: 2000 / 115 (39 paints) is fastest at
// about 8, 5000 / 115 (242) at 10, 10000 / 115 (978) and 10000 / 200 (4350)
// at 12 (15 slower).
constexpr double HeadPaintsLeast = 8.0;
constexpr double HeadPaintsPerDoubling = 1.1;
// Speed only. A pixel the head left open, at least SettleDepthShare of the
// attach distance deep in the box of all positions, is decided by the lines
// of the nodes near it, nearest first, looking at SettleNodes nodes at most;
// past that, and nearer the rim, it is left to the turns. Almost every such
// pixel is settled by the first node's lines. Measured with bench-plate:
// depths 0.4 to 0.9 of the attach distance are about as fast, 0.2 slower at
// every dense case; 4 to 64 nodes alike. Not where the reach exceeds
// SettleMaxReach, where the exact test of a line's pixel would leave 64 bits.
// Only where the lines of the nodes after the head (their lists halved: a
// little more than they are, since the lists hold the lines to the head
// too) are expected to paint each pixel SettleLeastPaints times: where they are fewer, an open pixel is often bare, and the
// browser's one core at 1000 / 115 (10 paints in all, 8 in the head) was 10 %
// slower settling.
constexpr double SettleDepthShare = 0.4;
constexpr double SettleLeastPaints = 8.0;
constexpr int64_t SettleNodes = 16;
constexpr int32_t SettleMaxReach = int32_t(1) << 28;
// Speed only. A core's settling tests at most SettleWorkShare times as many
// lines as the nodes after the head list, all its pixels together; past
// that its open pixels are left to the turns, which draw each of those
// lines once. So settling costs at most about what the turns would, also
// on plates where open pixels are many and each node's list is long (a few
// hundred nodes crowded within a large attach distance took five to
// fourteen times as long a frame before the cap).
constexpr double SettleWorkShare = 1.0;
// Speed only. A core makes its summed-area table of full tiles afresh once
// SummaryRefresh more tiles are full, or once 1/SummaryShare of those it
// knew open are, tiles. Until then it knows fewer full tiles than there
// are, which only skips less; late in a frame each open tile matters.
constexpr int32_t SummaryRefresh = 48;
constexpr int32_t SummaryShare = 16;
// Speed only. Nodes with fewer lines left than this test them against the
// covered square alone, lines; growing the square per quadrant costs more
// than it saves.
constexpr int64_t QuadrantMinLines = 64;
// Speed only. The split of the columns between the two cores moves this part
// of the way toward the share that would have balanced the last frame, and
// gives neither side more than ShareLimit of the nodes. A larger step
// follows a changing plate sooner and swings more on a noisy machine.
constexpr double ShareStep = 0.5;
constexpr double ShareLimit = 0.75;

} // namespace Edges

// ---- The frame step (facsSteer/commands.cpp) ---------------------------------

namespace Frame {

// Speed only. On a plate of at least this many nodes whose edges do not
// keep the second core busy (every way but the edge painter's), the second
// core draws the nodes while the first searches, nodes. Below it waking the
// helper costs more than the nodes' drawing.
constexpr int32_t NodesBesideSearchMin = 1000;

} // namespace Frame

} // namespace Tuning
