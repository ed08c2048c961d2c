// Dense plates: every point writes its own list from a scan of the
// candidates around its block of cells. No Qt.
#include "neighbourgrid.h"
#include "neighbourgrid_loops.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

using namespace neighbourgrid;
using namespace Tuning;

namespace {

// The byte marks start on a boundary of the AVX2 loads.
constexpr uintptr_t MarksAlign = 32;

} // namespace

void TNeighbourGrid::BuildOwnSide(const std::vector<TPoint>& points,
                                  const std::vector<std::vector<int32_t>*>& lists)
{
    // Points are taken in grid order, so that the points of one block of
    // cells, which all look at the same cells around it, run one after the
    // other.
    const size_t n = lists.size();
    nearestKey_.resize(n);
    FindRowReach();
    ChooseBlockCells();
    const int parts = SplitOnCores(n) ? 2 : 1;
    for (int part = 0; part < parts; ++part)
        PrepareScratch(scratch_[part], n);
    // One set of loops for the whole plate, eight-wide when it may be.
#ifdef NEIGHBOURGRID_AVX2
    if (wide_) {
        OwnListsOnCores<TWideLoops>(points, lists, parts);
        return;
    }
#endif
    OwnListsOnCores<TPortableLoops>(points, lists, parts);
}

void TNeighbourGrid::FindRowReach()
{
    // A point m > 0 cells away along an axis lies more than (m - 1) cells
    // away along it, also where the border cells clamp (clamping only brings
    // cells closer). So cells (mx, my) away can hold a neighbour only when
    // the gaps that this leaves on both axes fit within the limit. Per row
    // offset: how far along the row such cells go.
    const auto gap = [this](int64_t m) { return m > 0 ? (m - 1) * size_ : 0; };
    rowReach_.clear();
    for (int64_t my = 0; gap(my) * gap(my) <= limit_; ++my) {
        int64_t mx = 0;
        while (gap(mx + 1) * gap(mx + 1) + gap(my) * gap(my) <= limit_)
            ++mx;
        rowReach_.push_back(mx);
    }
}

void TNeighbourGrid::ChooseBlockCells()
{
    // How many points share a point's cell, on average over the sample.
    const TSampled sharing = SampleOverPoints(cellOf_.size(), [this](size_t i) {
        return cellStart_[size_t(cellOf_[i]) + 1] - cellStart_[size_t(cellOf_[i])];
    });
    blockCells_ = std::clamp<int64_t>(int64_t(Grid::PointsPerBlock * sharing.Count / sharing.Sum), 1, Grid::MaxBlockCells);
}

void TNeighbourGrid::PrepareScratch(TScratch& s, size_t n)
{
    s.CandIndex.resize(n + Lanes); // flattening writes up to eight past its end
    s.CandX.resize(n + Lanes);     // and the eight-wide scan reads past its last
    s.CandY.resize(n + Lanes);
    s.HitIndex.resize(n + Lanes); // the eight-wide scan writes past its hits
    s.HitSquare.resize(n + Lanes);
    s.Bits.assign((n + WordBits - 1) / WordBits, 0);
    s.Marks.assign((n + WordBits - 1) / WordBits * WordBits + MarksAlign, 0); // room to align the start
}

template <class TLoops>
void TNeighbourGrid::OwnListsOnCores(const std::vector<TPoint>& points,
                                     const std::vector<std::vector<int32_t>*>& lists, int parts)
{
    const size_t n = lists.size();
    if (parts == 1) {
        OwnListsOf<TLoops>(points, lists, 0, n, scratch_[0]);
        return;
    }
    // Both cores take runs of points from one counter until none are left, so
    // a core that the machine lends to someone else for a while leaves its
    // share to the other. Who writes a list does not change it. A run ends
    // with a block, as each piece of a block gathers the points around it
    // anew, unless that block alone holds a run's worth of points.
    const auto edge = [&](size_t slot) {
        if (slot >= n)
            return n;
        const int64_t block = BlockOf(slot);
        const size_t start = size_t(cellStart_[size_t(block)]), end = BlockEnd(block);
        return start == slot || end - start > Grid::RunPoints ? slot : end;
    };
    std::atomic<size_t> next{0};
    Cores->Run([&](int part) {
        for (size_t from = next.fetch_add(Grid::RunPoints); from < n; from = next.fetch_add(Grid::RunPoints))
            OwnListsOf<TLoops>(points, lists, edge(from), edge(from + Grid::RunPoints), scratch_[part]);
    });
}

int64_t TNeighbourGrid::BlockOf(size_t slot) const
{
    const int64_t cell = cellOf_[size_t(sortedIndex_[slot])];
    return cell - cell % gridW_ % blockCells_;
}

size_t TNeighbourGrid::BlockEnd(int64_t block) const
{
    const int64_t cells = std::min(block % gridW_ + blockCells_, gridW_) - block % gridW_; // fewer at the row's end
    return size_t(cellStart_[size_t(block + cells)]);
}

