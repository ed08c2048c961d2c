#include "neighbourgrid.h"

#include "../platform/rtl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A grid larger than this many cells for the plate costs more to clear than
// it saves; the cells then grow beyond the attach distance.
constexpr int64_t MinCellBudget = 1 << 16;
constexpr int64_t CellsPerPoint = 16;

inline uint64_t NearestKey(int32_t rounded, int32_t index)
{
    return (uint64_t(uint32_t(rounded)) << 32) | uint32_t(index);
}

constexpr uint64_t NoNearest = std::numeric_limits<uint64_t>::max();

} // namespace

int64_t TNeighbourGrid::CellX(int64_t x) const
{
    // Clamping keeps cells of points within one cell of each other so, and
    // never shrinks the gap between far ones: both searches stay exact for
    // points beyond the grid, they only find them in the border cells.
    int64_t c = x - originX_;
    c = c >= 0 ? c / size_ : -((-c + size_ - 1) / size_);
    return std::clamp<int64_t>(c, 0, gridW_ - 1);
}

int64_t TNeighbourGrid::CellY(int64_t y) const
{
    int64_t c = y - originY_;
    c = c >= 0 ? c / size_ : -((-c + size_ - 1) / size_);
    return std::clamp<int64_t>(c, 0, gridH_ - 1);
}

void TNeighbourGrid::Build(const std::vector<TPoint>& points, int32_t attach,
                           const std::vector<std::vector<int32_t>*>& lists)
{
    if (attach != attach_ || rounded_.empty()) {
        // d rounds below A exactly when d^2 <= A^2 - A: the root of A^2 - A + 1/4
        // is A - 1/2, and no integer lies between.
        attach_ = attach;
        limit_ = int64_t(attach) * attach - attach;
        rounded_.resize(size_t(limit_) + 1);
        for (int64_t q = 0; q <= limit_; ++q)
            rounded_[size_t(q)] = RoundHalfEven(std::sqrt(double(q)));
    }
    const size_t n = points.size();
    nearestIndex_.resize(n);
    nearestDist_.resize(n);
    Layout(points, attach);
    FindPairs(points);
    FillLists(lists);

    // The nearest point of a point with neighbours is one of them; the others
    // look further out, ring by ring.
    for (size_t i = 0; i < n; ++i) {
        if (nearestKey_[i] == NoNearest)
            NearestByRings(points, int32_t(i));
        if (nearestKey_[i] == NoNearest) {
            nearestIndex_[i] = -1;
            nearestDist_[i] = NearestLimit;
        } else {
            nearestIndex_[i] = int32_t(uint32_t(nearestKey_[i]));
            nearestDist_[i] = int32_t(nearestKey_[i] >> 32);
        }
    }
}

void TNeighbourGrid::Layout(const std::vector<TPoint>& points, int32_t attach)
{
    const size_t n = points.size();
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (n > 0) {
        const auto [lx, hx] = std::minmax_element(points.begin(), points.end(),
                                                  [](const TPoint& a, const TPoint& b) { return a.X < b.X; });
        const auto [ly, hy] = std::minmax_element(points.begin(), points.end(),
                                                  [](const TPoint& a, const TPoint& b) { return a.Y < b.Y; });
        minX = lx->X, maxX = hx->X, minY = ly->Y, maxY = hy->Y;
    }
    const int64_t budget = std::max<int64_t>(MinCellBudget, CellsPerPoint * int64_t(n));
    const auto cells = [](int64_t lo, int64_t hi, int64_t size) { return (hi - lo) / size + 1; };

    size_ = attach;
    if (double(cells(minX, maxX, size_)) * double(cells(minY, maxY, size_)) > double(budget)) {
        // A few points far off the plate would stretch the grid over nothing:
        // lay it over the middle of the crowd and clamp the stragglers in.
        std::vector<int32_t> xs(n), ys(n);
        for (size_t i = 0; i < n; ++i) {
            xs[i] = points[i].X;
            ys[i] = points[i].Y;
        }
        const size_t cut = n / 32;
        const auto at = [](std::vector<int32_t>& v, size_t k) {
            std::nth_element(v.begin(), v.begin() + ptrdiff_t(k), v.end());
            return int64_t(v[k]);
        };
        minX = at(xs, cut), maxX = at(xs, n - 1 - cut);
        minY = at(ys, cut), maxY = at(ys, n - 1 - cut);
        // Still too wide: larger cells, at most the root of the budget along
        // either side. Any size of at least the attach distance keeps every
        // pair within neighbouring cells.
        const int64_t side = int64_t(std::sqrt(double(budget)));
        size_ = std::max<int64_t>(attach, std::max(maxX - minX, maxY - minY) / side + 1);
    }
    originX_ = minX;
    originY_ = minY;
    gridW_ = cells(minX, maxX, size_);
    gridH_ = cells(minY, maxY, size_);

    // Counting sort of the points into their cells, ascending positions within a cell.
    const size_t cellCount = size_t(gridW_ * gridH_);
    cellOf_.resize(n);
    cellStart_.assign(cellCount + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const int32_t cell = int32_t(CellY(points[i].Y) * gridW_ + CellX(points[i].X));
        cellOf_[i] = cell;
        ++cellStart_[size_t(cell) + 1];
    }
    for (size_t c = 0; c < cellCount; ++c)
        cellStart_[c + 1] += cellStart_[c];
    sortedX_.resize(n);
    sortedY_.resize(n);
    sortedIndex_.resize(n);
    std::vector<int32_t>& cursor = pairStart_; // scratch here; FindPairs fills it afresh
    cursor.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = size_t(cursor[size_t(cellOf_[i])]++);
        sortedX_[at] = points[i].X;
        sortedY_[at] = points[i].Y;
        sortedIndex_[at] = int32_t(i);
    }
}

