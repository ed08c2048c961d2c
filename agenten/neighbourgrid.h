// The neighbour graph of a whole plate in one go: every pair of points whose
// rounded distance lies below the attach distance A, and every point's
// nearest other point, found through a uniform grid of buckets (a spatial
// hash with square cells, the broad phase of a physics engine) instead of
// comparing every pair. The results are exactly those of running
// TBaseShape::NeigborCheck on every node: neighbour lists in ascending order
// of position, the nearest node as the smallest rounded distance below 1000
// with the first position on ties. No screen, no Qt.
//
// The phases of Build, each in a file of its own:
//   1. Tables, once per A (neighbourgrid.cpp): the largest square that
//      rounds below A, limit_ = A^2 - A, and the rounded root of every
//      square up to it (a lookup table), so no pair takes a square root.
//   2. Cell layout (neighbourgrid_layout.cpp): square cells of size_ pixels
//      over the points' box, their points sorted into them by counting sort
//      (cellStart_ is the prefix sum of the cells' counts):
//
//        cell           c0   c1   c2   c3   c4  ...    one more at the end
//        cellStart_   |  0 |  0 |  3 |  5 |  5 | ... | n |
//        slot            0    1    2    3    4    5  ...
//        sortedIndex_ |  4 |  9 | 12 |  2 |  7 | ... |
//                       '---- c1 ---'  '-c2--'        positions ascend in a cell
//        sortedX_, sortedY_: the coordinates of the same slots
//
//      For the pairs found once the cells are at least A wide, so every
//      neighbour lies in the 3 x 3 cells around a point. A grid that would
//      need more cells than its budget is laid over the middle of the crowd,
//      the stragglers clamped into its border cells, and its cells grow.
//   3. The choice (neighbourgrid.cpp): the expected degree, sampled off a few
//      hundred points, picks one of two ways to write the lists:
//      - pairs found once (neighbourgrid_pairs.cpp), for sparse plates: each
//        point looks at the 3 x 3 cells for higher positions only, so each
//        pair is found once, from its lower point; the lists are then written
//        from both ends of every pair, the lower ends in order of the pairs,
//        the higher ones by walking the points upwards (or off a bitmap);
//      - lists from each point's own side (neighbourgrid_ownside.cpp), for
//        dense plates: cells of A/4; up to four cells side by side in a row
//        make a block, and the points of all the cells that can hold a
//        neighbour of the block (rowReach_ per row) are gathered once per
//        block in ascending order. Each point of the block scans them and
//        writes its own list straight, in order: every pair is measured
//        twice, but no list is written from another point's side.
//   4. Nearest points: the nearest of a point with neighbours is among them
//      (found in the same scan); the others look ring by ring further out
//      (neighbourgrid_layout.cpp).
//
// Two cores, when Cores is set and the plate has TwoCoreMinPoints points:
// the pairs of each half of the positions are found on a core of their own
// and joined after; each core then writes the lists of its own half (dense
// enough plates), entries for the other half's points going to a spare
// slot it never reads. Own-side lists: both cores take runs of blocks from
// one counter. Either way each core writes only its own points' lists, so
// who writes a list does not change it.
//
// Every list, every frame. Build writes the list of every point (but on a
// plate at rest whose lists are as they were, below), though the search
// reads only those of the nodes it expands and the spacing only a count and
// the nearest: the edges read every list each frame (the edge
// painter's turns take each node's whole list, the byte mask and the canvas
// every pair), and one list written on its own, when first read, costs 13
// to 27 times its share of the one scan that writes them all. Writing on
// read would pay only where fewer than about one list in twenty is read.
//
// Why the lists are exact:
// - a rounded distance d is below A exactly when d^2 <= A^2 - A: the root of
//   A^2 - A + 1/4 is A - 1/2, and no integer square lies between;
// - every neighbour lies in the cells scanned: a point m cells away along an
//   axis lies more than (m - 1) cells away, and clamping stragglers into the
//   border cells only brings cells closer, never parts near points;
// - offsets are clamped to +-(A + 1) before they are squared: no overflow,
//   and a clamped offset alone already lands beyond limit_;
// - the order: a cell's positions ascend, candidates are gathered ascending
//   (a bitmap of positions, or sorted when few lie spread wide), and pairs
//   come grouped by their lower point in ascending order;
// - the nearest: the key rounded << 32 | position, smallest wins, gives the
//   smallest rounded distance and the first position among equals;
// - the AVX2 loops (neighbourgrid_avx2.cpp) take 32-bit differences, exact
//   while every position lies within NearBound (platform/bounds.h), and
//   clamped offsets that fit 16 bits (|offset| <= A + 1 <= MaxAttach + 1),
//   so that one multiply-add of two 16-bit lanes gives a square in 32 bits.
//
// Which inputs take which path (the figures in platform/tuning.h,
// Tuning::Grid):
//   attach outside MinAttach .. MaxAttach   not the grid: the plain check of
//                                           every node (TPlate)
//   expected degree < OwnSideMinDegree      pairs found once
//   expected degree >= OwnSideMinDegree     own-side lists
//   TwoCoreMinPoints points and Cores set   both cores (pairs path: list
//                                           writing too from TwoCoreMinDegree)
//   AVX2, AllowAvx2, all within NearBound   the eight-wide loops of the
//                                           own-side scan, chosen per Build
//   the same points as the last build       lists that still hold what they
//   (pairs path)                            were last written from the pairs
//                                           kept from it are left as they
//                                           are (a copy is compared, list by
//                                           list); others are written afresh
//                                           from those pairs
#pragma once

