#pragma once
// Text at the file boundary: scenario and state files are code page 932 with
// CR LF; inside the engine text is UTF-16, one unit per scenario column.
#include <string>
#include <string_view>
#include <vector>

namespace tova {

std::u16string decodeCp932(std::string_view bytes);
// Characters that code page 932 cannot hold become "?" (as the Windows
// conversion does), never an error.
std::string encodeCp932(std::u16string_view text);
// Split decoded text into lines at CR LF (a lone CR or LF also ends a line);
// a terminator at the very end does not add an empty line.
std::vector<std::u16string> splitLines(std::u16string_view text);

std::string toUtf8(std::u16string_view text);
// A line for a report, in UTF-8: at most `limit` characters, then "…".
std::string shortText(std::u16string_view text, std::size_t limit);
std::u16string fromUtf8(std::string_view text);

}  // namespace tova
