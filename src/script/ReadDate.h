#pragma once
// The operand splitter of the commands and the column helpers they read
// their lines with.
#include "core/EngineState.h"

namespace tova {

// The argument fields of a command, 1..30; field 0 is unused.
using Args = Bounded<Text, 30>;

// Cuts `Dates` at commas into Rdates(1), Rdates(2), ... and leaves the other
// entries as they were. (The inherited name means "read data": it reads the
// operands, and has nothing to do with dates.) A field is never empty: its first character is taken
// without testing, so "1,,2" gives "1" and ",2". More than 30 fields is error 9.
void ReadDate(const Text& Dates, Args& Rdates);

// The letter at a column (1-based) of a command line, upper and lower case
// alike (returned in lower case); "\0" past the end. Command letters and
// their sub-letters are read this way.
inline char16_t letterAt(const Text& line, std::size_t column) {
  if (column < 1 || line.size() < column) return u'\0';
  const char16_t c = line[column - 1];
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The argument text of a command line from column `column` (1-based) on.
inline Text argText(const Text& line, std::size_t column) {
  return line.size() >= column ? line.substr(column - 1) : Text();
}

}  // namespace tova