#include "listscopy.h"
#include "../platform/canvas.h"
#include "../platform/tuning.h"
#include "../platform/twocores.h"

#include <cstdint>
#include <vector>

class TNeighbourGrid {
public:
    TNeighbourGrid() = default;
    TNeighbourGrid(const TNeighbourGrid&) = delete; // owns large buffers, reused frame to frame
    TNeighbourGrid& operator=(const TNeighbourGrid&) = delete;

    // Fills lists[i] (emptied first) with the positions of the points whose
    // rounded distance to points[i] is below attach, in ascending order, and
    // finds each point's nearest point. lists holds one list per point.
    // attach must lie within Tuning::Grid::MinAttach .. Tuning::Grid::MaxAttach.
    void Build(const std::vector<TPoint>& points, int32_t attach, const std::vector<std::vector<int32_t>*>& lists);

    // When set, Build gives the two halves of a large plate to it.
    TTwoCores* Cores = nullptr;
    // Cleared, Build keeps to the portable loops even on a processor with
    // AVX2. The lists are the same either way; the tests run both.
    bool AllowAvx2 = true;

    // After Build: whether every point wrote its own list (a dense plate).
    bool OwnSideLists() const { return ownSide_; }

    // After Build: the nearest point to point i (the smallest rounded distance,
    // the first position among equals) and that distance, or -1 and
    // NearestLimit when no other point is nearer than NearestLimit (Tuning::Grid).
    int32_t NearestIndex(int32_t i) const { return nearestIndex_[size_t(i)]; }
    int32_t NearestDistance(int32_t i) const { return nearestDist_[size_t(i)]; }

private:
    // Both cores take part from TwoCoreMinPoints points on, when there are two.
    bool SplitOnCores(size_t n) const { return n >= Tuning::Grid::TwoCoreMinPoints && Cores; }
    void Layout(const std::vector<TPoint>& points, int32_t cellSize);
    void PlaceGrid(const std::vector<TPoint>& points, int32_t cellSize);
    void SortIntoCells(const std::vector<TPoint>& points);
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
    void FindRowReach();
    void ChooseBlockCells();
    static void PrepareScratch(TScratch& s, size_t n);
    // TLoops: the portable or the eight-wide loops, one set for the whole build.
    template <class TLoops>
    void OwnListsOnCores(const std::vector<TPoint>& points, const std::vector<std::vector<int32_t>*>& lists,
                         int parts);
    template <class TLoops>
    void OwnListsOf(const std::vector<TPoint>& points, const std::vector<std::vector<int32_t>*>& lists, size_t from,
                    size_t to, TScratch& s);
    template <class TLoops>
    void OwnListOf(size_t slot, int32_t self, int32_t count, std::vector<int32_t>& list, TScratch& s);
    template <class TLoops>
    int32_t BlockCandidates(const std::vector<TPoint>& points, int64_t block, TScratch& s) const;
    int64_t BlockOf(size_t slot) const;     // the first cell of the slot's block
    size_t BlockEnd(int64_t block) const;   // the slot after the block's last
    int64_t blockCells_ = 1;                // cells along a row that share their candidates
    TScratch scratch_[2];
    std::vector<int64_t> rowReach_; // per row offset: how many cells along the row can hold a neighbour
    bool ownSide_ = false;
    bool wide_ = false;       // the AVX2 loops for this build
    bool nearOrigin_ = false; // every point lies within NearBound (platform/bounds.h)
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
    std::vector<int32_t> spareLists_[2]; // where a core's writes for the other core's points go
    std::vector<uint64_t> bits_[2];      // per core: a bit per position, all zero between points
    std::vector<int32_t> nearestIndex_, nearestDist_;
    // The points whose pairs and nearest points the members above hold, for
    // the attach distance attach_; empty when they hold none (own-side lists
    // keep no pairs).
    std::vector<TPoint> pairsOf_;
    // The lists as last written from the pairs of pairsOf_, while they are at rest.
    TListsCopy restingLists_;
};
