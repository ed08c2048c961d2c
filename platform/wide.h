// What the eight-wide loops of the neighbour grid and the edge painter
// share: whether they are built at all (x86-64 with GCC or clang, not the
// browser), whether the processor runs them, and the table that moves the
// selected lanes of eight to the front. Each loop is compiled for AVX2 on its
// own and chosen at run time, so the program still runs on processors
// without it. No Qt.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define PLATE_AVX2 1
#include <immintrin.h>

#include <cstdint>

// True when the processor runs AVX2.
inline bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// For each mask of eight lanes, the lanes it selects, moved to the front.
struct TCompressTable {
    alignas(32) int32_t Lanes[256][8];
    constexpr TCompressTable()
        : Lanes{}
    {
        for (int mask = 0; mask < 256; ++mask) {
            int at = 0;
            for (int lane = 0; lane < 8; ++lane)
                if (mask & (1 << lane))
                    Lanes[mask][at++] = lane;
        }
    }
};
inline constexpr TCompressTable CompressTable;
#endif
