// Phase 2 of the edge painter: the first nodes' lines in a byte per pixel,
// walked without clipping where they lie in the core's columns, gathered
// into the tile words. No Qt.
#include "edgeframe.h"

#include "../agenten/baseshape.h"

#include "../platform/linerule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// HeadWalk for one of its four cases, v found afresh at each pixel.
template <bool XMajor, bool Rising>
void HeadWalkOneWay(uint8_t* at, int shift, int64_t du, uint64_t p, uint64_t step, uint64_t m)
{
    for (int64_t k = 0; k <= du; ++k, p += step) {
        const int64_t rows = DividedQuotient(p, m); // not negative: shifted before its sign is taken
        if (XMajor)
            at[k + (Rising ? rows << shift : -(rows << shift))] = 1;
        else
            at[(k << shift) + (Rising ? rows : -rows)] = 1;
    }
}

} // namespace

void HeadWalk(uint8_t* marks, const THeadLine* lines, size_t count, int64_t du, uint64_t m, int shift,
              int64_t /*spare*/)
{
    for (size_t n = 0; n < count; ++n) {
        const THeadLine& line = lines[n];
        uint8_t* at = marks + line.Start;
        const bool rising = line.Dv >= 0;
        const uint64_t p = DividedStart(du, 2 * du, rising), step = uint64_t(2 * std::abs(int(line.Dv)));
        if (line.XMajor)
            rising ? HeadWalkOneWay<true, true>(at, shift, du, p, step, m)
                   : HeadWalkOneWay<true, false>(at, shift, du, p, step, m);
        else
            rising ? HeadWalkOneWay<false, true>(at, shift, du, p, step, m)
                   : HeadWalkOneWay<false, false>(at, shift, du, p, step, m);
    }
}

void TEdgeFrame::PrepareHeadWalk()
{
    // The multiplier of every den = 2 du of a line within reach, where the
    // quotient is exact for all of them (it is for the longest, so for all).
    // The walk finds its bytes by 32-bit indices.
    headMultipliers_.clear();
    const int64_t reach = in_.Reach;
    const size_t maskBytes = std::max(cores_[0].HeadMarks.size(), cores_[1].HeadMarks.size());
    if (head_ == 0 || reach < 1 || !DivideExact(2 * reach, reach + 1) || maskBytes > size_t(INT32_MAX))
        return;
    headMultipliers_.resize(size_t(reach) + 1);
    for (int64_t du = 1; du <= reach; ++du)
        headMultipliers_[size_t(du)] = DivideMultiplier(2 * du);
    for (TEdgeCore& core : cores_)
        core.HeadLines.resize(headMultipliers_.size());
}

bool TEdgeFrame::HeadLine(TEdgeCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1) const
{
    // The canvas's rule (linerule.h) with the ends in its order, to be walked
    // by the divided form of TCanvas's own walk from the first end: the same
    // pixels as TLineMask::Line, without its clipping, and the quotient's
    // multiplier from a table. Which axis is the longer and which end comes
    // first are as good as random from line to line: both are chosen by
    // masks, not branches.
    const auto pick = [](int64_t mask, int64_t ifSet, int64_t ifClear) { return ifClear ^ ((ifSet ^ ifClear) & mask); };
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t major = -int64_t(xMajor);
    // From end 0 to end 1 along u and v; end 1 comes first where u falls, or
    // stays and v falls.
    const int64_t du0 = pick(major, dx, dy), dv0 = pick(major, dy, dx);
    const int64_t swap = -int64_t(du0 < 0 || (du0 == 0 && dv0 < 0));
    const int64_t du = (du0 ^ swap) - swap, dv = (dv0 ^ swap) - swap;
    const int64_t firstX = pick(swap, x1, x0), firstY = pick(swap, y1, y0);
    const int64_t start = (firstY << core.HeadShift) + firstX;
    if (du == 0) {
        core.HeadMarks[size_t(start)] = 1;
        return true;
    }
    if (du >= int64_t(headMultipliers_.size()))
        return false;
    core.HeadLines[size_t(du)].push_back({int32_t(start), int16_t(dv), int16_t(xMajor)});
    return true;
}

int32_t TEdgeFrame::HeadNodes(double headPaints) const
{
    // The mask takes the lines in the core's own coordinates as 32-bit numbers.
    if (!near_)
        return 0;
    // They take the first turns in their own order, so that a head node's
    // lines to later turns are those to higher numbers.
    const int32_t placed = int32_t(std::min<size_t>(size_t(in_.Nodes->Count()), in_.Positions->size()));
    const double perLine = PairPixels(in_.Reach);
    if (headPaints < 0) {
        // By the density: see Tuning::Edges::HeadPaintsPerDoubling.
        int64_t lines = 0;
        for (int32_t i = 0; i < placed; ++i)
            lines += int64_t(ListOf(i).size());
        const double paints = double(lines) / 2 * perLine / std::max(openArea_, 1.0);
        headPaints = std::max(Tuning::Edges::HeadPaintsLeast,
                              Tuning::Edges::HeadPaintsPerDoubling * std::log2(std::max(paints, 1.0)));
    }
    const double wanted = headPaints * openArea_;
    double painted = 0;
    int32_t head = 0;
    for (; head < placed && painted < wanted; ++head) {
        const std::vector<int32_t>& list = ListOf(head);
        painted += double(list.end() - std::upper_bound(list.begin(), list.end(), head)) * perLine;
    }
    return head;
}

