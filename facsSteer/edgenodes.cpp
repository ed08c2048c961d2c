// Phase 4 of the edge painter: per node, the skip tests, the covered square
// and quadrant boxes, and the lines they leave for the walk. No Qt.
#include "edgeframe.h"

#include "../agenten/baseshape.h"

#include <algorithm>
#include <cstdlib>

using namespace Tuning;

size_t Unsettled(const int32_t* list, size_t n, const TPoint* positions, TPoint a, const int64_t sideX[4],
                 const int64_t sideY[4], int32_t* left)
{
    size_t count = 0;
    for (size_t k = 0; k < n; ++k) {
        const TPoint b = positions[size_t(list[k])];
        const int64_t dx = int64_t(b.X) - a.X, dy = int64_t(b.Y) - a.Y;
        const int q = int(dx < 0) | int(dy < 0) << 1;
        left[count] = list[k];
        count += size_t((std::llabs(dx) > sideX[q]) | (std::llabs(dy) > sideY[q]));
    }
    return count;
}

void TEdgeFrame::PaintNodes(TEdgeCore& core)
{
    const int32_t placed = int32_t(std::min<size_t>(size_t(in_.Nodes->Count()), in_.Positions->size()));
    for (int32_t i = head_; i < placed; ++i) {
        PaintNode(core, i);
        const int32_t newlyFull = core.Filled - core.FilledAtSummary;
        if (newlyFull >= Edges::SummaryRefresh || (newlyFull > 0 && newlyFull * Edges::SummaryShare >= core.OpenAtSummary))
            Summarise(core);
    }
}

void TEdgeFrame::PaintNode(TEdgeCore& core, int32_t i)
{
    // A node whose box of side reach round it is off the core's columns, or
    // covered already, adds nothing. That is known before the node's list is
    // looked at.
    const std::vector<TPoint>& positions = *in_.Positions;
    const int32_t reach = in_.Reach;
    const TPoint a = positions[size_t(i)];
    const int64_t ax = a.X - core.Left, ay = a.Y;
    if (!WithinReach(core, ax, ay) || BoxFull(core, ax - reach, ay - reach, ax + reach, ay + reach))
        return;
    const std::vector<int32_t>& list = (*in_.Nodes)[i]->Neighbors;
    if (list.empty() || list.back() <= i)
        return; // the lines of this node's pairs are drawn from their lower ends
    // Lines that end in a covered box from the node add nothing either: per
    // quadrant round the node, the largest covered square grown sideways and
    // then up or down. That settles most lines with a few comparisons, picked
    // out without a branch, since which way each goes is as good as random.
    // Then the box test for those left.
    const int64_t covered = LargestFullBox(core, ax, ay, reach);
    const auto higher = std::upper_bound(list.begin(), list.end(), i);
    const size_t lines = size_t(list.end() - higher);
    int64_t sideX[4] = {covered, covered, covered, covered}, sideY[4] = {covered, covered, covered, covered};
    if (covered >= 0 && int64_t(lines) >= Edges::QuadrantMinLines)
        for (int q = 0; q < 4; ++q)
            GrowQuadrant(core, ax, ay, q & 1 ? -1 : 1, q & 2 ? -1 : 1, reach, sideX[q], sideY[q]);
    core.Unsettled.resize(std::max(core.Unsettled.size(), list.size()));
    int32_t* left = core.Unsettled.data();
    const size_t count = unsettled_(&*higher, lines, positions.data(), a, sideX, sideY, left);
    for (size_t k = 0; k < count; ++k) {
        const TPoint b = positions[size_t(left[k])];
        const int64_t bx = b.X - core.Left, by = b.Y;
        if (BoxFull(core, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)))
            continue;
        MarkLine(core, ax, ay, bx, by, covered);
    }
}
