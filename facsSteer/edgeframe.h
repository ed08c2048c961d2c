// The edge painter's own side: what each core keeps while it draws, the
// tile words, and the phases of one frame (edgepainter.h tells the scheme).
// Only the painter's files include this; the plate sees TEdgePainter alone.
// No Qt.
#pragma once

#include "edgepainter.h"

#include "../platform/twocores.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

// A tile is TileSide x TileSide pixels; its marks are one 64-bit word, bit
// TileSide r + c for row r and column c within the tile.
constexpr int TileShift = 3;
constexpr int TileSide = 1 << TileShift;
constexpr int TileMask = TileSide - 1; // a pixel's place within its tile along either axis
constexpr uint64_t AllMarked = ~uint64_t(0);
static_assert(TileSide * TileSide == 64, "a tile's marks are one 64-bit word");

// The bits of a tile word that lie in the rows set in rows (bit r for row r)
// and the columns set in columns (bit c for column c).
struct TRowSpread {
    uint64_t Rows[1 << TileSide];
    constexpr TRowSpread()
        : Rows{}
    {
        for (int rows = 0; rows < (1 << TileSide); ++rows)
            for (int r = 0; r < TileSide; ++r)
                if (rows >> r & 1)
                    Rows[rows] |= uint64_t(0xFF) << (r * TileSide);
    }
};
inline constexpr TRowSpread RowSpread;
inline uint64_t TileBits(uint32_t rows, uint32_t columns)
{
    return RowSpread.Rows[rows & 0xFFu] & (uint64_t(columns & 0xFFu) * 0x0101010101010101ull);
}

// The nodes after the head take their turns by depth in the box of all
// positions, the least first; depths from this one on count as one, and the
// pixels there are never decided bare.
constexpr int64_t DepthCap = int64_t(1) << 16;

// The cells in which the pixels the head left open look for nodes near them.
constexpr int SettleShift = 4;
constexpr int SettleSide = 1 << SettleShift;

// A pair within reach of each other covers about 0.6 times the attach
// distance (reach + 1) along its longer axis.
inline double PairPixels(int32_t reach)
{
    return 0.6 * (double(reach) + 1.0);
}

// The lines of node a, of turn turn, that are its to draw and that its
// quadrant boxes do not settle: those whose far end b comes later
// (turns[b] > turn) and lies beyond sideX[q] or sideY[q] of a along x or y,
// q the quadrant of b round a (bit 0 set left of a, bit 1 above it). Written
// to left in the order of list; returns how many. The AVX2 form may write up
// to seven entries past those left.
using TUnsettledLines = size_t (*)(const int32_t* list, size_t n, const TPoint* positions, const int32_t* turns,
                                   int32_t turn, TPoint a, const int64_t sideX[4], const int64_t sideY[4],
                                   int32_t* left);
size_t Unsettled(const int32_t* list, size_t n, const TPoint* positions, const int32_t* turns, int32_t turn, TPoint a,
                 const int64_t sideX[4], const int64_t sideY[4], int32_t* left);
// The AVX2 form where the processor has it and every position lies within
// NearBound, else the portable one.
TUnsettledLines ChooseUnsettled(bool allowAvx2, bool near);

// Whether one of the lines from a to the nodes list[0 .. n) whose far end
// takes its turn at head or later covers the pixel (px, py) by the line rule
// (platform/linerule.h). The AVX2 form takes eight lines at once in 32-bit
// lanes: every position within NearBound and the lines at most
// SettleLinesWideReach long along either axis.
using TSettleLines = bool (*)(const int32_t* list, size_t n, const TPoint* positions, const int32_t* turns,
                              int32_t head, TPoint a, int64_t px, int64_t py);
bool SettleLines(const int32_t* list, size_t n, const TPoint* positions, const int32_t* turns, int32_t head, TPoint a,
                 int64_t px, int64_t py);
constexpr int64_t SettleLinesWideReach = int64_t(1) << 14;
TSettleLines ChooseSettleLines(bool allowAvx2, bool near, int32_t reach);