void TEdgeFrame::BatchHead(TEdgeCore& core, TLineMask& mask) const
{
    // Lines with both ends in the core's columns and on the canvas go to the
    // batches of the walk without clipping, the others into the mask now.
    // With the AVX2 walk, the entries of a node in the columns and on the
    // canvas are found eight at a time.
    const std::vector<TPoint>& positions = *in_.Positions;
    const int64_t right = core.Width - 1, bottom = height_ - 1;
    const bool walk = !headMultipliers_.empty(), wide = walk && headWalk_ != HeadWalk;
    for (int32_t i = 0; i < head_; ++i) {
        const TPoint a = positions[size_t(i)];
        const int64_t ax = a.X - core.Left, ay = a.Y;
        if (!WithinReach(core, ax, ay))
            continue;
        // The lines to lower numbers are drawn at their other end's turn.
        const std::vector<int32_t>& list = ListOf(i);
        const int32_t* later = list.data() + (std::upper_bound(list.begin(), list.end(), i) - list.begin());
        const size_t count = size_t(list.data() + list.size() - later);
        size_t done = 0;
        if (wide && ax >= 0 && ax <= right && ay >= 0 && ay <= bottom) {
            core.HeadEntries.resize(std::max(core.HeadEntries.size(), 4 * list.size()));
            int32_t* du = core.HeadEntries.data();
            int32_t *start = du + count, *dv = start + count, *xMajor = dv + count;
            done = HeadEntriesAvx2(later, count, positions.data(), core.Left, a, core.HeadShift, right, bottom, du,
                                   start, dv, xMajor);
            for (size_t k = 0; k < done; ++k) {
                if (du[k] > 0 && du[k] < int32_t(headMultipliers_.size())) {
                    core.HeadLines[size_t(du[k])].push_back({start[k], int16_t(dv[k]), int16_t(xMajor[k])});
                } else if (du[k] == 0) {
                    core.HeadMarks[size_t(start[k])] = 1;
                } else {
                    const TPoint b = positions[size_t(later[k])];
                    mask.Line(int32_t(ax), int32_t(ay), int32_t(b.X - core.Left), b.Y);
                }
            }
        }
        for (size_t k = done; k < count; ++k) {
            const TPoint b = positions[size_t(later[k])];
            const int64_t bx = b.X - core.Left;
            if ((ax < 0 && bx < 0) || (ax > right && bx > right))
                continue; // wholly in the other core's columns
            if (!walk || ax < 0 || ax > right || bx < 0 || bx > right || ay < 0 || ay > bottom || b.Y < 0 ||
                b.Y > bottom || !HeadLine(core, ax, ay, bx, b.Y))
                mask.Line(int32_t(ax), int32_t(ay), int32_t(bx), b.Y);
        }
    }
}

void TEdgeFrame::MarkHead(TEdgeCore& core)
{
    // The marks are all zero again for the next frame, and the batches empty,
    // also where keeping a line in its batch fails for want of memory.
    if (head_ == 0 || core.OpenX0 > core.OpenX1)
        return;
    uint8_t* marks = core.HeadMarks.data();
    TLineMask mask(marks, int(core.Width), int(height_), int(int64_t(1) << core.HeadShift));
    try {
        BatchHead(core, mask);
    } catch (...) {
        std::fill(core.HeadMarks.begin(), core.HeadMarks.end(), uint8_t(0));
        for (std::vector<THeadLine>& lines : core.HeadLines)
            lines.clear();
        throw;
    }
    // Batch by batch, each of one length.
    const int64_t spare = int64_t(core.HeadMarks.size()) - 1;
    for (size_t du = 1; du < core.HeadLines.size(); ++du) {
        std::vector<THeadLine>& lines = core.HeadLines[du];
        if (!lines.empty())
            headWalk_(marks, lines.data(), lines.size(), int64_t(du), headMultipliers_[du], core.HeadShift, spare);
        lines.clear();
    }
    // The spare bytes too are zero between frames: with another split they
    // may lie within the next frame's rows.
    std::fill(core.HeadMarks.end() - TileSide, core.HeadMarks.end(), uint8_t(0));
    GatherHead(core);
}

void TEdgeFrame::GatherHead(TEdgeCore& core)
{
    // Eight marks of a tile's row, each 0 or 1, are gathered into its eight
    // bits by one multiply: byte k lands on bit GatherShift + k, and no sum
    // carries.
    constexpr uint64_t Gather = 0x0102040810204080ull;
    constexpr int GatherShift = 64 - TileSide;
    const int64_t stride = int64_t(1) << core.HeadShift;
    uint8_t* marks = core.HeadMarks.data();
    for (int64_t ty = 0; ty < tilesH_; ++ty)
        for (int64_t tx = 0; tx < core.TilesW; ++tx) {
            uint64_t bits = 0;
            for (int r = 0; r < TileSide; ++r) {
                uint8_t* row = marks + (ty * TileSide + r) * stride + tx * TileSide;
                uint64_t eight;
                std::memcpy(&eight, row, sizeof eight);
                bits |= (eight * Gather >> GatherShift) << (r * TileSide);
                std::memset(row, 0, TileSide);
            }
            Add(core, size_t(ty * core.TilesW + tx), bits);
        }
}
