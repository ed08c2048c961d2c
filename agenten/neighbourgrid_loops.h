// What the phases of the neighbour grid share: the nearest point's key, the
// sample of points, the growth of a list, the choice between a bitmap and a
// sort, and the inner loops: the scan of candidates against one point and the
// turning of a bitmap of positions into ascending positions. The AVX2 forms
// of the loops live in neighbourgrid_avx2.cpp; TPortableLoops and TWideLoops
// gather each set, so that the grid picks one per build, outside the loops.
// No Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "../platform/tuning.h"
#include "../platform/wide.h"
#ifdef PLATE_AVX2
#define NEIGHBOURGRID_AVX2 1
#endif

namespace neighbourgrid {

// Bits in a word of a bitmap of positions.
constexpr size_t WordBits = 64;
// The eight-wide loops read and write up to Lanes - 1 entries past their
// last; the vectors they use carry Lanes entries more.
constexpr size_t Lanes = 8;

// Positions spread over more bitmap words than this per entry are sorted
// instead: reading the bitmap between them costs more.
constexpr size_t SortWordsPerEntry = 4;
inline bool SortBeatsBitmap(size_t words, size_t entries)
{
    return words > SortWordsPerEntry * entries;
}

// Makes room for need entries in a list, with a little more for the next
// frames (Tuning::Grid::RoomShare).
inline void GrowList(std::vector<int32_t>& list, size_t need)
{
    if (list.capacity() >= need)
        return;
    list.clear(); // nothing to keep while it moves
    list.reserve(need + need / Tuning::Grid::RoomShare + Tuning::Grid::RoomEntries);
}

// Tuning::Grid::SampledPoints points spread evenly over the positions: the
// sum of valueAt(i) over them and how many they are.
struct TSampled {
    double Sum = 0, Count = 0;
};
template <class F>
TSampled SampleOverPoints(size_t n, F valueAt)
{
    TSampled sampled;
    const size_t stride = std::max<size_t>(1, n / Tuning::Grid::SampledPoints);
    for (size_t i = 0; i < n; i += stride) {
        sampled.Count += 1;
        sampled.Sum += valueAt(i);
    }
    return sampled;
}

inline uint64_t NearestKey(int32_t rounded, int32_t index)
{
    return (uint64_t(uint32_t(rounded)) << 32) | uint32_t(index);
}

constexpr uint64_t NoNearest = std::numeric_limits<uint64_t>::max();

// The scan both ways of writing the lists share. Measures the points in
// slots [from, to) against (x, y), offsets clamped to +-reach so that far
// points cannot overflow the square and still land beyond the limit. Appends
// entryOf(k) and the square of those within limit to hitEntry and hitSquare,
// without a branch the processor could not foresee, and returns how many;
// least falls to the smallest square seen, which is a hit's whenever there
// is a hit, since every other square lies beyond the limit.
template <class TEntryOf>
inline int32_t ScanWithin(const int32_t* xs, const int32_t* ys, int32_t from, int32_t to, int64_t x, int64_t y,
                          int64_t reach, int64_t limit, TEntryOf entryOf, int32_t* hitEntry, int32_t* hitSquare,
                          int32_t& least)
{
    int32_t hits = 0;
    int32_t low = least;
    for (int32_t k = from; k < to; ++k) {
        const int64_t dx = std::clamp<int64_t>(xs[k] - x, -reach, reach);
        const int64_t dy = std::clamp<int64_t>(ys[k] - y, -reach, reach);
        const int32_t q = int32_t(dx * dx + dy * dy);
        hitEntry[hits] = entryOf(k);
        hitSquare[hits] = q;
        hits += int32_t(q <= limit);
        low = std::min(low, q);
    }
    least = low;
    return hits;
}

// The own-side scan: the hits' node positions, from index.
inline int32_t ScanExact(const int32_t* xs, const int32_t* ys, const int32_t* index, int32_t from, int32_t to,
                         int64_t x, int64_t y, int64_t reach, int64_t limit, int32_t* hitIndex, int32_t* hitSquare,
                         int32_t& least)
{
    return ScanWithin(xs, ys, from, to, x, y, reach, limit, [index](int32_t k) { return index[k]; }, hitIndex,
                      hitSquare, least);
}

// The first hit whose square lies within top. There must be one.
inline int32_t FirstWithin(const int32_t* hitSquare, int32_t top)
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
    if (stop - end < ptrdiff_t(Lanes) - 1) {
        for (; word; word &= word - 1)
            *out++ = base + __builtin_ctzll(word);
        return end;
    }
    constexpr uint64_t top = uint64_t(1) << 63; // keeps an emptied word's count defined
    while (out < end) {
#pragma GCC unroll 8
        for (size_t k = 0; k < Lanes; ++k) {
            out[k] = base + __builtin_ctzll(word | top);
            word &= word - 1;
        }
        out += Lanes;
    }
    return end;
}

