#include "lineecho.h"

#include <cstdint>

namespace {

// The length of the UTF-8 character at s[i], or 0 when the bytes there are
// no UTF-8 (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
size_t CharLength(std::string_view s, size_t i, uint32_t& code)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size())
        return 0;
    code = length == 1 ? c : length == 2 ? c & 0x1Fu : length == 3 ? c & 0x0Fu : c & 0x07u;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    static const uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendEscape(std::string& out, unsigned char byte)
{
    static const char Hex[] = "0123456789abcdef";
    out += "\\x";
    out += Hex[byte >> 4];
    out += Hex[byte & 0xF];
}

// Escapes s from its start until the end or until the next character would
// take the echo past maxChars; returns the bytes of s it took.
size_t AppendEscaped(std::string& out, std::string_view s, size_t maxChars)
{
    size_t chars = 0;
    size_t i = 0;
    while (i < s.size()) {
        uint32_t code = 0;
        const size_t length = CharLength(s, i, code);
        const bool shown = length > 0 && code >= 0x20 && code != 0x7F && (code < 0x80 || code > 0x9F);
        const size_t bytes = length > 0 ? length : 1;
        const size_t width = shown ? 1 : 4 * bytes;
        if (chars + width > maxChars)
            break;
        if (shown)
            out.append(s, i, bytes);
        else
            for (size_t k = 0; k < bytes; ++k)
                AppendEscape(out, static_cast<unsigned char>(s[i + k]));
        chars += width;
        i += bytes;
    }
    return i;
}

} // namespace

std::string EchoOfLine(std::string_view line)
{
    std::string echo;
    if (AppendEscaped(echo, line, MaxEchoChars) == line.size())
        return echo;
    // Cut so that the echo with its tail stays within the bound.
    const std::string tail = "... (" + std::to_string(line.size()) + " bytes)";
    echo.clear();
    AppendEscaped(echo, line, MaxEchoChars - tail.size());
    return echo + tail;
}

std::string EscapedStart(std::string_view line, size_t maxChars)
{
    std::string echo;
    AppendEscaped(echo, line, maxChars);
    return echo;
}

std::string OverlongLineReason(std::string_view start)
{
    return "line longer than " + std::to_string(MaxScriptLineBytes) + " bytes: " + EscapedStart(start, 60) + "...";
}