// A line of the head waiting for its walk, in its byte mask's terms: its
// first end in the rule's order (linerule.h) at byte Start, Dv its rise along
// the minor axis, XMajor whether the major axis u is the mask's x. Its
// length along u is that of its batch.
struct THeadLine {
    int32_t Start;
    int16_t Dv;
    int16_t XMajor;
};
// The head lines of one length du >= 1 into the byte mask, rows of
// 1 << shift bytes: pixel k of a line, k = 0 .. du, at byte
//     Start + k along + (Dv < 0 ? -1 : 1) (floor(P_k / (2 du)) << across),
// along 1 and across shift where u is x, along a row and across 0 where it
// is y, P_k = DividedStart(du, 2 du, Dv >= 0) + 2 k |Dv|, divided by the
// multiply by m, exact for every k <= du. All of a batch share one length,
// so that the walk's loops run alike line after line. The AVX2 form finds
// eight pixels at once and writes the lanes past a line's end to byte spare,
// which lies outside the rows; every index, spare's included, fits 31 bits.
using THeadWalk = void (*)(uint8_t* marks, const THeadLine* lines, size_t count, int64_t du, uint64_t m, int shift,
                           int64_t spare);
void HeadWalk(uint8_t* marks, const THeadLine* lines, size_t count, int64_t du, uint64_t m, int shift, int64_t spare);
// The AVX2 form where the processor has it, else the portable one.
THeadWalk ChooseHeadWalk(bool allowAvx2);

// The batch entries of the head lines from a to the nodes list[0 .. n) in
// the terms of HeadLine, eight at a time, where a lies in the core's
// columns and on the canvas, every position within NearBound and the mask's
// indices within 31 bits: per line k, du[k] its length along the major axis
// (-1 where b lies off the core's columns or the canvas), start[k] the byte
// of its first end, dv[k] and xMajor[k] as in THeadLine. Returns how many
// lines it did, a multiple of eight; the rest are the caller's.
size_t HeadEntriesAvx2(const int32_t* list, size_t n, const TPoint* positions, int64_t left, TPoint a, int shift,
                       int64_t right, int64_t bottom, int32_t* du, int32_t* start, int32_t* dv, int32_t* xMajor);

// What one core keeps while it draws. It marks and paints only its own
// columns, Left .. Left + Width - 1 of the canvas, so that nothing it writes
// is read by the other; its coordinates start at Left.
struct TEdgeCore {
    int64_t Left = 0;
    int64_t Width = 0, TilesW = 0;
    // The columns that a line can reach: within the box of all positions
    // (none when OpenX0 > OpenX1).
    int64_t OpenX0 = 0, OpenX1 = -1;
    // Per tile, row after row: its marks, set where a pixel is decided:
    // marked by a line, out of reach, or left bare for good. A tile is full
    // when all 64 are set.
    std::vector<uint64_t> Marks;
    // Per tile, the pixels of the open box decided bare: settled so on their
    // own (phase 2b of the note), or within Depth of the box's rim and no
    // line marked them (phase 4a).
    std::vector<uint64_t> Bare;
    int64_t Depth = -1; // every pixel within this many of the box's rim is decided
    int32_t Filled = 0;             // tiles filled this frame
    std::vector<int32_t> Summed;    // full tiles above and left of each tile corner, (TilesW + 1) x (TilesH + 1)
    int32_t FilledAtSummary = 0;    // tiles filled when Summed was made
    int32_t OpenAtSummary = 0;      // tiles Summed knows open
    std::vector<int32_t> Unsettled; // the lines of one node that its covered box does not settle
    // A byte per pixel of the tiles, row after row, 1 << HeadShift bytes a
    // row (at least TilesW * TileSide), where the first nodes' lines go; all
    // zero between frames. Then TileSide spare bytes, written by the walk
    // but never read (THeadWalk), and cleared after it.
    std::vector<uint8_t> HeadMarks;
    int HeadShift = 0;
    // The head's lines for the walk, by their length along the major axis;
    // empty between frames.
    std::vector<std::vector<THeadLine>> HeadLines;
    std::vector<int32_t> HeadEntries; // scratch of HeadEntriesAvx2, four per line
    double Took = 0; // seconds from the frame's start to this core's end
};