template <class TLoops>
int32_t TNeighbourGrid::BlockCandidates(const std::vector<TPoint>& points, int64_t block, TScratch& s) const
{
    // The cells around that can hold a neighbour of a point in the block
    // make one run of slots per row. Their points, the block's own included,
    // go into the candidates in ascending order of position, off a map of
    // positions or sorted when few lie spread over many words.
    const int64_t cy = block / gridW_;
    const int64_t cx = block % gridW_, cxLast = std::min(cx + blockCells_ - 1, gridW_ - 1);
    const int64_t rows = int64_t(rowReach_.size()) - 1;
    int32_t* index = s.CandIndex.data();
    int32_t count = 0;
    int32_t lowest = std::numeric_limits<int32_t>::max(), highest = -1;
    for (int64_t gy = std::max<int64_t>(cy - rows, 0); gy <= std::min<int64_t>(cy + rows, gridH_ - 1); ++gy) {
        const int64_t across = rowReach_[size_t(std::abs(gy - cy))];
        const int64_t fromX = std::max<int64_t>(cx - across, 0), toX = std::min<int64_t>(cxLast + across, gridW_ - 1);
        const int32_t* start = cellStart_.data() + gy * gridW_;
        std::copy(sortedIndex_.begin() + start[fromX], sortedIndex_.begin() + start[toX + 1], index + count);
        count += start[toX + 1] - start[fromX];
        // A cell holds its points in ascending order: its first and last
        // are its lowest and highest.
        for (int64_t gx = fromX; gx <= toX; ++gx)
            if (start[gx] < start[gx + 1]) {
                lowest = std::min(lowest, sortedIndex_[size_t(start[gx])]);
                highest = std::max(highest, sortedIndex_[size_t(start[gx + 1] - 1)]);
            }
    }
    const size_t first = size_t(lowest) / WordBits, last = size_t(highest) / WordBits;
    if (SortBeatsBitmap(last - first + 1, size_t(count))) {
        std::sort(index, index + count);
    } else {
        uint8_t* marks = s.Marks.data() + (MarksAlign - reinterpret_cast<uintptr_t>(s.Marks.data()) % MarksAlign) % MarksAlign;
        TLoops::Order(index, count, first, last, s.Bits.data(), marks);
    }
    int32_t* xs = s.CandX.data();
    int32_t* ys = s.CandY.data();
    for (int32_t k = 0; k < count; ++k) {
        xs[k] = points[size_t(index[k])].X;
        ys[k] = points[size_t(index[k])].Y;
    }
    return count;
}

template <class TLoops>
void TNeighbourGrid::OwnListsOf(const std::vector<TPoint>& points, const std::vector<std::vector<int32_t>*>& lists,
                                size_t from, size_t to, TScratch& s)
{
    const int32_t* candIndex = s.CandIndex.data();
    for (size_t slot = from; slot < to;) {
        // The points of one block within the run share its candidates, which
        // come in ascending order: so does each point's list as it is scanned.
        const int64_t block = BlockOf(slot);
        const size_t end = std::min(BlockEnd(block), to);
        const int32_t count = BlockCandidates<TLoops>(points, block, s);
        int32_t self = 0; // where the point itself stands among the candidates
        int32_t before = -1;
        for (; slot < end; ++slot) {
            const size_t i = size_t(sortedIndex_[slot]);
            // The lists lie scattered over the nodes: ask for the next one's
            // while this one is scanned.
            if (slot + 2 < to)
                __builtin_prefetch(&lists[size_t(sortedIndex_[slot + 2])]);
            if (slot + 1 < to)
                __builtin_prefetch(lists[size_t(sortedIndex_[slot + 1])]);
            if (int32_t(i) < before)
                self = 0; // the next cell of the block
            before = int32_t(i);
            while (candIndex[self] != int32_t(i))
                ++self;
            OwnListOf<TLoops>(slot, self, count, *lists[i], s);
        }
    }
}

template <class TLoops>
void TNeighbourGrid::OwnListOf(size_t slot, int32_t self, int32_t count, std::vector<int32_t>& list, TScratch& s)
{
    // Every candidate but the point itself, the ones before it and the ones
    // after it.
    const int32_t reach = attach_ + 1; // beyond the attach distance on one axis is beyond the limit
    const int32_t limit = int32_t(limit_);
    int32_t* hitIndex = s.HitIndex.data();
    int32_t* hitSquare = s.HitSquare.data();
    const int32_t* candIndex = s.CandIndex.data();
    const int32_t* candX = s.CandX.data();
    const int32_t* candY = s.CandY.data();
    const int32_t x = sortedX_[slot], y = sortedY_[slot];
    int32_t least = std::numeric_limits<int32_t>::max();
    int32_t hits = TLoops::Scan(candX, candY, candIndex, 0, self, x, y, reach, limit, hitIndex, hitSquare, least);
    hits += TLoops::Scan(candX, candY, candIndex, self + 1, count, x, y, reach, limit, hitIndex + hits,
                         hitSquare + hits, least);

    const size_t i = size_t(sortedIndex_[slot]);
    if (hits == 0) {
        list.clear();
        nearestKey_[i] = NoNearest;
        return;
    }
    // The nearest: the smallest rounded distance, then the lowest position,
    // which is the first hit of it. All squares up to the largest that
    // rounds as the smallest one tie.
    const int32_t top = topSquare_[size_t(rounded_[size_t(least)])];
    const int32_t nearest = TLoops::FirstWithin(hitSquare, hits, top);
    nearestKey_[i] = NearestKey(rounded_[size_t(least)], hitIndex[nearest]);
    GrowList(list, size_t(hits));
    list.assign(hitIndex, hitIndex + hits);
}
