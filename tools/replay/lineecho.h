// How a runner shows a script line back in a message: as text a terminal
// prints without acting on it, and short. No Qt: every runner and the
// browser page show a line the same way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest echo, in characters, before it is cut.
constexpr size_t MaxEchoChars = 200;

// The line with every control character (below 0x20, DEL, and U+0080 to
// U+009F) and every byte that is no UTF-8 shown as \xHH, one escape a byte.
// An echo of more than MaxEchoChars characters (an escape counts as its four)
// keeps the first ones, never cutting through an escape or a character, and
// ends with "... (N bytes)", N the line's full length.
std::string EchoOfLine(std::string_view line);

// The start of a line, escaped as EchoOfLine does, cut after at most
// maxChars characters; for a line too long to be read whole.
std::string EscapedStart(std::string_view line, size_t maxChars);

// The longest script line, without its line feed. A count text at the edit
// box's full length, four bytes a character, fits eight times over; a line
// longer than this is no script, and no runner reads further into it.
constexpr size_t MaxScriptLineBytes = size_t(1) << 20;

// Why a line longer than MaxScriptLineBytes is refused, with its start
// escaped: "line longer than 1048576 bytes: START...".
std::string OverlongLineReason(std::string_view start);
