// The one bound on positions that the fast paths of the plate rely on. No Qt.
#pragma once

#include <cstdint>

// Positions strictly within +-NearBound (2^30) of the origin keep the fast
// paths exact; a plate with a position beyond it takes the plain paths,
// which are exact anywhere. Within it:
// - the eight-wide loops of the grid and the edge painter take 32-bit
//   differences: one that wraps around belongs to a point more than 2^30
//   away, and still lands beyond reach;
// - the edge painter's byte mask takes 32-bit coordinates in a core's own
//   columns;
// - a bound of a small ellipse, worked out in double, is off by less than
//   2^-21 from its exact value, so the rows of the last ellipse of one size
//   may be moved for the next.
constexpr int64_t NearBound = int64_t(1) << 30;

// True when both coordinates lie strictly within NearBound.
constexpr bool WithinNearBound(int64_t x, int64_t y)
{
    return x > -NearBound && x < NearBound && y > -NearBound && y < NearBound;
}
