// Phase 4 of the edge painter: the order of the nodes, the pixels decided
// bare, per node the skip tests, the covered square and quadrant boxes, and
// the lines they leave for the walk. No Qt.
#include "edgeframe.h"

#include "../agenten/baseshape.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <thread>

using namespace Tuning;

size_t Unsettled(const int32_t* list, size_t n, const TPoint* positions, const int32_t* turns, int32_t turn, TPoint a,
                 const int64_t sideX[4], const int64_t sideY[4], int32_t* left)
{
    size_t count = 0;
    for (size_t k = 0; k < n; ++k) {
        const TPoint b = positions[size_t(list[k])];
        const int64_t dx = int64_t(b.X) - a.X, dy = int64_t(b.Y) - a.Y;
        const int q = int(dx < 0) | int(dy < 0) << 1;
        left[count] = list[k];
        count += size_t(((std::llabs(dx) > sideX[q]) | (std::llabs(dy) > sideY[q])) & (turns[list[k]] > turn));
    }
    return count;
}

const std::vector<int32_t>& TEdgeFrame::ListOf(int32_t i) const
{
    return (*in_.Nodes)[i]->Neighbors;
}

void TEdgeFrame::Order()
{
    // The head nodes first, by number. Then the others by their depth, how
    // far they lie inside the box of all positions (the least of their
    // distances to its four sides), least first, and by number within a
    // depth: a counting sort.
    const std::vector<TPoint>& positions = *in_.Positions;
    const int32_t placed = int32_t(std::min<size_t>(size_t(in_.Nodes->Count()), positions.size()));
    const auto depth = [&](const TPoint& p) {
        const int64_t d = std::min(std::min(p.X - boxX0_, boxX1_ - p.X), std::min(p.Y - boxY0_, boxY1_ - p.Y));
        return std::min(d, DepthCap);
    };
    order_.resize(size_t(placed));
    rim_.resize(size_t(placed));
    turns_.assign(positions.size(), INT32_MAX);
    for (int32_t i = 0; i < head_; ++i) {
        order_[size_t(i)] = i;
        rim_[size_t(i)] = depth(positions[size_t(i)]);
        turns_[size_t(i)] = i;
    }
    int64_t deepest = 0;
    for (int32_t i = head_; i < placed; ++i)
        deepest = std::max(deepest, depth(positions[size_t(i)]));
    depthCount_.assign(size_t(deepest) + 2, 0);
    depthCount_[0] = head_;
    for (int32_t i = head_; i < placed; ++i)
        ++depthCount_[size_t(depth(positions[size_t(i)])) + 1];
    for (size_t d = 1; d < depthCount_.size(); ++d)
        depthCount_[d] += depthCount_[d - 1];
    for (int32_t i = head_; i < placed; ++i) {
        const int64_t d = depth(positions[size_t(i)]);
        const int32_t turn = depthCount_[size_t(d)]++;
        order_[size_t(turn)] = i;
        rim_[size_t(turn)] = d;
        turns_[size_t(i)] = turn;
    }
}

void TEdgeFrame::OrderOnce()
{
    int expected = 0;
    if (ordered_.compare_exchange_strong(expected, 1)) {
        try {
            Order();
            GridNodes();
        } catch (...) {
            orderError_ = std::current_exception();
            ordered_.store(3);
            throw;
        }
        ordered_.store(2);
        return;
    }
    // The other core makes them; it is about as far into the frame.
    int now;
    while ((now = ordered_.load()) == 1)
        std::this_thread::yield();
    if (now == 3)
        std::rethrow_exception(orderError_);
}

void TEdgeFrame::DecideBox(TEdgeCore& core, int64_t x0, int64_t y0, int64_t x1, int64_t y1) const
{
    // The box in the core's coordinates, within its open pixels: those not
    // marked yet become bare, and all count as decided.
    x0 = std::max(x0, core.OpenX0);
    x1 = std::min(x1, core.OpenX1);
    y0 = std::max(y0, openY0_);
    y1 = std::min(y1, openY1_);
    if (x0 > x1 || y0 > y1)
        return;
    const auto span = [](int64_t first, int64_t from, int64_t to) {
        const int64_t lo = std::max<int64_t>(from - first, 0), hi = std::min<int64_t>(to - first, TileMask);
        return uint32_t((0xFFu >> (TileMask - (hi - lo))) << lo);
    };
    for (int64_t ty = y0 >> TileShift; ty <= y1 >> TileShift; ++ty) {
        const uint32_t rows = span(ty * TileSide, y0, y1);
        for (int64_t tx = x0 >> TileShift; tx <= x1 >> TileShift; ++tx) {
            const uint64_t bits = TileBits(rows, span(tx * TileSide, x0, x1));
            const size_t at = size_t(ty * core.TilesW + tx);
            core.Bare[at] |= bits & ~core.Marks[at];
            Add(core, at, bits);
        }
    }
}

