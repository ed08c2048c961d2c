// Phase 2b of the edge painter: the pixels the head leaves open, each
// decided on its own by the lines that can cover it, nearest nodes first.
// No Qt.
#include "edgeframe.h"

#include "../agenten/baseshape.h"
#include "../platform/linerule.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Whether the line rule puts a pixel of the line from a to b on (px, py).
bool Covers(TPoint a, TPoint b, int64_t px, int64_t py)
{
    const TLineAxes l = LineAxes(0, 0, a.X, a.Y, b.X, b.Y);
    const int64_t pu = l.XMajor ? px : py, pv = l.XMajor ? py : px;
    if (pu < l.U0 || pu > l.U1)
        return false;
    if (l.Du == 0)
        return pv == l.V0;
    // v(pu) = V0 + floor((2 (pu - U0) Dv + Du) / (2 Du)) is pv exactly when
    // the fraction's numerator lies in 2 Du (pv - V0) .. 2 Du (pv - V0 + 1) - 1.
    const int64_t num = 2 * (pu - l.U0) * l.Dv + l.Du, low = 2 * l.Du * (pv - l.V0);
    return num >= low && num < low + 2 * l.Du;
}

} // namespace

bool SettleLines(const int32_t* list, size_t n, const TPoint* positions, const int32_t* turns, int32_t head, TPoint a,
                 int64_t px, int64_t py)
{
    for (size_t k = 0; k < n; ++k) {
        const int32_t j = list[k];
        const TPoint b = positions[size_t(j)];
        if ((a.X < px) == (b.X < px) && a.X != px && b.X != px)
            continue; // both ends on one side
        if ((a.Y < py) == (b.Y < py) && a.Y != py && b.Y != py)
            continue;
        if (turns[j] < head)
            continue; // drawn in the head
        if (Covers(a, b, px, py))
            return true;
    }
    return false;
}

