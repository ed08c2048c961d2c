/*
 * Works out reference masks with integer arithmetic alone, so no rounding error enters. Both
 * functions start from an all-zero, row-major mask and clip their loops to it, so a shape may lie
 * partly or wholly outside. Lines are walked along their longer axis, ellipses tested at each
 * pixel's centre.
 */
#include "pixel_rules.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

std::vector<uint8_t> RulePixels(int width, int height, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness)
{
    std::vector<uint8_t> marks(size_t(width) * size_t(height), 0);
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    int64_t u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0, u1 = xMajor ? x1 : y1, v1 = xMajor ? y1 : x1;
    // Rounding sends halves towards greater v, so without one fixed order a line and its reverse
    // could differ.
    if (u0 > u1 || (u0 == u1 && v0 > v1)) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    const int64_t du = u1 - u0, dv = v1 - v0;
    const int64_t uSize = xMajor ? width : height, vSize = xMajor ? height : width;
    for (int64_t u = std::max<int64_t>(u0, 0); u <= std::min<int64_t>(u1, uSize - 1); ++u) {
        int64_t v = v0;
        if (du > 0) {
            const __int128 num = (__int128)2 * (u - u0) * dv + du, den = 2 * du;
            __int128 q = num / den;
            // Division truncates towards zero, but the rule needs the floor: from (0, 0) to (2,
            // -1), u = 2 gives -2 / 4, truncated to 0 and lowered to -1.
            if (num % den < 0)
                --q;
            v = v0 + int64_t(q);
        }
        for (int64_t k = v; k < v + thickness; ++k)
            if (k >= 0 && k < vSize)
                marks[size_t(xMajor ? k * width + u : u * width + k)] = 1;
    }
    return marks;
}

namespace {

// Whether the doubled offsets (X, Y) lie within the ellipse of full axes A, B.
bool Within(__int128 X, __int128 Y, __int128 A, __int128 B)
{
    // Squaring would hide a negative axis, which a pen wider than half the shape leaves.
    return A > 0 && B > 0 && X * X * B * B + Y * Y * A * A <= A * A * B * B;
}

} // namespace

std::vector<uint8_t> EllipsePixels(int width, int height, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int penWidth)
{
    std::vector<uint8_t> marks(size_t(width) * size_t(height), 0);
    const int64_t l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    const int64_t A = r - l, B = b - t;
    for (int64_t y = std::max<int64_t>(t, 0); y < std::min<int64_t>(b, height); ++y)
        for (int64_t x = std::max<int64_t>(l, 0); x < std::min<int64_t>(r, width); ++x) {
            const __int128 X = 2 * x + 1 - (l + r), Y = 2 * y + 1 - (t + b);
            if (!Within(X, Y, A, B))
                continue;
            // In a 4 x 4 box with pen 1, pixel (1, 0) fails the inner test (40 > 16) and is pen;
            // (1, 1) passes (8 <= 16) and is brush.
            const bool brush = penWidth == 0 || Within(X, Y, A - 2 * penWidth, B - 2 * penWidth);
            marks[size_t(y * width + x)] = brush ? 2 : 1;
        }
    return marks;
}
