#include "neighbourgrid.h"

#include "../platform/bounds.h"
#include "../platform/rtl.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>

#include "../platform/wide.h"
#ifdef PLATE_AVX2
#define NEIGHBOURGRID_AVX2 1
#endif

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

// Measures the points in slots [from, to) against (x, y), offsets clamped to
// +-reach so that far points cannot overflow the square and still land beyond
// the limit. Appends those within limit to hitIndex and hitSquare and returns
// how many; least falls to the smallest square seen, which is a hit's
// whenever there is a hit, since every other square lies beyond the limit.
int32_t ScanExact(const int32_t* xs, const int32_t* ys, const int32_t* index, int32_t from, int32_t to,
                  int64_t x, int64_t y, int64_t reach, int64_t limit, int32_t* hitIndex, int32_t* hitSquare,
                  int32_t& least)
{
    int32_t hits = 0;
    int32_t low = least;
    for (int32_t k = from; k < to; ++k) {
        const int64_t dx = std::clamp<int64_t>(xs[k] - x, -reach, reach);
        const int64_t dy = std::clamp<int64_t>(ys[k] - y, -reach, reach);
        const int32_t q = int32_t(dx * dx + dy * dy);
        hitIndex[hits] = index[k];
        hitSquare[hits] = q;
        hits += int32_t(q <= limit);
        low = std::min(low, q);
    }
    least = low;
    return hits;
}

// The first hit whose square lies within top. There must be one.
int32_t FirstWithin(const int32_t* hitSquare, int32_t top)
{
    int32_t h = 0;
    while (hitSquare[h] > top)
        ++h;
    return h;
}

// Writes base plus the place of every set bit of word, ascending, and returns
// the end. Eight places at a time without a branch per bit where that much
// room is left before stop, one at a time near it.
inline int32_t* Flatten(uint64_t word, int32_t base, int32_t* out, const int32_t* stop)
{
    int32_t* const end = out + __builtin_popcountll(word);
    if (stop - end < 7) {
        for (; word; word &= word - 1)
            *out++ = base + __builtin_ctzll(word);
        return end;
    }
    constexpr uint64_t top = uint64_t(1) << 63; // keeps an emptied word's count defined
    while (out < end) {
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            out[k] = base + __builtin_ctzll(word | top);
            word &= word - 1;
        }
        out += 8;
    }
    return end;
}

// The positions of bits [first, last] of the bitmap, ascending, clearing
// them, into out up to stop.
void FlattenBits(uint64_t* bits, size_t first, size_t last, int32_t* out, const int32_t* stop)
{
    for (size_t w = first; w <= last; ++w) {
        out = Flatten(bits[w], int32_t(w * 64), out, stop);
        bits[w] = 0;
    }
}

#ifdef NEIGHBOURGRID_AVX2

// The same off a byte per position: marking a byte is a plain store, where
// setting a bit must wait for the word that the hit before may have changed.
__attribute__((target("avx2"))) void FlattenMarks(uint8_t* marks, size_t first, size_t last, int32_t* out,
                                                  const int32_t* stop)
{
    const __m256i zero = _mm256_setzero_si256();
    for (size_t w = first; w <= last; ++w) {
        __m256i* at = (__m256i*)(marks + w * 64);
        const __m256i a = _mm256_load_si256(at), b = _mm256_load_si256(at + 1);
        _mm256_store_si256(at, zero);
        _mm256_store_si256(at + 1, zero);
        const uint64_t word = uint32_t(_mm256_movemask_epi8(_mm256_slli_epi16(a, 7))) |
                              uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_slli_epi16(b, 7)))) << 32;
        const int count = __builtin_popcountll(word);
        if (count < 12 || stop - out < 64 + 8) {
            out = Flatten(word, int32_t(w * 64), out, stop);
            continue;
        }
        // A crowded word: the places of each byte's bits come from the table,
        // eight entries a store, the first few of them kept.
        for (int byte = 0; byte < 8; ++byte) {
            const unsigned bits = unsigned(word >> (8 * byte)) & 0xff;
            const __m256i lanes = _mm256_load_si256((const __m256i*)CompressTable.Lanes[bits]);
            _mm256_storeu_si256((__m256i*)out, _mm256_add_epi32(lanes, _mm256_set1_epi32(int32_t(w * 64) + 8 * byte)));
            out += __builtin_popcount(bits);
        }
    }
}