// One frame of the painter, from Start to Finish, and what it keeps for the
// next: the tiles' memory and where to split the columns.
class TEdgeFrame {
public:
    TEdgeFrame() = default;
    TEdgeFrame(const TEdgeFrame&) = delete; // its job refers to it
    TEdgeFrame& operator=(const TEdgeFrame&) = delete;

    // The frame's inputs, which must stay as they are until Finish or Abandon.
    struct TInput {
        TCanvas* Canvas = nullptr;
        const TNodeList* Nodes = nullptr;
        const std::vector<TPoint>* Positions = nullptr;
        int32_t Reach = 0;
        TColor Color = 0;
    };

    void Start(const TInput& input, const TEdgePainter& options, TTwoCores& cores);
    void Finish();
    void Abandon();

private:
    // Preparation (edgepainter.cpp).
    void Prepare(int width, int height, const TEdgePainter& options);
    int64_t ChooseSplit(int64_t width, int64_t forced);
    // A core's columns and its byte mask's rows, in Start; its tile words,
    // on the core itself.
    void PrepareCore(TEdgeCore& core, int64_t left, int64_t width, int64_t minX, int64_t maxX);
    void LayTiles(TEdgeCore& core) const;
    void Balance();
    // One core's whole share of the frame, phase after phase.
    void DrawCore(int part);

