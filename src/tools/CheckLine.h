#pragma once
// One body line as the checker sees it: its operands checked the way the
// command will convert them, and where the story can go after it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "tools/ScenarioCheck.h"

namespace tova::tools {

// The data folder's files as the scenario names them: "\" or "/", any case.
class ResourceFolder {
 public:
  explicit ResourceFolder(std::string dir) : dir_(std::move(dir)) {}
  bool exists(const Text& name);
  // True when the file starts like a bitmap or a JPEG picture.
  bool looksLikePicture(const Text& name);
  // "x.bmp" is not in the data folder (did you mean "X1.bmp"?).
  std::string missing(const Text& name);

 private:
  std::string path(const Text& name);
  std::string dir_;
  std::map<Text, std::string> resolved_;
};

// Where the story may go after a line.
struct Flow {
  bool next = true;               // the line after it follows
  std::vector<long> lines;        // body lines it may jump to
  std::vector<long> labels;       // labels it may jump to (the line after the label)
  bool titleReturn = false;       // ":dr": the story starts again at its title
  bool end = false;               // ":e": the story ends here
};

struct LineCheck {
  const Text& line;
  long body;        // body line number
  long fileLine;    // the same line in the file
  long bodyCount;   // lines in the body
  int midiCount;    // names in the header's lists
  int waveCount;
  ResourceFolder& files;
  std::vector<Finding>& out;
  Flow flow;

  void error(const std::string& message) { out.push_back({fileLine, Severity::Error, message}); }
  void warning(const std::string& message) { out.push_back({fileLine, Severity::Warning, message}); }
};

// Checks a command line (":" first); text lines need no check.
void checkCommand(LineCheck& c);

// The command letters the checker has a rule for (the interpreter's table
// must list the same ones).
std::vector<char16_t> CheckedCommandLetters();

}  // namespace tova::tools