// The positions of bits [first, last] of the bitmap, ascending, clearing
// them, into out up to stop.
inline void FlattenBits(uint64_t* bits, size_t first, size_t last, int32_t* out, const int32_t* stop)
{
    for (size_t w = first; w <= last; ++w) {
        out = Flatten(bits[w], int32_t(w * WordBits), out, stop);
        bits[w] = 0;
    }
}


// The loops of the own-side lists, one set per kind of processor; the grid
// picks the set once per build.
struct TPortableLoops {
    static int32_t Scan(const int32_t* xs, const int32_t* ys, const int32_t* index, int32_t from, int32_t to,
                        int32_t x, int32_t y, int32_t reach, int32_t limit, int32_t* hitIndex, int32_t* hitSquare,
                        int32_t& least)
    {
        return ScanExact(xs, ys, index, from, to, x, y, reach, limit, hitIndex, hitSquare, least);
    }
    static int32_t FirstWithin(const int32_t* hitSquare, int32_t, int32_t top)
    {
        return neighbourgrid::FirstWithin(hitSquare, top);
    }
    // Puts the count positions at index in ascending order; they lie within
    // the bitmap words [first, last]. bits is all zero and stays so.
    static void Order(int32_t* index, int32_t count, size_t first, size_t last, uint64_t* bits, uint8_t*)
    {
        for (int32_t k = 0; k < count; ++k)
            bits[size_t(index[k]) / WordBits] |= uint64_t(1) << (size_t(index[k]) % WordBits);
        FlattenBits(bits, first, last, index, index + count);
    }
};

#ifdef NEIGHBOURGRID_AVX2

// The same off a byte per position: marking a byte is a plain store, where
// setting a bit must wait for the word that the hit before may have changed.
void FlattenMarks(uint8_t* marks, size_t first, size_t last, int32_t* out, const int32_t* stop);
// ScanExact, eight points at a time, for a point within NearBound whose
// candidates lie within it too.
int32_t ScanNear(const int32_t* xs, const int32_t* ys, const int32_t* index, int32_t from, int32_t to, int32_t x,
                 int32_t y, int32_t reach, int32_t limit, int32_t* hitIndex, int32_t* hitSquare, int32_t& least);
// FirstWithin, eight squares at a time while that many hits are left.
int32_t FirstWithinAvx2(const int32_t* hitSquare, int32_t hits, int32_t top);

// For a processor with AVX2 and a plate within NearBound.
struct TWideLoops {
    static int32_t Scan(const int32_t* xs, const int32_t* ys, const int32_t* index, int32_t from, int32_t to,
                        int32_t x, int32_t y, int32_t reach, int32_t limit, int32_t* hitIndex, int32_t* hitSquare,
                        int32_t& least)
    {
        return ScanNear(xs, ys, index, from, to, x, y, reach, limit, hitIndex, hitSquare, least);
    }
    static int32_t FirstWithin(const int32_t* hitSquare, int32_t hits, int32_t top)
    {
        return FirstWithinAvx2(hitSquare, hits, top);
    }
    // marks: a byte per position, all zero, aligned for AVX2 loads.
    static void Order(int32_t* index, int32_t count, size_t first, size_t last, uint64_t*, uint8_t* marks)
    {
        for (int32_t k = 0; k < count; ++k)
            marks[index[k]] = 1;
        FlattenMarks(marks, first, last, index, index + count);
    }
};

#endif

} // namespace neighbourgrid
