// Phase 2 of the edge painter: the first nodes' lines in a byte per pixel,
// gathered into the tile words. No Qt.
#include "edgeframe.h"

#include "../agenten/baseshape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

void TEdgeFrame::MarkHead(TEdgeCore& core)
{
    // Nothing here can fail between the first mark and the last clear, so the
    // marks are all zero again for the next frame.
    if (head_ == 0 || core.OpenX0 > core.OpenX1)
        return;
    const std::vector<TPoint>& positions = *in_.Positions;
    const int64_t stride = core.TilesW * TileSide, right = core.Width - 1;
    TLineMask mask(core.HeadMarks.data(), int(core.Width), int(height_), int(stride));
    for (int32_t turn = 0; turn < head_; ++turn) {
        const int32_t i = order_[size_t(turn)];
        const int64_t ax = positions[size_t(i)].X - core.Left, ay = positions[size_t(i)].Y;
        if (!WithinReach(core, ax, ay))
            continue;
        for (const int32_t j : ListOf(i)) {
            if (turns_[size_t(j)] <= turn)
                continue; // drawn at j's turn
            const TPoint b = positions[size_t(j)];
            const int64_t bx = b.X - core.Left;
            if ((ax < 0 && bx < 0) || (ax > right && bx > right))
                continue; // wholly in the other core's columns
            mask.Line(int32_t(ax), int32_t(ay), int32_t(bx), b.Y);
        }
    }
    GatherHead(core);
}

void TEdgeFrame::GatherHead(TEdgeCore& core)
{
    // Eight marks of a tile's row, each 0 or 1, are gathered into its eight
    // bits by one multiply: byte k lands on bit GatherShift + k, and no sum
    // carries.
    constexpr uint64_t Gather = 0x0102040810204080ull;
    constexpr int GatherShift = 64 - TileSide;
    const int64_t stride = core.TilesW * TileSide;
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
