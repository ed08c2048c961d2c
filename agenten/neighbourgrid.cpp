#include "neighbourgrid.h"
#include "neighbourgrid_loops.h"

#include "../platform/rtl.h"

#include <cmath>

using namespace neighbourgrid;
using namespace Tuning;

void TNeighbourGrid::Build(const std::vector<TPoint>& points, int32_t attach,
                           const std::vector<std::vector<int32_t>*>& lists)
{
    if (attach != attach_ || rounded_.empty()) {
        pairsOf_.clear();
        // d rounds below A exactly when d^2 <= A^2 - A: the root of A^2 - A + 1/4
        // is A - 1/2, and no integer lies between.
        attach_ = attach;
        limit_ = int64_t(attach) * attach - attach;
        rounded_.resize(size_t(limit_) + 1);
        topSquare_.assign(size_t(attach), 0);
        for (int64_t q = 0; q <= limit_; ++q) {
            rounded_[size_t(q)] = RoundHalfEven(std::sqrt(double(q)));
            topSquare_[size_t(rounded_[size_t(q)])] = int32_t(q);
        }
    }
    const size_t n = points.size();
    // A plate at rest has the pairs and nearest points of the last build.
    // Lists that still hold what they were last written from those pairs are
    // left as they are; others are written afresh from the pairs, and kept,
    // to be compared with at the next build. (No points at all tell nothing:
    // the pairs may be those of a build before a dense one.)
    if (!pairsOf_.empty() && pairsOf_ == points) {
        const auto listOf = [&lists](int32_t i) -> const std::vector<int32_t>& { return *lists[size_t(i)]; };
        if (restingLists_.Holds(int32_t(n), listOf))
            return;
        FillLists(lists);
        restingLists_.Keep(int32_t(n), listOf);
        return;
    }
    restingLists_.Forget();
    pairsOf_.clear();
    nearestIndex_.resize(n);
    nearestDist_.resize(n);
    Layout(points, attach);
    ownSide_ = ExpectedDegree() >= Grid::OwnSideMinDegree;
    if (ownSide_) {
        Layout(points, std::max(1, (attach + Grid::DenseCellsPerAttach - 1) / Grid::DenseCellsPerAttach));
#ifdef NEIGHBOURGRID_AVX2
        wide_ = AllowAvx2 && HasAvx2() && nearOrigin_;
#endif
        BuildOwnSide(points, lists);
    } else {
        FindPairs(points);
        FillLists(lists);
        pairsOf_ = points;
    }

    // The nearest point of a point with neighbours is one of them; the others
    // look further out, ring by ring.
    for (size_t i = 0; i < n; ++i) {
        if (nearestKey_[i] == NoNearest)
            NearestByRings(points, int32_t(i));
        if (nearestKey_[i] == NoNearest) {
            nearestIndex_[i] = -1;
            nearestDist_[i] = Grid::NearestLimit;
        } else {
            nearestIndex_[i] = int32_t(uint32_t(nearestKey_[i]));
            nearestDist_[i] = int32_t(nearestKey_[i] >> 32);
        }
    }
}
