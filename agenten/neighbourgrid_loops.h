// The inner loops that the phases of the neighbour grid share: the nearest
// point's key, the scan of candidates against one point, and the turning of
// a bitmap of positions into ascending positions. The AVX2 forms of the same
// loops live in neighbourgrid_avx2.cpp. No Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "../platform/wide.h"
#ifdef PLATE_AVX2
#define NEIGHBOURGRID_AVX2 1
#endif

namespace neighbourgrid {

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
inline int32_t ScanExact(const int32_t* xs, const int32_t* ys, const int32_t* index, int32_t from, int32_t to,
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
inline void FlattenBits(uint64_t* bits, size_t first, size_t last, int32_t* out, const int32_t* stop)
{
    for (size_t w = first; w <= last; ++w) {
        out = Flatten(bits[w], int32_t(w * 64), out, stop);
        bits[w] = 0;
    }
}

#ifdef NEIGHBOURGRID_AVX2

// The same off a byte per position: marking a byte is a plain store, where
// setting a bit must wait for the word that the hit before may have changed.
void FlattenMarks(uint8_t* marks, size_t first, size_t last, int32_t* out, const int32_t* stop);
// ScanExact, eight points at a time, for a point within NearBound.
int32_t ScanNear(const int32_t* xs, const int32_t* ys, const int32_t* index, int32_t from, int32_t to, int32_t x,
                 int32_t y, int32_t reach, int32_t limit, int32_t* hitIndex, int32_t* hitSquare, int32_t& least);
// FirstWithin, eight squares at a time while that many hits are left.
int32_t FirstWithinAvx2(const int32_t* hitSquare, int32_t hits, int32_t top);

#endif

} // namespace neighbourgrid
