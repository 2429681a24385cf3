#pragma once
// The reader's command line. Started without arguments it reads the story in
// tova_data/ under the current directory; every option is an addition for
// players and authors, all parsed here in one place.
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace tova::app {

struct Options {
  // The folder given on the command line (the one holding tova_data, or
  // tova_data itself); empty: the current directory.
  std::string folder;
  // --text-out: a file, "-" for the standard output, or "clipboard"; empty:
  // no text hook.
  std::string textOut;

  // Authors: the "ファイル" menu and the "check" button shown (also
  // TOVALUNE_AUTHOR=1 in the environment).
  bool author = false;
  // Authors: check the scenario and report, without a window.
  bool check = false;
  // Authors: walk every path of the story without a window; with renderDir,
  // draw the pages of one path (the choices given) into PNG files there.
  bool explore = false;
  std::string renderDir;
  std::vector<int> choices;
  // --demo: read the demo story (the player's copy of it).
  bool demo = false;
  // Authors: start at a label ("gc12") or a file line ("250") in place of
  // the story's first line, with these flags set first (--start, --set);
  // with --render, --page draws only the page that holds a file line.
  std::string start;
  std::vector<std::pair<long, int>> flags;
  long page = 0;
};

// Parses the arguments; --help and --version print and exit here, and so
// does an option given a value it cannot take.
Options parseOptions(const QStringList& arguments);

// The folder to start the reader in for the FOLDER argument: FOLDER itself
// when it holds tova_data/tovalune.dat, its parent when FOLDER is a tova_data
// folder holding tovalune.dat (names in any letter case, as the reader finds
// its files). Nothing, with `error` saying what was expected, otherwise
// ("folder not found" for a folder that is not there), and `words` the same
// in Japanese for a box.
std::optional<std::string> storyRoot(const std::string& folder, std::string& error, std::string* words = nullptr);

// True when the arguments ask for a tool that runs without the window
// (--check, --explore) or for the help or the version: the program then
// makes no window at all.
bool wantsWindowlessTool(int argc, char** argv);

}  // namespace tova::app