void TEdgeFrame::GridNodes()
{
    // The nodes after the head by the cell of side SettleSide they lie in,
    // within the box of all positions: a counting sort. None where the box
    // holds far more cells than nodes, or the lines are long enough for the
    // exact test's products to need more than 64 bits.
    const std::vector<TPoint>& positions = *in_.Positions;
    const int32_t placed = int32_t(order_.size());
    cellsW_ = cellsH_ = 0;
    settleBudget_ = forcedSettleNodes_ >= 0 ? forcedSettleNodes_ : Tuning::Edges::SettleNodes;
    settleDepth_ = forcedSettleNodes_ >= 0
                       ? 0
                       : int64_t(Tuning::Edges::SettleDepthShare * (double(in_.Reach) + 1.0));
    if (settleBudget_ == 0 || !near_ || head_ == 0 || head_ >= placed || in_.Reach > Tuning::Edges::SettleMaxReach)
        return;
    settleWork_ = -1;
    if (forcedSettleNodes_ < 0) {
        // Where the lines after the head are few, an open pixel is often
        // bare, and finding so costs more than the turns take.
        int64_t lines = 0;
        for (int32_t t = head_; t < placed; ++t)
            lines += int64_t(ListOf(order_[size_t(t)]).size());
        if (double(lines) / 2 * PairPixels(in_.Reach) < Tuning::Edges::SettleLeastPaints * openArea_)
            return;
        settleWork_ = int64_t(Tuning::Edges::SettleWorkShare * double(lines));
    }
    const int64_t w = ((boxX1_ - boxX0_) >> SettleShift) + 1, h = ((boxY1_ - boxY0_) >> SettleShift) + 1;
    if (w * h > 4 * int64_t(placed) + 4096)
        return;
    cellsW_ = w;
    cellsH_ = h;
    const auto cell = [&](TPoint p) {
        return size_t(((p.Y - boxY0_) >> SettleShift) * cellsW_ + ((p.X - boxX0_) >> SettleShift));
    };
    cellStart_.assign(size_t(w * h) + 1, 0);
    for (int32_t t = head_; t < placed; ++t)
        ++cellStart_[cell(positions[size_t(order_[size_t(t)])]) + 1];
    for (size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    cellNodes_.resize(size_t(placed - head_));
    cellFill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (int32_t t = head_; t < placed; ++t) {
        const int32_t i = order_[size_t(t)];
        cellNodes_[size_t(cellFill_[cell(positions[size_t(i)])]++)] = i;
    }
}

int TEdgeFrame::SettlePixel(int64_t px, int64_t py, int64_t& work) const
{
    // A line that covers (px, py) passes it at some share t of the way
    // from one end along the major axis, and within half a pixel of that
    // share along the minor one: the end it is nearer lies within
    // reach / 2 + 1 of the pixel along both axes, since the ends lie within
    // reach of each other. So the nodes that near the pixel, all of each
    // one's lines, meet every line that can cover it. The head's lines are
    // drawn; of the others both ends come after the head. The cells ring by
    // ring from the pixel's own, since a line from a near node is the
    // likeliest to pass.
    const std::vector<TPoint>& positions = *in_.Positions;
    const int64_t reach = in_.Reach / 2 + 1;
    const int64_t cx = (px - boxX0_) >> SettleShift, cy = (py - boxY0_) >> SettleShift;
    const int64_t cx0 = std::max<int64_t>((px - reach - boxX0_) >> SettleShift, 0);
    const int64_t cx1 = std::min<int64_t>((px + reach - boxX0_) >> SettleShift, cellsW_ - 1);
    const int64_t cy0 = std::max<int64_t>((py - reach - boxY0_) >> SettleShift, 0);
    const int64_t cy1 = std::min<int64_t>((py + reach - boxY0_) >> SettleShift, cellsH_ - 1);
    const int64_t rings = std::max(std::max(cx - cx0, cx1 - cx), std::max(cy - cy0, cy1 - cy));
    int64_t budget = settleBudget_;
    const auto inCell = [&](int64_t x, int64_t y) {
        // 1 covered, 0 none here, -1 out of budget.
        const size_t c = size_t(y * cellsW_ + x);
        for (int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
            const int32_t i = cellNodes_[size_t(k)];
            const TPoint a = positions[size_t(i)];
            if (std::llabs(a.X - px) > reach || std::llabs(a.Y - py) > reach)
                continue;
            const std::vector<int32_t>& list = ListOf(i);
            --budget;
            if (budget < 0)
                return -1;
            work += int64_t(list.size());
            if (settleLines_(list.data(), list.size(), positions.data(), turns_.data(), head_, a, px, py))
                return 1;
        }
        return 0;
    };
    for (int64_t r = 0; r <= rings; ++r)
        for (int64_t y = std::max(cy0, cy - r); y <= std::min(cy1, cy + r); ++y) {
            // The ring's top and bottom rows whole, the rows between at its two sides.
            const int64_t x0 = std::max(cx0, cx - r), x1 = std::min(cx1, cx + r);
            const bool whole = y == cy - r || y == cy + r;
            const int64_t step = whole ? 1 : 2 * r;
            for (int64_t x = whole ? x0 : cx - r; x <= x1; x += step) {
                if (x < x0)
                    continue;
                const int found = inCell(x, y);
                if (found != 0)
                    return found;
            }
        }
    return 0;
}

void TEdgeFrame::Settle(TEdgeCore& core) const
{
    // Each pixel still open at least settleDepth_ deep in the box of all
    // positions is marked when some line after the head covers it, decided
    // bare when none does, and left open for the turns when looking takes
    // more than settleBudget_ nodes. Those nearer the rim, where lines are
    // fewer and many pixels stay bare, cost more to look at than the turns,
    // which come to them first, take to decide them.
    if (cellsW_ == 0)
        return;
    const int64_t x0 = std::max(boxX0_ + settleDepth_ - core.Left, core.OpenX0);
    const int64_t x1 = std::min(boxX1_ - settleDepth_ - core.Left, core.OpenX1);
    const int64_t y0 = std::max(boxY0_ + settleDepth_, openY0_), y1 = std::min(boxY1_ - settleDepth_, openY1_);
    if (x0 > x1 || y0 > y1)
        return;
    int64_t work = 0; // lines tested so far
    for (int64_t ty = y0 >> TileShift; ty <= y1 >> TileShift; ++ty)
        for (int64_t tx = x0 >> TileShift; tx <= x1 >> TileShift; ++tx) {
            const size_t at = size_t(ty * core.TilesW + tx);
            uint64_t open = ~core.Marks[at], lined = 0, bare = 0;
            while (open != 0) {
                const int bit = __builtin_ctzll(open);
                open &= open - 1;
                const int64_t x = tx * TileSide + (bit & TileMask), y = ty * TileSide + (bit >> TileShift);
                if (x < x0 || x > x1 || y < y0 || y > y1)
                    continue;
                if (settleWork_ >= 0 && work > settleWork_)
                    break; // the rest of the open pixels to the turns
                const int found = SettlePixel(core.Left + x, y, work);
                if (found > 0)
                    lined |= uint64_t(1) << bit;
                else if (found == 0)
                    bare |= uint64_t(1) << bit;
            }
            core.Bare[at] |= bare;
            Add(core, at, lined | bare);
            if (settleWork_ >= 0 && work > settleWork_)
                return;
        }
}