void TEdgeFrame::Decide(TEdgeCore& core, int64_t depth) const
{
    // The pixels within depth of the box's rim are those outside its inner
    // box shrunk by depth + 1 on every side: what lies between the last
    // inner box and this one, as up to four boxes.
    if (depth <= core.Depth)
        return;
    const auto inner = [&](int64_t d, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) {
        x0 = boxX0_ + d + 1 - core.Left;
        x1 = boxX1_ - d - 1 - core.Left;
        y0 = boxY0_ + d + 1;
        y1 = boxY1_ - d - 1;
    };
    int64_t ox0, oy0, ox1, oy1, nx0, ny0, nx1, ny1;
    inner(core.Depth, ox0, oy0, ox1, oy1);
    inner(depth, nx0, ny0, nx1, ny1);
    core.Depth = depth;
    if (ox0 > ox1 || oy0 > oy1)
        return; // decided already
    if (nx0 > nx1 || ny0 > ny1) {
        DecideBox(core, ox0, oy0, ox1, oy1);
        return;
    }
    DecideBox(core, ox0, oy0, ox1, ny0 - 1); // above
    DecideBox(core, ox0, ny1 + 1, ox1, oy1); // below
    DecideBox(core, ox0, ny0, nx0 - 1, ny1); // left
    DecideBox(core, nx1 + 1, ny0, ox1, ny1); // right
}

void TEdgeFrame::PaintNodes(TEdgeCore& core)
{
    // Turn by turn, rim first. Once every node up to some depth has had its
    // turn, every pixel within that depth of the rim is decided (the note
    // says why), and the pixels no line marked there stay bare.
    const int32_t turns = int32_t(order_.size());
    for (int32_t turn = head_; turn < turns; ++turn) {
        Decide(core, rim_[size_t(turn)] - 1);
        PaintNode(core, turn);
        const int32_t newlyFull = core.Filled - core.FilledAtSummary;
        if (newlyFull >= Edges::SummaryRefresh || (newlyFull > 0 && newlyFull * Edges::SummaryShare >= core.OpenAtSummary))
            Summarise(core);
    }
}

void TEdgeFrame::PaintNode(TEdgeCore& core, int32_t turn)
{
    // A node whose box of side reach round it is off the core's columns, or
    // decided already, adds nothing. That is known before the node's list is
    // looked at.
    const std::vector<TPoint>& positions = *in_.Positions;
    const int32_t reach = in_.Reach, i = order_[size_t(turn)];
    const TPoint a = positions[size_t(i)];
    const int64_t ax = a.X - core.Left, ay = a.Y;
    if (!WithinReach(core, ax, ay) || BoxFull(core, ax - reach, ay - reach, ax + reach, ay + reach))
        return;
    const std::vector<int32_t>& list = ListOf(i);
    if (list.empty())
        return;
    // Lines that end in a covered box from the node add nothing either: per
    // quadrant round the node, the largest covered square grown sideways and
    // then up or down. That settles most lines with a few comparisons, picked
    // out without a branch, since which way each goes is as good as random.
    // The lines whose far end had its turn before were drawn then. Then the
    // box test for those left.
    const int64_t covered = LargestFullBox(core, ax, ay, reach);
    const size_t lines = list.size();
    int64_t sideX[4] = {covered, covered, covered, covered}, sideY[4] = {covered, covered, covered, covered};
    if (covered >= 0 && int64_t(lines) >= Edges::QuadrantMinLines)
        for (int q = 0; q < 4; ++q)
            GrowQuadrant(core, ax, ay, q & 1 ? -1 : 1, q & 2 ? -1 : 1, reach, sideX[q], sideY[q]);
    core.Unsettled.resize(std::max(core.Unsettled.size(), list.size()));
    int32_t* left = core.Unsettled.data();
    const size_t count = unsettled_(list.data(), lines, positions.data(), turns_.data(), turn, a, sideX, sideY, left);
    for (size_t k = 0; k < count; ++k) {
        const TPoint b = positions[size_t(left[k])];
        const int64_t bx = b.X - core.Left, by = b.Y;
        if (BoxFull(core, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)))
            continue;
        MarkLine(core, ax, ay, bx, by, covered);
    }
}
