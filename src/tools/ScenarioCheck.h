#pragma once
// The scenario checker: reads a scenario as the loader does and reports every
// problem at once, one line each in the form editors jump to
// ("tova_data/tovalune.dat:123: error: ..."). It runs nothing of the story and
// needs no display.
#include <functional>
#include <string>
#include <vector>

namespace tova::tools {

enum class Severity { Error, Warning };

struct Finding {
  long line = 0;  // line of the file, from 1; 0 for the file as a whole
  Severity severity = Severity::Error;
  std::string message;
};

struct CheckReport {
  std::string file;  // the scenario as the author names it
  std::vector<Finding> findings;
  long bodyLines = 0;
  int errors() const;
  int warnings() const;
  // Every finding as one line "file:line: error: message", in line order.
  std::string text() const;
};

// Checks "tova_data/tovalune.dat" of `folder` (the folder holding tova_data,
// or tova_data itself; empty for the current directory).
CheckReport checkFolder(const std::string& folder);

// Checks a scenario file of any name, named as given; its resources lie in
// its folder.
CheckReport checkFile(const std::string& path);

// Only the encoding and the line ends of "tovalune.dat" in `dataDir` (the
// explorer says them too).
CheckReport checkEncodingOf(const std::string& dataDir);

// Checks the bytes of a scenario file whose resources lie in `dataDir`
// (a file-system folder); `file` is the name used in the report.
CheckReport checkScenario(const std::string& bytes, const std::string& dataDir, const std::string& file);

// A line that sets or tests a flag (":an", ":at"; ":ag", ":ar"); ":af" clears.
struct FlagUse {
  long bodyLine = 0;
  long flag = 0;
  bool sets = false;
  bool tests = false;
};
// Every flag line of a body of `count` lines (`line(k)` is body line k, from
// 1) whose flag is a plain number.
std::vector<FlagUse> flagUses(long count, const std::function<const std::u16string&(long)>& line);
// Flags the reader itself sets or reads: the endings record's 1..19 when the
// story uses ":dc", the bookmark screen's 491, the title return's 492.
bool readerFlag(long flag, bool usesEndings);

// The data folder for a folder given on the command line: FOLDER/tova_data,
// or FOLDER itself when it holds the scenario.
std::string dataFolderOf(const std::string& folder);

}  // namespace tova::tools