    // The first nodes' byte mask (edgehead.cpp).
    int32_t HeadNodes(double headPaints) const;
    void MarkHead(TEdgeCore& core);
    void BatchHead(TEdgeCore& core, TLineMask& mask) const;
    void GatherHead(TEdgeCore& core);
    // The table the head's walk divides by, made in Start (none where it
    // cannot).
    void PrepareHeadWalk();
    // One head line with both ends in the core's columns and on the canvas
    // (core coordinates) into the core's batch of its length (a point into
    // the byte mask at once); false, with nothing kept, for a line longer
    // than the table knows.
    bool HeadLine(TEdgeCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;

    // The pixels the head leaves open, each decided on its own
    // (edgesettle.cpp): the nodes after the head by cell, made in Start, and
    // per core every open pixel marked, decided bare or, where that costs
    // too much, left to the turns.
    void GridNodes();
    void Settle(TEdgeCore& core) const;
    // 1 when a line after the head covers the pixel (canvas coordinates), 0
    // when none does, -1 when looking ran out of its budget.
    int SettlePixel(int64_t px, int64_t py, int64_t& work) const;

    // The summed table and the covered boxes (edgetiles.cpp).
    void Summarise(TEdgeCore& core) const;
    // Whether every tile that the box x0 .. x1, y0 .. y1 (core coordinates)
    // touches was full when Summed was made.
    bool BoxFull(const TEdgeCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;
    int64_t LargestFullBox(const TEdgeCore& core, int64_t x, int64_t y, int64_t reach) const;
    void GrowQuadrant(const TEdgeCore& core, int64_t x, int64_t y, int64_t signX, int64_t signY, int64_t reach,
                      int64_t& sideX, int64_t& sideY) const;
    static void Add(TEdgeCore& core, size_t at, uint64_t bits);

    // The order of the nodes: the head by number, then the others rim first
    // (edgenodes.cpp). OrderOnce makes it, and the cells of the settling,
    // on whichever core comes to it first, after its head, which needs
    // neither; the other waits for it.
    void Order();
    void OrderOnce();
    // Decides every open pixel of the core within depth of the box's rim:
    // those not marked yet stay bare.
    void Decide(TEdgeCore& core, int64_t depth) const;
    void DecideBox(TEdgeCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;
    // The one place the painter reads a node's neighbours.
    const std::vector<int32_t>& ListOf(int32_t i) const;

    // Per node, the skip tests and the lines left (edgenodes.cpp).
    // Whether a node at (x, y), in the core's coordinates, has lines that can
    // reach the core's columns.
    bool WithinReach(const TEdgeCore& core, int64_t x, int64_t y) const;
    void PaintNodes(TEdgeCore& core);
    void PaintNode(TEdgeCore& core, int32_t turn);

    // The run walk through open tiles (edgewalk.cpp). Marks the line from
    // (x0, y0) to (x1, y1) in the core's coordinates but for the pixels
    // within covered of (x0, y0) along both axes, which are marked already.
    void MarkLine(TEdgeCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t covered);
    template <bool XMajor, class TFill>
    void MarkRun(TEdgeCore& core, int64_t u, int64_t vMin, int64_t vMax, const TFill& fill);
    template <bool XMajor, bool Rising>
    void WalkDivided(TEdgeCore& core, int64_t u, int64_t uTo, int64_t v, uint64_t p, uint64_t step, int64_t den,
                     int64_t vHi);
    template <bool XMajor>
    void WalkCarried(TEdgeCore& core, int64_t u, int64_t uTo, int64_t v, int64_t rem, int64_t twiceDv, int64_t den,
                     int64_t vHi);

    // The paint (edgepainter.cpp).
    void PaintMarks(const TEdgeCore& core) const;

    TInput in_;
    int32_t head_ = 0; // turns whose nodes' lines go into the byte mask
    std::vector<uint64_t> headMultipliers_; // DivideMultiplier(2 du) for each du within reach
    // The box of all positions.
    int64_t boxX0_ = 0, boxY0_ = 0, boxX1_ = -1, boxY1_ = -1;
    // The nodes in the order they are drawn, the head by number and then the
    // others rim first: order_[t] is the node of turn t, rim_[t] its depth in
    // the box (capped at DepthCap), turns_[i] the turn of node i (INT32_MAX
    // for a position beyond the nodes), so that a pair's line is drawn at the
    // earlier of its two turns.
    std::vector<int32_t> order_, turns_;
    std::vector<int64_t> rim_;
    std::vector<int32_t> depthCount_; // scratch of the counting sort
    // The nodes after the head by cell of the box of all positions, a cell
    // SettleSide pixels square, row after row: cell c holds cellNodes_[k]
    // for k from cellStart_[c] to cellStart_[c + 1] - 1. No cells
    // (cellsW_ == 0) where the open pixels are left to the turns.
    int64_t cellsW_ = 0, cellsH_ = 0;
    int64_t settleBudget_ = 0, settleDepth_ = 0; // nodes a pixel may look at; the least depth of one looked at
    int64_t settleWork_ = -1; // lines a core may test settling, all its pixels together; -1 no bound
    std::vector<int32_t> cellStart_, cellNodes_, cellFill_;
    int64_t forcedSettleNodes_ = -1; // TEdgePainter::ForcedSettleNodes
    // Whether the order and the cells are made: 0 not begun, 1 being made,
    // 2 made, 3 failed with orderError_.
    std::atomic<int> ordered_{0};
    std::exception_ptr orderError_;
    // The canvas's rows in tiles, and those a line can reach: within the box
    // of all positions (none when openY0_ > openY1_).
    int64_t height_ = 0, tilesH_ = 0;
    int64_t openY0_ = 0, openY1_ = -1;
    bool near_ = false;   // every position within NearBound
    double openArea_ = 0; // pixels a line can reach, both cores together
    TUnsettledLines unsettled_ = Unsettled;
    TSettleLines settleLines_ = SettleLines;
    THeadWalk headWalk_ = HeadWalk;
    TEdgeCore cores_[2];
    double leftShare_ = 0.5;       // of the nodes, left of the split, for both cores to take as long; half at first
    std::vector<int64_t> columns_; // scratch: the x of every position
    // The canvas is the plate's until Finish: the second core waits for it
    // before it paints.
    THandOff canvas_;
    TTwoCores* twoCores_ = nullptr; // while a frame runs
    std::chrono::steady_clock::time_point started_;
    std::function<void(int)> job_ = [this](int part) { DrawCore(part); };
};

inline void TEdgeFrame::Add(TEdgeCore& core, size_t at, uint64_t bits)
{
    const uint64_t now = core.Marks[at];
    core.Marks[at] = now | bits;
    core.Filled += int32_t(now != AllMarked && (now | bits) == AllMarked);
}

inline bool TEdgeFrame::BoxFull(const TEdgeCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1) const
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

inline bool TEdgeFrame::WithinReach(const TEdgeCore& core, int64_t x, int64_t y) const
{
    // Every line of a node lies in the box of side reach round it.
    const int32_t reach = in_.Reach;
    return y + reach >= 0 && y - reach < height_ && x + reach >= 0 && x - reach < core.Width;
}
