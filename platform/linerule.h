// Which pixels a one-pixel line covers. The canvas draws by this rule, the
// byte mask of TLineMask marks by it, and the edge painter walks its tiles by
// it: a line drawn any of these ways covers the same pixels, so they can
// stand in for one another bit for bit. No Qt.
//
// The rule: along the longer axis u (x on a tie), with the ends ordered by u
// and then by v, so that a line and its reverse cover the same pixels, every
// u from U0 to U1 gets the pixel at
//     v(u) = V0 + floor((2 (u - U0) Dv + Du) / (2 Du)).
// A walk keeps that fraction's remainder and carries v by one whenever it
// runs over, or finds v afresh at each pixel by a multiply where that is
// exact.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

// A line in the walker's terms: u the major axis, v the minor one, the ends
// in the rule's order.
struct TLineAxes {
    bool XMajor;
    bool Swapped;          // the ends were taken in reverse: (U0, V0) is (x1, y1) or (y1, x1)
    int64_t U0, V0, U1, V1;
    int64_t USize, VSize;  // the surface along each axis
    int64_t Du, Dv;        // Du >= 0
};

// The line from (x0, y0) to (x1, y1) on a surface of width x height pixels.
inline TLineAxes LineAxes(int64_t width, int64_t height, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    TLineAxes a;
    a.XMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    a.U0 = a.XMajor ? x0 : y0;
    a.V0 = a.XMajor ? y0 : x0;
    a.U1 = a.XMajor ? x1 : y1;
    a.V1 = a.XMajor ? y1 : x1;
    a.Swapped = a.U0 > a.U1 || (a.U0 == a.U1 && a.V0 > a.V1);
    if (a.Swapped) {
        std::swap(a.U0, a.U1);
        std::swap(a.V0, a.V1);
    }
    a.USize = a.XMajor ? width : height;
    a.VSize = a.XMajor ? height : width;
    a.Du = a.U1 - a.U0;
    a.Dv = a.V1 - a.V0;
    return a;
}

// floor(num / den) and the remainder that goes with it, for den > 0.
template <class TInt>
inline void FloorDivide(TInt num, TInt den, TInt& quotient, TInt& remainder)
{
    quotient = num / den;
    remainder = num % den;
    if (remainder < 0) {
        remainder += den;
        --quotient;
    }
}

// Below this Du, 2 (u - U0) Dv + Du fits 64 bits for every u of the line; the
// plate's own lines are far shorter. Ends far apart in the 32-bit range take
// 128 bits.
constexpr int64_t ShortMajor = int64_t(1) << 30;

// v at u = from, U0 <= from <= U1, and the remainder of its fraction, which a
// walk carries as u steps. From U0 itself that is V0 and Du.
inline void LineStart(const TLineAxes& a, int64_t from, int64_t& v, int64_t& rem)
{
    v = a.V0;
    rem = a.Du;
    if (a.Du == 0 || from == a.U0)
        return;
    int64_t q;
    if (a.Du < ShortMajor) {
        FloorDivide<int64_t>(2 * (from - a.U0) * a.Dv + a.Du, 2 * a.Du, q, rem);
    } else {
        __int128 wideQ, wideRem;
        FloorDivide<__int128>((__int128)2 * (from - a.U0) * a.Dv + a.Du, 2 * a.Du, wideQ, wideRem);
        q = int64_t(wideQ);
        rem = int64_t(wideRem);
    }
    v += q;
}

// The rule rounds an exact half up, whichever end a line is drawn from.
// Walked from its first end (x0, y0) with each exact half rounded towards
// that end instead, a line covers the same pixels but where it passes
// exactly between two: there it keeps the one nearer the first end. That is
// the midpoint walk started from (x0, y0), stepping the minor axis only once
// its error is past the half, and it is the rule above with Du - 1 in place
// of Du in the fraction wherever the first end lies on the half's lower side
// (it is U0 and v rises, or it is U1 and v falls): a walk from U0 then starts
// from this remainder instead of Du. For Du > 0.
inline int64_t StartRemainderHalfTowardsFirst(const TLineAxes& a)
{
    return a.Du - int64_t((a.Dv >= 0) != a.Swapped);
}

// One step along u: the remainder grows by 2 Dv (twiceDv), and where it runs
// out of 0 .. den - 1 (den = 2 Du) v moves by one. Returns that move, -1, 0
// or +1, found without a branch: which way a line goes is as good as random.
inline int64_t CarryStep(int64_t& rem, int64_t twiceDv, int64_t den)
{
    rem += twiceDv;
    const int64_t up = int64_t(rem >= den), down = int64_t(rem < 0);
    rem += (den & -down) - (den & -up);
    return up - down;
}

// The same where the direction is known ahead: Rising for Dv >= 0. Returns
// 1 where v moves (up when rising, down when falling), else 0.
template <bool Rising>
inline int64_t CarryStepOneWay(int64_t& rem, int64_t twiceDv, int64_t den)
{
    rem += twiceDv;
    const int64_t moves = Rising ? int64_t(rem >= den) : int64_t(rem < 0);
    rem += Rising ? -(den & -moves) : (den & -moves);
    return moves;
}

// v found afresh at each pixel, so that the pixels do not wait on one
// another: k pixels on from a pixel with remainder rem, v lies
// floor(P_k / den) away, upwards for a rising line and downwards for a
// falling one, with P_k = P_0 + k |2 Dv| and P_0 = rem rising, den - 1 - rem
// falling (floor(N / den) = -floor((den - 1 - N) / den) for the remainders N
// of a falling line).
inline uint64_t DividedStart(int64_t rem, int64_t den, bool rising)
{
    return rising ? uint64_t(rem) : uint64_t(den - 1 - rem);
}

// The quotient is a multiply by m = ceil(2^32 / den) and a shift, one 64-bit
// multiply a pixel, which WebAssembly has as well (it has no 128-bit one).
// floor(P m / 2^32) = floor(P / den) while P (m den - 2^32) < 2^32; as
// m den - 2^32 < den, that holds for every P below spans * den when
// spans den^2 <= 2^32. The products then stay below 2^64.
constexpr int64_t DivideDenLimit = int64_t(1) << 16;

constexpr bool DivideExact(int64_t den, int64_t spans)
{
    return den > 0 && den < DivideDenLimit && uint64_t(den * den) * uint64_t(spans) <= (uint64_t(1) << 32);
}

// The largest den for which DivideExact(den, spans) holds, for a walk that
// knows its spans ahead.
constexpr int64_t LargestDivideDen(int64_t spans)
{
    int64_t known = 0, beyond = DivideDenLimit;
    while (beyond - known > 1) {
        const int64_t mid = known + (beyond - known) / 2;
        if (DivideExact(mid, spans))
            known = mid;
        else
            beyond = mid;
    }
    return known;
}

inline uint64_t DivideMultiplier(int64_t den)
{
    return uint64_t(~uint32_t(0) / uint32_t(den)) + 1;
}

// floor(p / den) for the den of m, where DivideExact holds.
inline int64_t DividedQuotient(uint64_t p, uint64_t m)
{
    return int64_t(p * m >> 32);
}
