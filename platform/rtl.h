// Small runtime helpers the plate relies on: the one random source, rounding,
// rounded distances and the integer <-> text conversions of the controls.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Seed of RandomInt. Starts at 0 and is never reseeded, so every run draws the
// same sequence; tests may save and restore it.
extern uint32_t RandomState;

// Steps the seed (state * 134775813 + 1 mod 2^32) and returns a value in
// 0 .. n-1: the upper 32 bits of state * n. Returns 0 for n <= 0.
int32_t RandomInt(int32_t n);

// Steps the seed as count calls of RandomInt would, without drawing, in
// O(log count): k steps of x -> a x + c are one step x -> A x + C.
void SkipRandomDraws(uint64_t count);

// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -1.5 -> -2).
// Values beyond the 32-bit range saturate; NaN gives 0.
int32_t RoundHalfEven(double x);

// RoundHalfEven of the Euclidean distance; the squared sum is formed exactly.
int32_t Distance(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

// Raised when a text is not an integer. Message() is the German message shown
// to the user, whole: the text quoted in it may hold a NUL, where what() stops.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& message) : std::runtime_error(message), message_(message) {}
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// An error's message as the user is shown it: an EConvertError's whole, any
// other error's what().
std::string MessageOf(const std::exception& error);

// Leading blanks, an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x", "X", "0x" or "0X". Anything else, including trailing blanks,
// an empty text and values outside int32, raises EConvertError with
// "'<text>' ist kein gültiger Integerwert".
int32_t StrToInt(const std::string& text);

// The text an error box shows for an error's message: the message, plus a
// full stop when its last character sorts after '.'.
std::string ShownErrorText(const std::string& message);

// Plain decimal form, leading minus when negative.
std::string IntToStr(int32_t value);