// Eight points of ScanNear from k on; those where drop has the bits of
// beyond set count as beyond the limit.
struct TNearScan {
    __m256i X, Y, HiReach, LoReach, Beyond, Low;
};
__attribute__((target("avx2"), always_inline)) inline int32_t ScanEight(TNearScan& v, const int32_t* xs,
                                                                        const int32_t* ys, const int32_t* index,
                                                                        int32_t k, __m256i drop, int32_t* hitIndex,
                                                                        int32_t* hitSquare)
{
    __m256i dx = _mm256_sub_epi32(_mm256_loadu_si256((const __m256i*)(xs + k)), v.X);
    __m256i dy = _mm256_sub_epi32(_mm256_loadu_si256((const __m256i*)(ys + k)), v.Y);
    dx = _mm256_min_epi32(_mm256_max_epi32(dx, v.LoReach), v.HiReach);
    dy = _mm256_min_epi32(_mm256_max_epi32(dy, v.LoReach), v.HiReach);
    const __m256i both = _mm256_or_si256(_mm256_and_si256(dx, _mm256_set1_epi32(0xffff)), _mm256_slli_epi32(dy, 16));
    const __m256i q = _mm256_or_si256(_mm256_madd_epi16(both, both), drop);
    v.Low = _mm256_min_epi32(v.Low, q);
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(v.Beyond, q)));
    const __m256i lanes = _mm256_load_si256((const __m256i*)CompressTable.Lanes[mask]);
    const __m256i at = _mm256_loadu_si256((const __m256i*)(index + k));
    _mm256_storeu_si256((__m256i*)hitIndex, _mm256_permutevar8x32_epi32(at, lanes));
    _mm256_storeu_si256((__m256i*)hitSquare, _mm256_permutevar8x32_epi32(q, lanes));
    return __builtin_popcount(unsigned(mask));
}

// ScanExact, eight points at a time, for a point (x, y) whose coordinates
// both lie within +-2^30: then a 32-bit difference that wraps around belongs
// to a point more than 2^30 away, and still lands beyond reach. The clamped
// offsets fit 16 bits, so one multiply-add gives the square. The last few
// points take a block of eight too, the lanes past them dropped: it reads
// up to seven entries past to, and writes up to seven past the hits.
__attribute__((target("avx2"))) int32_t ScanNear(const int32_t* xs, const int32_t* ys, const int32_t* index,
                                                 int32_t from, int32_t to, int32_t x, int32_t y, int32_t reach,
                                                 int32_t limit, int32_t* hitIndex, int32_t* hitSquare,
                                                 int32_t& least)
{
    TNearScan v{_mm256_set1_epi32(x),      _mm256_set1_epi32(y),         _mm256_set1_epi32(reach),
                _mm256_set1_epi32(-reach), _mm256_set1_epi32(limit + 1), _mm256_set1_epi32(least)};
    int32_t hits = 0;
    int32_t k = from;
    for (; k + 8 <= to; k += 8)
        hits += ScanEight(v, xs, ys, index, k, _mm256_setzero_si256(), hitIndex + hits, hitSquare + hits);
    if (k < to) {
        const __m256i past = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(to - k - 1));
        hits += ScanEight(v, xs, ys, index, k, _mm256_and_si256(past, v.Beyond), hitIndex + hits, hitSquare + hits);
    }
    __m128i fold = _mm_min_epi32(_mm256_castsi256_si128(v.Low), _mm256_extracti128_si256(v.Low, 1));
    fold = _mm_min_epi32(fold, _mm_shuffle_epi32(fold, 0x4e));
    fold = _mm_min_epi32(fold, _mm_shuffle_epi32(fold, 0xb1));
    least = _mm_cvtsi128_si32(fold);
    return hits;
}

// FirstWithin, eight squares at a time while that many hits are left.
__attribute__((target("avx2"))) int32_t FirstWithinAvx2(const int32_t* hitSquare, int32_t hits, int32_t top)
{
    const __m256i above = _mm256_set1_epi32(top + 1);
    int32_t h = 0;
    for (; h + 8 <= hits; h += 8) {
        const __m256i q = _mm256_loadu_si256((const __m256i*)(hitSquare + h));
        const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(above, q)));
        if (mask != 0)
            return h + __builtin_ctz(unsigned(mask));
    }
    return h + FirstWithin(hitSquare + h, top);
}

