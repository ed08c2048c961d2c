// Phase 3 of the edge painter and the boxes of phase 4: the summed table of
// full tiles, and the largest full boxes round a node. No Qt.
#include "edgeframe.h"

#include <algorithm>

void TEdgeFrame::Summarise(TEdgeCore& core) const
{
    const size_t stride = size_t(core.TilesW) + 1;
    core.Summed.resize(stride * (size_t(tilesH_) + 1));
    int32_t* s = core.Summed.data();
    std::fill(s, s + stride, 0); // the top row; each row below starts with 0 too
    for (int64_t ty = 0; ty < tilesH_; ++ty) {
        int32_t row = 0;
        s[(size_t(ty) + 1) * stride] = 0;
        const uint64_t* marks = core.Marks.data() + size_t(ty * core.TilesW);
        for (int64_t tx = 0; tx < core.TilesW; ++tx) {
            row += int32_t(marks[tx] == AllMarked);
            s[(size_t(ty) + 1) * stride + size_t(tx) + 1] = s[size_t(ty) * stride + size_t(tx) + 1] + row;
        }
    }
    core.FilledAtSummary = core.Filled;
    core.OpenAtSummary =
        int32_t(size_t(core.TilesW) * size_t(tilesH_)) - s[stride * size_t(tilesH_) + size_t(core.TilesW)];
}

int64_t TEdgeFrame::LargestFullBox(const TEdgeCore& core, int64_t x, int64_t y, int64_t reach) const
{
    // The boxes round a point only lose fullness as they grow: the largest
    // full one by halving, knowing the one of side reach is not full.
    if (!BoxFull(core, x, y, x, y))
        return -1;
    int64_t full = 0, open = reach;
    while (open - full > 1) {
        const int64_t mid = full + (open - full) / 2;
        if (BoxFull(core, x - mid, y - mid, x + mid, y + mid))
            full = mid;
        else
            open = mid;
    }
    return full;
}

void TEdgeFrame::GrowQuadrant(const TEdgeCore& core, int64_t x, int64_t y, int64_t signX, int64_t signY, int64_t reach,
                                int64_t& sideX, int64_t& sideY) const
{
    // The box from (x, y) to (x + signX * sideX, y + signY * sideY) is full;
    // it only loses fullness as it grows along either axis: first the
    // farthest full side along x by halving, then along y.
    const auto full = [&](int64_t w, int64_t h) {
        const int64_t x1 = x + signX * w, y1 = y + signY * h;
        return BoxFull(core, std::min(x, x1), std::min(y, y1), std::max(x, x1), std::max(y, y1));
    };
    const auto grow = [](int64_t known, int64_t limit, const auto& isFull) {
        if (isFull(limit))
            return limit;
        while (limit - known > 1) {
            const int64_t mid = known + (limit - known) / 2;
            if (isFull(mid))
                known = mid;
            else
                limit = mid;
        }
        return known;
    };
    sideX = grow(sideX, reach, [&](int64_t w) { return full(w, sideY); });
    sideY = grow(sideY, reach, [&](int64_t h) { return full(sideX, h); });
}
