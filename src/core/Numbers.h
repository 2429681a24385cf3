#pragma once
// Numbers read from scenario text, converted as the original runtime did:
// blanks around the number ignored, "&h" hexadecimal, rounding to the nearest
// integer with a half to the even neighbour, error 6 outside the range and
// error 13 for text that is not a number.
#include <cstdint>
#include <string>
#include <string_view>

namespace tova {

// The value of the text; an empty (or all-blank) text is 0 when emptyIsZero,
// otherwise error 13.
double toNumber(std::u16string_view text, bool emptyIsZero = true);
std::int16_t toInt16(std::u16string_view text, bool emptyIsZero = true);
std::int32_t toInt32(std::u16string_view text, bool emptyIsZero = true);
float toSingle(std::u16string_view text, bool emptyIsZero = true);

// Rounding of a value to an integer (half to even), with the range checks.
std::int16_t roundToInt16(double v);
std::int32_t roundToInt32(double v);

// The lenient reading: the longest leading number, 0 when there is none.
double leadingNumber(std::u16string_view text);

// A number as text without a leading blank ("12", "-3", "0.5").
std::u16string numberText(double v);
// A number as a print on a surface writes it: a blank in place of the sign of
// a non-negative number, and a blank after it (" 7 ", "-3 ").
std::u16string printNumberText(double v);

// A number as printed on a surface: a blank in place of the sign of a
// positive number, then the digits and one blank (" 7 ", "-3 ").
std::u16string printedNumber(std::int32_t n);

}  // namespace tova