void TNeighbourGrid::FindPairs(const std::vector<TPoint>& points)
{
    const size_t n = points.size();
    pairStart_.resize(n);
    pairEnd_.resize(n);
    // Large plates split the points in two halves, one for each core, each
    // with its own pairs, counts and nearest candidates, joined afterwards.
    const int parts = n >= TwoCoreMinPoints && Cores ? 2 : 1;
    for (int part = 0; part < parts; ++part) {
        TPart& p = parts_[part];
        p.From = n * size_t(part) / size_t(parts);
        p.To = n * size_t(part + 1) / size_t(parts);
        p.Pairs.clear();
        p.LowerCount.assign(n, 0);
        p.NearestKey.assign(n, NoNearest);
        p.Above.assign(cellStart_.begin(), cellStart_.end() - 1);
        p.HitAt.resize(n + 1);
        p.HitSquare.resize(n + 1);
    }
    if (parts == 2)
        Cores->Run([&](int part) { FindPairsOf(points, parts_[part]); });
    else
        FindPairsOf(points, parts_[0]);

    lowerCount_.assign(parts_[0].LowerCount.begin(), parts_[0].LowerCount.end());
    nearestKey_.assign(parts_[0].NearestKey.begin(), parts_[0].NearestKey.end());
    for (int part = 1; part < parts; ++part)
        for (size_t i = 0; i < n; ++i) {
            lowerCount_[i] += parts_[part].LowerCount[i];
            nearestKey_[i] = std::min(nearestKey_[i], parts_[part].NearestKey[i]);
        }
    if (parts == 1)
        parts_[1].From = parts_[1].To = 0; // FillLists walks both parts
}

void TNeighbourGrid::FindPairsOf(const std::vector<TPoint>& points, TPart& p)
{
    const int64_t limit = limit_;
    const int32_t* rounded = rounded_.data();
    int32_t* hitAt = p.HitAt.data();
    int32_t* hitSquare = p.HitSquare.data();
    uint64_t* nearestKey = p.NearestKey.data();
    int32_t* lowerCount = p.LowerCount.data();

    // Every point looks at the cells around its own for higher positions, so
    // each pair is found once, from its lower point, in ascending order of it.
    // A cell lists its points in ascending order and the points come in
    // ascending order, so each cell keeps where its higher points begin and
    // that mark only moves forward.
    const int64_t reach = int64_t(attach_) + 1; // beyond the attach distance on one axis is beyond the limit
    for (size_t i = p.From; i < p.To; ++i) {
        pairStart_[i] = int32_t(p.Pairs.size());
        const int64_t x = points[i].X, y = points[i].Y;
        const int64_t cx = cellOf_[i] % gridW_, cy = cellOf_[i] / gridW_;
        const int64_t fromX = std::max<int64_t>(cx - 1, 0), toX = std::min<int64_t>(cx + 1, gridW_ - 1);
        const int64_t fromY = std::max<int64_t>(cy - 1, 0), toY = std::min<int64_t>(cy + 1, gridH_ - 1);
        uint64_t best = nearestKey[i];
        for (int64_t gy = fromY; gy <= toY; ++gy) {
            for (int64_t gx = fromX; gx <= toX; ++gx) {
                const size_t cell = size_t(gy * gridW_ + gx);
                int32_t from = p.Above[cell];
                const int32_t to = cellStart_[cell + 1];
                while (from < to && sortedIndex_[size_t(from)] <= int32_t(i))
                    ++from;
                p.Above[cell] = from;
                // First the candidates within reach, without a branch that
                // the processor could not foresee; then the pairs they make.
                // Offsets are clamped so that far points cannot overflow the
                // square and still land beyond the limit.
                int32_t hits = 0;
                for (int32_t k = from; k < to; ++k) {
                    const int64_t dx = std::clamp<int64_t>(sortedX_[size_t(k)] - x, -reach, reach);
                    const int64_t dy = std::clamp<int64_t>(sortedY_[size_t(k)] - y, -reach, reach);
                    const int64_t q = dx * dx + dy * dy;
                    hitAt[hits] = k;
                    hitSquare[hits] = int32_t(q);
                    hits += int32_t(q <= limit);
                }
                for (int32_t h = 0; h < hits; ++h) {
                    const int32_t j = sortedIndex_[size_t(hitAt[h])];
                    p.Pairs.push_back(j);
                    ++lowerCount[j];
                    const int32_t r = rounded[hitSquare[h]];
                    best = std::min(best, NearestKey(r, j));
                    nearestKey[j] = std::min(nearestKey[j], NearestKey(r, int32_t(i)));
                }
            }
        }
        nearestKey[i] = best;
        pairEnd_[i] = int32_t(p.Pairs.size());
    }
}

