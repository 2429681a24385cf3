#pragma once
// Where the reader finds a story when it is started without one (from the
// desktop menu, in the home folder): the stories opened before, kept in the
// settings file, and the demo story that comes with the program, which the
// reader reads from a copy of the player's own (it writes its read marks and
// bookmarks beside the scenario, and the installed copy is not writable).
#include <optional>
#include <string>
#include <vector>

#include "core/Settings.h"

namespace tova::app {

// The story folders opened before, newest first, at most kRecentStories.
inline constexpr int kRecentStories = 10;
std::vector<std::string> recentStories(const Settings& settings);
// Puts a story folder first in that list (once), dropping the oldest beyond ten.
void rememberStory(Settings& settings, const std::string& root);

// True when the folder holds tova_data/tovalune.dat (names in any case).
bool holdsStory(const std::string& root);
// True when the folder holds a tova_data folder (any case), with or without
// its scenario: a story's place, where a missing scenario is the story's
// fault (the reader's error report), not a reason to ask for another.
bool holdsDataFolder(const std::string& root);

// The demo as the program ships it: beside the program in a build
// (<build>/demo), or <prefix>/share/tovalune/demo when installed. Empty when
// neither holds it.
std::string shippedDemo();

// The player's copy of the demo, $XDG_DATA_HOME/tovalune/demo
// (~/.local/share/tovalune/demo without it), made from `shipped` the first
// time and read from then on (its read marks and bookmarks are the
// player's). Nothing, with `error` saying why, when it cannot be had.
std::optional<std::string> playersDemo(const std::string& shipped, std::string& error);

}  // namespace tova::app
