/*
 * Provides a repeatable random source, saturating rounding and strict integer parsing. RandomInt
 * and SkipRandomDraws share one global state and the same two constants, so a skip lands exactly
 * where the draws would have.
 */
#include "rtl.h"

#include "texts.h"

#include <cmath>
#include <limits>

uint32_t RandomState = 0;

namespace {
constexpr uint32_t RandomMultiplier = 134775813u;
constexpr uint32_t RandomIncrement = 1u;
} // namespace

int32_t RandomInt(int32_t n)
{
    // The seed steps before n is tested, so a call with n <= 0 uses up a draw like the others.
    RandomState = RandomState * RandomMultiplier + RandomIncrement;
    if (n <= 0)
        return 0;
    // A state of 2^31 with n = 10 gives 5, halfway through the range.
    return static_cast<int32_t>((uint64_t(RandomState) * uint64_t(uint32_t(n))) >> 32);
}

int32_t RoundHalfEven(double x)
{
    if (std::isnan(x))
        return 0;
    // nearbyint follows the default rounding mode, which is round-half-even.
    const double r = std::nearbyint(x);
    // Converting a double beyond the int32 range is undefined, so both ends are cut off before the
    // cast.
    if (r >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int32_t Distance(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    // Each difference needs 33 bits and the sum of squares up to 66, so the
    // exact sum is kept in 128 bits before the one rounding to double.
    const int64_t dx = int64_t(X1) - X2;
    const int64_t dy = int64_t(Y1) - Y2;
    const unsigned __int128 sq = (unsigned __int128)(dx * (__int128)dx) + (unsigned __int128)(dy * (__int128)dy);
    return RoundHalfEven(std::sqrt(static_cast<double>(sq)));
}

static int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

int32_t StrToInt(const std::string& text)
{
    const auto refuse = [&text]() -> EConvertError {
        return EConvertError(Tx("error.not-integer", {text}));
    };

    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }

    // A sign or prefix with nothing after it, such as "-" or "$", ends here.
    if (i == text.size())
        throw refuse();

    // The magnitude may reach 2^31 for the most negative value.
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i], base);
        if (d < 0)
            throw refuse();
        value = value * base + d;
        // Testing after each digit keeps value small enough that the next multiplication cannot
        // overflow 64 bits.
        if (value > limit)
            throw refuse();
    }
    // 2^31 has no positive int32, so the sign is applied in 64 bits.
    return negative ? static_cast<int32_t>(-int64_t(value)) : static_cast<int32_t>(value);
}

std::string IntToStr(int32_t value)
{
    return std::to_string(value);
}

void SkipRandomDraws(uint64_t count)
{
    // Square the step while halving the count; apply it where the count has a bit.
    uint32_t a = RandomMultiplier, c = RandomIncrement;
    uint32_t state = RandomState;
    for (; count > 0; count >>= 1) {
        if (count & 1)
            state = state * a + c;
        // Two steps of x -> a x + c make a^2 x + c (a + 1), so c must be updated while a is still
        // the old one.
        c = c * (a + 1u);
        a = a * a;
    }
    RandomState = state;
}

std::string MessageOf(const std::exception& error)
{
    if (const auto* convert = dynamic_cast<const EConvertError*>(&error))
        return convert->Message();
    return error.what();
}

std::string ShownErrorText(const std::string& message)
{
    // Compared unsigned, so that a last byte of 0x80 or more, as in UTF-8 letters, sorts after the
    // full stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}
