// StrToInt against a plain reading of the forms it accepts: leading blanks, an
// optional sign, then decimal digits, or hexadecimal digits after "$", "x",
// "X", "0x" or "0X", the value within int32. Every other text must be refused
// with the user's message naming the text.
#include "platform/rtl.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool StartsWith(const std::string& s, size_t at, const char* prefix)
{
    // The comparison clamps to what is left of the text, so a text shorter than the prefix simply
    // differs. The position may equal the size, as after a lone "+", but must not exceed it, or
    // compare throws.
    return s.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::optional<int32_t> Reference(const std::string& text)
{
    // Only the space counts as a blank: a leading tab stays in the text and is refused by the
    // digit check. An empty or all-blank text ends here, which keeps text[at] below in range.
    size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos)
        return std::nullopt;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-')
        negative = text[at++] == '-';

    std::string digits = "0123456789";
    if (StartsWith(text, at, "0x") || StartsWith(text, at, "0X")) {
        digits += "abcdefABCDEF";
        at += 2;
    } else if (StartsWith(text, at, "$") || StartsWith(text, at, "x") || StartsWith(text, at, "X")) {
        digits += "abcdefABCDEF";
        at += 1;
    }
    // A sign or prefix with nothing behind it, such as "-" or "$", leaves an empty body and is
    // refused. Trailing blanks and a second sign fail the digit check.
    const std::string body = text.substr(at);
    if (body.empty() || body.find_first_not_of(digits) != std::string::npos)
        return std::nullopt;

    const int base = digits.size() == 10 ? 10 : 16;
    // Leading zeros go first, so that the length bounds the magnitude: "000000000007" is accepted
    // as 7, and what reaches stoll is at most 9999999999 or hexadecimal FFFFFFFF, which cannot
    // overflow it.
    const size_t first = body.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "" : body.substr(first);
    if (significant.size() > (base == 10 ? 10u : 8u)) // 2^31 has 10 decimal and 8 hex digits
        return std::nullopt;
    const int64_t magnitude = significant.empty() ? 0 : std::stoll(significant, nullptr, base);
    // The sign is applied in 64 bits, before the range check: "-2147483648" passes while
    // "2147483648" is refused, and so is "$FFFFFFFF", which is 4294967295 here and not -1.
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}

[[noreturn]] void Fail(const std::string& text, const std::string& what)
{
    std::fprintf(stderr, "StrToInt(\"%s\"): %s\n", text.c_str(), what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> expected = Reference(text);
    try {
        const int32_t got = StrToInt(text);
        if (!expected)
            Fail(text, "accepted as " + std::to_string(got) + ", should be refused");
        if (got != *expected)
            Fail(text, "gave " + std::to_string(got) + ", should be " + std::to_string(*expected));
    } catch (const EConvertError& e) {
        if (expected)
            Fail(text, "refused, should be " + std::to_string(*expected));
        // The message must quote the whole text, leading blanks included.
        const std::string message = "'" + text + "' ist kein gültiger Integerwert";
        if (e.Message() != message || MessageOf(e) != message)
            Fail(text, "refused with \"" + MessageOf(e) + "\"");
    }
    return 0;
}
