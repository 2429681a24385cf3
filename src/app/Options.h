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
};

// Parses the arguments; --help and --version print and exit here.
Options parseOptions(const QStringList& arguments);

}  // namespace tova::app
