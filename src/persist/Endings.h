#pragma once
// The endings record "ch.dat": three groups of endings, each an integer whose
// octal digits 1..7, 1..5 and 1..3 (from the right) are 3 for an ending
// reached. Pure functions over the file's bytes and the group values.
#include <array>
#include <string>
#include <string_view>

#include "core/EngineState.h"

namespace tova {

using EndingGroups = std::array<int32, 3>;
inline constexpr int kEndingGroupSize[3] = {7, 5, 3};
inline constexpr int kEndingCount = 15;

// Three numbers in turn, each ended by a comma, a blank or a line end.
// Error 62 when the file holds fewer than three, 13 for one that is not a
// number, 6 for one out of range.
EndingGroups parseEndings(std::string_view bytes);
std::string formatEndings(const EndingGroups& g);  // "g1,g2,g3" CR LF

// Octal digit k (1 = lowest) of v as a character: '0'..'7', or ' ' past its
// digits. Error 5 for k below 1 or beyond ten places past the digits, where
// hasEndingDigit is false.
char16_t endingDigit(int32 v, int32 k);
bool hasEndingDigit(int32 v, int32 k);
// How many of the fifteen endings the groups mark as reached.
int countEndings(const EndingGroups& g);
// The endings line of ":dw" for a count of endings reached.
Text endingsLineText(int32 count);

}  // namespace tova
