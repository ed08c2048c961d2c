// The cell layout of the neighbour grid, the expected degree read off it,
// and the nearest points of points without neighbours, ring by ring. No Qt.
#include "neighbourgrid.h"
#include "neighbourgrid_loops.h"

#include "../platform/bounds.h"
#include "../platform/rtl.h"

#include <cmath>

using namespace neighbourgrid;
using namespace Tuning;

namespace {

constexpr double Pi = 3.14159265358979;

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

void TNeighbourGrid::Layout(const std::vector<TPoint>& points, int32_t cellSize)
{
    PlaceGrid(points, cellSize);
    SortIntoCells(points);
}

void TNeighbourGrid::PlaceGrid(const std::vector<TPoint>& points, int32_t cellSize)
{
    // The box of all the points, and whether it lies near enough to the
    // origin for the eight-wide loops.
    const size_t n = points.size();
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (n > 0) {
        const auto [lx, hx] = std::minmax_element(points.begin(), points.end(),
                                                  [](const TPoint& a, const TPoint& b) { return a.X < b.X; });
        const auto [ly, hy] = std::minmax_element(points.begin(), points.end(),
                                                  [](const TPoint& a, const TPoint& b) { return a.Y < b.Y; });
        minX = lx->X, maxX = hx->X, minY = ly->Y, maxY = hy->Y;
    }
    nearOrigin_ = WithinNearBound(minX, minY) && WithinNearBound(maxX, maxY);
    const int64_t budget = std::max<int64_t>(Grid::MinCellBudget, Grid::CellsPerPoint * int64_t(n));
    const auto cells = [](int64_t lo, int64_t hi, int64_t size) { return (hi - lo) / size + 1; };

    size_ = cellSize;
    if (double(cells(minX, maxX, size_)) * double(cells(minY, maxY, size_)) > double(budget)) {
        // A few points far off the plate would stretch the grid over nothing:
        // lay it over the middle of the crowd and clamp the stragglers in.
        std::vector<int32_t> xs(n), ys(n);
        for (size_t i = 0; i < n; ++i) {
            xs[i] = points[i].X;
            ys[i] = points[i].Y;
        }
        const size_t cut = n / Grid::StragglerShare;
        const auto nth = [](std::vector<int32_t>& v, size_t k) {
            std::nth_element(v.begin(), v.begin() + ptrdiff_t(k), v.end());
            return int64_t(v[k]);
        };
        minX = nth(xs, cut), maxX = nth(xs, n - 1 - cut);
        minY = nth(ys, cut), maxY = nth(ys, n - 1 - cut);
        // Still too wide: larger cells, at most the root of the budget along
        // either side. Any size of at least the one asked for keeps every
        // pair within neighbouring cells.
        const int64_t side = int64_t(std::sqrt(double(budget)));
        size_ = std::max<int64_t>(cellSize, std::max(maxX - minX, maxY - minY) / side + 1);
    }
    originX_ = minX;
    originY_ = minY;
    gridW_ = cells(minX, maxX, size_);
    gridH_ = cells(minY, maxY, size_);
}

void TNeighbourGrid::SortIntoCells(const std::vector<TPoint>& points)
{
    // Counting sort of the points into their cells, ascending positions within a cell.
    const size_t n = points.size();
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

double TNeighbourGrid::ExpectedDegree() const
{
    // The points in the 3 x 3 cells around a point, scaled down to the disc
    // of the attach distance as if they were spread evenly.
    const size_t n = cellOf_.size();
    if (n == 0)
        return 0;
    const TSampled candidates = SampleOverPoints(n, [this](size_t i) {
        const int64_t cx = cellOf_[i] % gridW_, cy = cellOf_[i] / gridW_;
        const int64_t fromX = std::max<int64_t>(cx - 1, 0), toX = std::min<int64_t>(cx + 1, gridW_ - 1);
        int32_t around = 0;
        for (int64_t gy = std::max<int64_t>(cy - 1, 0); gy <= std::min<int64_t>(cy + 1, gridH_ - 1); ++gy)
            around += cellStart_[size_t(gy * gridW_ + toX + 1)] - cellStart_[size_t(gy * gridW_ + fromX)];
        return around;
    });
    const double disc = Pi * double(attach_) * double(attach_);
    const double samples = candidates.Count;
    return (candidates.Sum - samples) / samples * disc / (Grid::SampledCells * double(size_) * double(size_));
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
    int64_t bestDist = Grid::NearestLimit - 1;
    const auto visit = [&](int64_t gx, int64_t gy) {
        const size_t cell = size_t(gy * gridW_ + gx);
        for (int32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
            const int32_t j = sortedIndex_[size_t(k)];
            if (j == i)
                continue;
            const int32_t r = Distance(int32_t(x), int32_t(y), sortedX_[size_t(k)], sortedY_[size_t(k)]);
            if (r >= Grid::NearestLimit)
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