#endif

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
    // A plate at rest has the pairs and nearest points of the last build:
    // only the lists are written afresh from them, whatever they hold now.
    // (No points at all tell nothing: the pairs may be those of a build
    // before a dense one.)
    if (!pairsOf_.empty() && pairsOf_ == points) {
        FillLists(lists);
        return;
    }
    pairsOf_.clear();
    nearestIndex_.resize(n);
    nearestDist_.resize(n);
    Layout(points, attach);
    ownSide_ = ExpectedDegree() >= OwnSideMinDegree;
    if (ownSide_) {
        // Cells of a quarter of the attach distance: the cells that can hold
        // a neighbour cover less than five squares of it, not nine.
        Layout(points, std::max(1, (attach + 3) / 4));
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
            nearestDist_[i] = NearestLimit;
        } else {
            nearestIndex_[i] = int32_t(uint32_t(nearestKey_[i]));
            nearestDist_[i] = int32_t(nearestKey_[i] >> 32);
        }
    }
}

void TNeighbourGrid::Layout(const std::vector<TPoint>& points, int32_t cellSize)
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

    size_ = cellSize;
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
        // either side. Any size of at least the one asked for keeps every
        // pair within neighbouring cells.
        const int64_t side = int64_t(std::sqrt(double(budget)));
        size_ = std::max<int64_t>(cellSize, std::max(maxX - minX, maxY - minY) / side + 1);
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
    listData_.resize(n + 2); // two spare slots at the end, one per core
    listFill_.assign(n + 2, 0);
    fillMask_.assign(n + 2, -1);
    fillMask_[n] = fillMask_[n + 1] = SpareSlots - 1;
    for (size_t i = 0; i < n; ++i) {
        std::vector<int32_t>& list = *lists[i];
        const size_t degree = size_t(lowerCount_[i]) + size_t(pairEnd_[i] - pairStart_[i]);
        list.clear();
        if (list.capacity() < degree)
            list.reserve(degree + degree / 16 + 4); // a little room for the next frames
        list.resize(degree);
        listData_[i] = list.data();
    }
    // Dense plates: each core writes the lists of its own half of the points,
    // so nothing is written twice or by both. On sparse plates the lists are
    // short and the second core costs more to wake than it saves.
    size_t entries = 0;
    for (size_t i = 0; i < n; ++i)
        entries += size_t(pairEnd_[i] - pairStart_[i]);
    if (n >= TwoCoreMinPoints && Cores && entries >= TwoCoreMinDegree / 2 * n) {
        Cores->Run([&](int part) { FillListsOf(n * size_t(part) / 2, n * size_t(part + 1) / 2, part); });
        return;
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

void TNeighbourGrid::FillListsOf(size_t from, size_t to, int part)
{
    // Lower neighbours: pairs come grouped by their lower point in ascending
    // order, so each higher point's list grows in ascending order. Entries
    // for the other half's points go to a spare slot, without a branch.
    const size_t n = listData_.size() - 2; // the points, then the spare slots
    const size_t spare = n + size_t(part);
    std::vector<int32_t>& spareList = spareLists_[part];
    spareList.resize(SpareSlots);
    int32_t** data = listData_.data();
    int32_t* fill = listFill_.data();
    data[spare] = spareList.data();
    fill[spare] = 0;
    const int32_t* fillMask = fillMask_.data();
    for (const TPart& p : parts_)
        for (size_t i = p.From; i < p.To; ++i)
            for (int32_t k = pairStart_[i]; k < pairEnd_[i]; ++k) {
                const size_t j = size_t(p.Pairs[size_t(k)]);
                const size_t slot = j - from < to - from ? j : spare;
                const int32_t at = fill[slot];
                data[slot][at] = int32_t(i);
                fill[slot] = (at + 1) & fillMask[slot];
            }
    // Higher neighbours: a point's own pairs, in grid order; a bitmap of
    // positions turns them ascending.
    std::vector<uint64_t>& bits = bits_[part];
    bits.assign((n + 63) / 64, 0);
    const TPart& own = parts_[part];
    for (size_t i = from; i < to; ++i) {
        const int32_t first = pairStart_[i], last = pairEnd_[i];
        if (first == last)
            continue;
        int32_t* out = data[i] + fill[i];
        int32_t top = 0;
        for (int32_t k = first; k < last; ++k)
            top = std::max(top, own.Pairs[size_t(k)]);
        const size_t words = (size_t(top) >> 6) - ((i + 1) >> 6) + 1;
        if (words > 4 * size_t(last - first)) {
            // Few neighbours spread over many positions: sorting them is cheaper
            // than reading the bitmap between them.
            std::copy(own.Pairs.begin() + first, own.Pairs.begin() + last, out);
            std::sort(out, out + (last - first));
            continue;
        }
        for (int32_t k = first; k < last; ++k) {
            const int32_t j = own.Pairs[size_t(k)];
            bits[size_t(j) >> 6] |= uint64_t(1) << (j & 63);
        }
        for (size_t w = (i + 1) >> 6; w <= size_t(top) >> 6; ++w) {
            uint64_t word = bits[w];
            bits[w] = 0;
            while (word) {
                *out++ = int32_t(w * 64 + size_t(__builtin_ctzll(word)));
                word &= word - 1;
            }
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

double TNeighbourGrid::ExpectedDegree() const
{
    // The points in the 3 x 3 cells around a point, scaled down to the disc
    // of the attach distance as if they were spread evenly. A few hundred
    // points spread over the positions tell enough, at a cost that sparse
    // plates do not notice.
    const size_t n = cellOf_.size();
    if (n == 0)
        return 0;
    const size_t stride = std::max<size_t>(1, n / 256);
    double candidates = 0, samples = 0;
    for (size_t i = 0; i < n; i += stride) {
        samples += 1;
        const int64_t cx = cellOf_[i] % gridW_, cy = cellOf_[i] / gridW_;
        const int64_t fromX = std::max<int64_t>(cx - 1, 0), toX = std::min<int64_t>(cx + 1, gridW_ - 1);
        for (int64_t gy = std::max<int64_t>(cy - 1, 0); gy <= std::min<int64_t>(cy + 1, gridH_ - 1); ++gy)
            candidates += cellStart_[size_t(gy * gridW_ + toX + 1)] - cellStart_[size_t(gy * gridW_ + fromX)];
    }
    const double disc = 3.14159265358979 * double(attach_) * double(attach_);
    return (candidates - samples) / samples * disc / (9.0 * double(size_) * double(size_));
}

void TNeighbourGrid::BuildOwnSide(const std::vector<TPoint>& points,
                                  const std::vector<std::vector<int32_t>*>& lists)
{
    // Points are taken in grid order, so that the points of one block of
    // cells, which all look at the same cells around it, run one after the
    // other.
    const size_t n = lists.size();
    nearestKey_.resize(n);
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
#ifdef NEIGHBOURGRID_AVX2
    wide_ = AllowAvx2 && HasAvx2();
#endif
    // The points of up to four cells side by side in a row share one set of
    // candidates, so that some 64 points share the cost of gathering and
    // sorting them; but every cell more widens each row of candidates by a
    // cell, which every point then scans. How many points share a point's
    // cell, on average over a few hundred points spread over the positions:
    const size_t stride = std::max<size_t>(1, n / 256);
    double sharing = 0, samples = 0;
    for (size_t i = 0; i < n; i += stride) {
        samples += 1;
        sharing += cellStart_[size_t(cellOf_[i]) + 1] - cellStart_[size_t(cellOf_[i])];
    }
    blockCells_ = std::clamp<int64_t>(int64_t(64 * samples / sharing), 1, 4);
    const int parts = n >= TwoCoreMinPoints && Cores ? 2 : 1;
    for (int part = 0; part < parts; ++part) {
        TScratch& s = scratch_[part];
        s.CandIndex.resize(n + 8); // flattening writes up to eight past its end
        s.CandX.resize(n + 8); // and the eight-wide scan reads past its last
        s.CandY.resize(n + 8);
        s.HitIndex.resize(n + 8); // the eight-wide scan writes past its hits
        s.HitSquare.resize(n + 8);
        s.Bits.assign((n + 63) / 64, 0);
        s.Marks.assign((n + 63) / 64 * 64 + 32, 0); // 32 bytes of room to align the start
    }
    if (parts == 1) {
        OwnListsOf(points, lists, 0, n, scratch_[0]);
        return;
    }
    // Both cores take runs of points from one counter until none are left, so
    // a core that the machine lends to someone else for a while leaves its
    // share to the other. Who writes a list does not change it. A run ends
    // with a block, as each piece of a block gathers the points around it
    // anew, unless that block alone holds a run's worth of points.
    constexpr size_t run = 64;
    const auto edge = [&](size_t slot) {
        if (slot >= n)
            return n;
        const int64_t block = BlockOf(slot);
        const size_t start = size_t(cellStart_[size_t(block)]), end = BlockEnd(block);
        return start == slot || end - start > run ? slot : end;
    };
    std::atomic<size_t> next{0};
    Cores->Run([&](int part) {
        for (size_t from = next.fetch_add(run); from < n; from = next.fetch_add(run))
            OwnListsOf(points, lists, edge(from), edge(from + run), scratch_[part]);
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

int32_t TNeighbourGrid::BlockCandidates(const std::vector<TPoint>& points, int64_t block, TScratch& s) const
{
    // The cells around that can hold a neighbour of a point in the block
    // make one run of slots per row. Their points, the block's own included,
    // go into the candidates in ascending order of position, off a map of
    // positions or sorted when few lie spread over many words.
    const int64_t cy = block / gridW_;
    const int64_t cx = block % gridW_, cxLast = std::min(cx + blockCells_ - 1, gridW_ - 1);
    const int64_t rows = int64_t(rowReach_.size()) - 1;
    uint64_t* bits = s.Bits.data();
    [[maybe_unused]] uint8_t* marks =
        s.Marks.data() + (32 - reinterpret_cast<uintptr_t>(s.Marks.data()) % 32) % 32;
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
    const size_t first = size_t(lowest) >> 6, last = size_t(highest) >> 6;
    if (last - first + 1 > 4 * size_t(count)) {
        std::sort(index, index + count);
    } else if (wide_) {
#ifdef NEIGHBOURGRID_AVX2
        for (int32_t k = 0; k < count; ++k)
            marks[index[k]] = 1;
        FlattenMarks(marks, first, last, index, index + count);
#endif
    } else {
        for (int32_t k = 0; k < count; ++k)
            bits[size_t(index[k]) >> 6] |= uint64_t(1) << (index[k] & 63);
        FlattenBits(bits, first, last, index, index + count);
    }
    int32_t* xs = s.CandX.data();
    int32_t* ys = s.CandY.data();
    for (int32_t k = 0; k < count; ++k) {
        xs[k] = points[size_t(index[k])].X;
        ys[k] = points[size_t(index[k])].Y;
    }
    return count;
}

void TNeighbourGrid::OwnListsOf(const std::vector<TPoint>& points, const std::vector<std::vector<int32_t>*>& lists,
                                size_t from, size_t to, TScratch& s)
{
    const int32_t reach = attach_ + 1; // beyond the attach distance on one axis is beyond the limit
    const int32_t limit = int32_t(limit_);
    int32_t* hitIndex = s.HitIndex.data();
    int32_t* hitSquare = s.HitSquare.data();
    const int32_t* candIndex = s.CandIndex.data();
    const int32_t* candX = s.CandX.data();
    const int32_t* candY = s.CandY.data();
    for (size_t slot = from; slot < to;) {
        // The points of one block within the run share its candidates, which
        // come in ascending order: so does each point's list as it is scanned.
        const int64_t block = BlockOf(slot);
        const size_t end = std::min(BlockEnd(block), to);
        const int32_t count = BlockCandidates(points, block, s);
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
            const int32_t x = sortedX_[slot], y = sortedY_[slot];
            [[maybe_unused]] const bool wide = wide_ && WithinNearBound(x, y);
            int32_t hits = 0;
            int32_t least = std::numeric_limits<int32_t>::max();
            const auto scan = [&](int32_t first, int32_t stop) {
#ifdef NEIGHBOURGRID_AVX2
                if (wide) {
                    hits += ScanNear(candX, candY, candIndex, first, stop, x, y, reach, limit, hitIndex + hits,
                                     hitSquare + hits, least);
                    return;
                }
#endif
                hits += ScanExact(candX, candY, candIndex, first, stop, x, y, reach, limit, hitIndex + hits,
                                  hitSquare + hits, least);
            };
            scan(0, self);
            scan(self + 1, count);

            std::vector<int32_t>& list = *lists[i];
            if (hits == 0) {
                list.clear();
                nearestKey_[i] = NoNearest;
                continue;
            }
            // The nearest: the smallest rounded distance, then the lowest
            // position, which is the first hit of it. All squares up to the
            // largest that rounds as the smallest one tie.
            const int32_t top = topSquare_[size_t(rounded_[size_t(least)])];
#ifdef NEIGHBOURGRID_AVX2
            const int32_t nearest = wide_ ? FirstWithinAvx2(hitSquare, hits, top) : FirstWithin(hitSquare, top);
#else
            const int32_t nearest = FirstWithin(hitSquare, top);
#endif
            nearestKey_[i] = NearestKey(rounded_[size_t(least)], hitIndex[nearest]);
            if (list.capacity() < size_t(hits)) {
                list.clear(); // nothing to keep while it moves
                list.reserve(size_t(hits) + size_t(hits) / 16 + 4); // a little room for the next frames
            }
            list.assign(hitIndex, hitIndex + hits);
        }
    }
}
