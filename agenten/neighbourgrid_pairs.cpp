// Sparse plates: each pair found once, from its lower point, and the lists
// written from both ends of the pairs. No Qt.
#include "neighbourgrid.h"
#include "neighbourgrid_loops.h"

#include <algorithm>

using namespace neighbourgrid;
using namespace Tuning;

void TNeighbourGrid::FindPairs(const std::vector<TPoint>& points)
{
    const size_t n = points.size();
    pairStart_.resize(n);
    pairEnd_.resize(n);
    // Large plates split the points in two halves, one for each core, each
    // with its own pairs, counts and nearest candidates, joined afterwards.
    const int parts = SplitOnCores(n) ? 2 : 1;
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
                // First the candidates within reach (their slots); then the
                // pairs they make.
                int32_t least = INT32_MAX; // the nearest comes from the pairs
                const int32_t hits = ScanWithin(sortedX_.data(), sortedY_.data(), from, to, x, y, reach, limit,
                                                [](int32_t k) { return k; }, hitAt, hitSquare, least);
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
    fillMask_[n] = fillMask_[n + 1] = Grid::SpareSlots - 1;
    for (size_t i = 0; i < n; ++i) {
        std::vector<int32_t>& list = *lists[i];
        const size_t degree = size_t(lowerCount_[i]) + size_t(pairEnd_[i] - pairStart_[i]);
        list.clear();
        GrowList(list, degree);
        list.resize(degree);
        listData_[i] = list.data();
    }
    // Dense plates: each core writes the lists of its own half of the points,
    // so nothing is written twice or by both. On sparse plates the lists are
    // short and the second core costs more to wake than it saves.
    size_t entries = 0;
    for (size_t i = 0; i < n; ++i)
        entries += size_t(pairEnd_[i] - pairStart_[i]);
    if (SplitOnCores(n) && entries >= Grid::TwoCoreMinDegree / 2 * n) { // each pair counts once, but makes two entries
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
    spareList.resize(Grid::SpareSlots);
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
    bits.assign((n + WordBits - 1) / WordBits, 0);
    const TPart& own = parts_[part];
    for (size_t i = from; i < to; ++i) {
        const int32_t first = pairStart_[i], last = pairEnd_[i];
        if (first == last)
            continue;
        int32_t* out = data[i] + fill[i];
        int32_t top = 0;
        for (int32_t k = first; k < last; ++k)
            top = std::max(top, own.Pairs[size_t(k)]);
        const size_t words = size_t(top) / WordBits - (i + 1) / WordBits + 1;
        if (SortBeatsBitmap(words, size_t(last - first))) {
            // Few neighbours spread over many positions: sorting them is cheaper
            // than reading the bitmap between them.
            std::copy(own.Pairs.begin() + first, own.Pairs.begin() + last, out);
            std::sort(out, out + (last - first));
            continue;
        }
        for (int32_t k = first; k < last; ++k) {
            const int32_t j = own.Pairs[size_t(k)];
            bits[size_t(j) / WordBits] |= uint64_t(1) << (size_t(j) % WordBits);
        }
        for (size_t w = (i + 1) / WordBits; w <= size_t(top) / WordBits; ++w) {
            uint64_t word = bits[w];
            bits[w] = 0;
            while (word) {
                *out++ = int32_t(w * WordBits + size_t(__builtin_ctzll(word)));
                word &= word - 1;
            }
        }
    }
}