void TNeighbourGrid::FillLists(const std::vector<std::vector<int32_t>*>& lists)
{
    // Every list is sized first and then written through plain pointers kept
    // side by side, not through the scattered vectors.
    const size_t n = lists.size();
    listData_.resize(n);
    listFill_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        std::vector<int32_t>& list = *lists[i];
        const size_t degree = size_t(lowerCount_[i]) + size_t(pairEnd_[i] - pairStart_[i]);
        list.clear();
        if (list.capacity() < degree)
            list.reserve(degree + degree / 16 + 4); // a little room for the next frames
        list.resize(degree);
        listData_[i] = list.data();
    }
    // Lower neighbours: pairs come grouped by their lower point in ascending
    // order, so each higher point's list grows in ascending order.
    for (const TPart& p : parts_)
        for (size_t i = p.From; i < p.To; ++i)
            for (int32_t k = pairStart_[i]; k < pairEnd_[i]; ++k) {
                const size_t j = size_t(p.Pairs[size_t(k)]);
                listData_[j][listFill_[j]++] = int32_t(i);
            }
    // Higher neighbours: walking the points upwards and handing each one to
    // its lower neighbours appends them in ascending order too.
    for (size_t j = 0; j < n; ++j) {
        const int32_t* lower = listData_[j];
        for (int32_t k = 0; k < lowerCount_[j]; ++k) {
            const size_t i = size_t(lower[k]);
            listData_[i][listFill_[i]++] = int32_t(j);
        }
    }
}

void TNeighbourGrid::NearestByRings(const std::vector<TPoint>& points, int32_t i)
{
    // Ring k holds the cells k steps away; a point there lies more than
    // (k - 1) cells away, so its rounded distance is at least (k - 1) * size_.
    // Rings go on while they can still hold the smallest distance found so
    // far, since an equal distance at a lower position wins too.
    const int64_t x = points[size_t(i)].X, y = points[size_t(i)].Y;
    const int64_t cx = cellOf_[size_t(i)] % gridW_, cy = cellOf_[size_t(i)] / gridW_;
    const int64_t reach = std::max({cx, gridW_ - 1 - cx, cy, gridH_ - 1 - cy});
    uint64_t best = NoNearest;
    int64_t bestDist = NearestLimit - 1;
    const auto visit = [&](int64_t gx, int64_t gy) {
        const size_t cell = size_t(gy * gridW_ + gx);
        for (int32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
            const int32_t j = sortedIndex_[size_t(k)];
            if (j == i)
                continue;
            const int32_t r = Distance(int32_t(x), int32_t(y), sortedX_[size_t(k)], sortedY_[size_t(k)]);
            if (r >= NearestLimit)
                continue;
            const uint64_t key = NearestKey(r, j);
            if (key < best) {
                best = key;
                bestDist = r;
            }
        }
    };
    for (int64_t k = 0; k <= reach; ++k) {
        if ((k - 1) * size_ > bestDist)
            break;
        const int64_t x0 = cx - k, x1 = cx + k, y0 = cy - k, y1 = cy + k;
        for (int64_t gx = std::max<int64_t>(x0, 0); gx <= std::min(x1, gridW_ - 1); ++gx) {
            if (y0 >= 0)
                visit(gx, y0);
            if (k > 0 && y1 < gridH_)
                visit(gx, y1);
        }
        for (int64_t gy = std::max<int64_t>(y0 + 1, 0); gy <= std::min(y1 - 1, gridH_ - 1); ++gy) {
            if (x0 >= 0)
                visit(x0, gy);
            if (k > 0 && x1 < gridW_)
                visit(x1, gy);
        }
    }
    nearestKey_[size_t(i)] = best;
}
