// The neighbour graph of a whole plate in one go: every pair of points whose
// rounded distance lies below the attach distance, and every point's nearest
// other point, found through a uniform grid instead of comparing every pair.
// The results are exactly those of running TBaseShape::NeigborCheck on every
// node: neighbour lists in ascending order of position, the nearest node as
// the smallest rounded distance below 1000 with the first position on ties.
// No screen, no Qt.
#pragma once

#include "../platform/canvas.h"
#include "../platform/twocores.h"

#include <cstdint>
#include <vector>

class TNeighbourGrid {
public:
    // Attach distances the grid takes. Beyond 1000 a node without neighbours
    // could still be spaced, which the plain check handles; below 1 nothing
    // is ever joined.
    static constexpr int32_t MinAttach = 1;
    static constexpr int32_t MaxAttach = 1000;
    // Only points nearer than this count as nearest.
    static constexpr int32_t NearestLimit = 1000;

    TNeighbourGrid() = default;
    TNeighbourGrid(const TNeighbourGrid&) = delete; // owns large buffers, reused frame to frame
    TNeighbourGrid& operator=(const TNeighbourGrid&) = delete;

    // Fills lists[i] (emptied first) with the positions of the points whose
    // rounded distance to points[i] is below attach, in ascending order, and
    // finds each point's nearest point. lists holds one list per point.
    // attach must lie within MinAttach .. MaxAttach.
    void Build(const std::vector<TPoint>& points, int32_t attach, const std::vector<std::vector<int32_t>*>& lists);

    // Plates of at least this many points are split between both cores;
    // their lists too when a point has this many neighbours on average.
    static constexpr size_t TwoCoreMinPoints = 1000;
    static constexpr size_t TwoCoreMinDegree = 100;
    // Plates whose points are expected to have at least this many neighbours
    // on average let every point write its own list from a scan of all the
    // points around it: each pair is measured twice, but no list is written
    // from another point's side. Sparser plates find each pair once.
    static constexpr double OwnSideMinDegree = 100;

    // When set, Build gives the two halves of a large plate to it.
    TTwoCores* Cores = nullptr;
    // Cleared, Build keeps to the portable loops even on a processor with
    // AVX2. The lists are the same either way; the tests run both.
    bool AllowAvx2 = true;

    // After Build: whether every point wrote its own list (a dense plate).
    bool OwnSideLists() const { return ownSide_; }

    // After Build: the nearest point to point i (the smallest rounded distance,
    // the first position among equals) and that distance, or -1 and
    // NearestLimit when no other point is nearer than NearestLimit.
    int32_t NearestIndex(int32_t i) const { return nearestIndex_[size_t(i)]; }
    int32_t NearestDistance(int32_t i) const { return nearestDist_[size_t(i)]; }

private:
    void Layout(const std::vector<TPoint>& points, int32_t cellSize);
    void FindPairs(const std::vector<TPoint>& points);
    void FillLists(const std::vector<std::vector<int32_t>*>& lists);
    void FillListsOf(size_t from, size_t to, int part);
    void NearestByRings(const std::vector<TPoint>& points, int32_t i);
    double ExpectedDegree() const;

    // Own-side lists: what one core needs for the points it writes.
    struct TScratch {
        std::vector<int32_t> CandIndex, CandX, CandY; // the points around one cell, ascending positions
        std::vector<int32_t> HitIndex, HitSquare;     // one point's neighbours, ascending, squared distances
        std::vector<uint64_t> Bits;                   // a bit per position, all zero between cells
        std::vector<uint8_t> Marks;                   // the same, a byte per position, for the AVX2 loops
    };
    void BuildOwnSide(const std::vector<TPoint>& points, const std::vector<std::vector<int32_t>*>& lists);
    void OwnListsOf(const std::vector<TPoint>& points, const std::vector<std::vector<int32_t>*>& lists, size_t from,
                    size_t to, TScratch& s);
    int32_t BlockCandidates(const std::vector<TPoint>& points, int64_t block, TScratch& s) const;
    int64_t BlockOf(size_t slot) const;     // the first cell of the slot's block
    size_t BlockEnd(int64_t block) const;   // the slot after the block's last
    int64_t blockCells_ = 1;                // cells along a row that share their candidates
    TScratch scratch_[2];
    std::vector<int64_t> rowReach_; // per row offset: how many cells along the row can hold a neighbour
    bool ownSide_ = false;
    bool wide_ = false; // the AVX2 loops for points within +-2^30
    std::vector<int32_t> topSquare_; // per rounded distance below attach_: the largest square rounding to it
    int64_t CellX(int64_t x) const;
    int64_t CellY(int64_t y) const;

    int32_t attach_ = 0;
    int64_t limit_ = 0;            // largest squared distance that rounds below attach_
    std::vector<int32_t> rounded_; // rounded root of every squared distance up to limit_

    // The grid: cells of size_ pixels from (originX_, originY_), gridW_ x gridH_
    // of them; points beyond are clamped into the border cells.
    int64_t size_ = 1, originX_ = 0, originY_ = 0, gridW_ = 1, gridH_ = 1;
    std::vector<int32_t> cellOf_;    // per point
    std::vector<int32_t> cellStart_; // per cell, into the sorted arrays; one more at the end
    std::vector<int32_t> sortedX_, sortedY_, sortedIndex_;

    // Pairs found from their lower point, grouped by it: the higher
    // neighbours of i, in grid order, are Pairs[pairStart_[i] .. pairEnd_[i])
    // of the part that holds i. Each part covers a range of points.
    struct TPart {
        size_t From = 0, To = 0;
        std::vector<int32_t> Pairs;
        std::vector<int32_t> LowerCount;  // per point: neighbours below it found here
        std::vector<uint64_t> NearestKey; // per point: rounded distance << 32 | position, smallest wins
        std::vector<int32_t> Above;       // per cell: where its points above the current one begin
        std::vector<int32_t> HitAt, HitSquare; // candidates of one cell within reach: sorted slot, squared distance
    };
    void FindPairsOf(const std::vector<TPoint>& points, TPart& part);
    TPart parts_[2];
    std::vector<int32_t> pairStart_, pairEnd_;
    std::vector<int32_t> lowerCount_;  // per point: neighbours below it
    std::vector<uint64_t> nearestKey_; // per point: the smallest of the parts'
    std::vector<int32_t*> listData_;  // per point: its list's storage while it is filled
    std::vector<int32_t> listFill_;   // per point: entries written so far; then a spare slot per core
    std::vector<int32_t> fillMask_;   // per slot: all ones, or keeps a spare slot's fill within its buffer
    static constexpr int32_t SpareSlots = 1024;
    std::vector<int32_t> spareLists_[2]; // where a core's writes for the other core's points go
    std::vector<uint64_t> bits_[2];      // per core: a bit per position, all zero between points
    std::vector<int32_t> nearestIndex_, nearestDist_;
    // The points whose pairs and nearest points the members above hold, for
    // the attach distance attach_; empty when they hold none (own-side lists
    // keep no pairs).
    std::vector<TPoint> pairsOf_;
};
