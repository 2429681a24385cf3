#pragma once
// The reader's command line. Started without arguments it reads the story in
// tova_data/ under the current directory; every option is an addition for
// players and authors, all parsed here in one place.
#include <QStringList>
#include <optional>
#include <string>

namespace tova::app {

struct Options {
  // The folder given on the command line (the one holding tova_data, or
  // tova_data itself); empty: the current directory.
  std::string folder;
  // --text-out: a file, "-" for the standard output, or "clipboard"; empty:
  // no text hook.
  std::string textOut;
};

// Parses the arguments; --help and --version print and exit here.
Options parseOptions(const QStringList& arguments);

// The folder to start the reader in for the FOLDER argument: FOLDER itself
// when it holds tova_data/tovalune.dat, its parent when FOLDER is a tova_data
// folder holding tovalune.dat (names in any letter case, as the reader finds
// its files). Nothing, with `error` saying what was expected, otherwise.
std::optional<std::string> storyRoot(const std::string& folder, std::string& error);

}  // namespace tova::app
