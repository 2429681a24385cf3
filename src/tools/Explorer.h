#pragma once
// The story explorer: runs the reader's engine headless on a virtual clock, on
// a copy of the data folder, and walks every choice path. Branches that depend
// on something outside the text (a held digit key, a flag that only the
// endings record or a bookmark sets) are taken both ways. Reports the endings
// and the choices that lead to each, the lines no path reaches, paths that
// loop and paths that end in a run-time error.
#include <functional>
#include <string>
#include <vector>

#include "seam/Services.h"

namespace tova {
class Engine;
}

namespace tova::tools {

// The services the explorer takes from its caller: a window (the seam's
// scripted one will do) and the real fonts and surfaces. Each path runs on
// the seam's scripted clock, keys, message boxes and sound of its own
// (seam/fake/FakeServices.h), the same ones the engine tests use.
struct ExploreServices {
  WindowHost& window;
  Fonts& fonts;
  Graphics& graphics;
};

// One decision along a path: a choice picked, a key held or not, a flag taken
// as set or not.
struct Decision {
  enum class Kind { Choice, Key, Flag };
  Kind kind = Kind::Choice;
  long fileLine = 0;
  int value = 0;    // choice number from 1; 1 held / set, 0 not
  int options = 0;  // choices offered; 2 for keys and flags
  std::string text() const;
};

struct PathEnd {
  enum class Kind { Ending, Quit, TitleReturn, BookmarkScreen, Error, Loop, TooLong };
  Kind kind = Kind::Ending;
  long fileLine = 0;
  std::string detail;
  std::vector<Decision> how;
  bool problem() const { return kind == Kind::Error || kind == Kind::Loop || kind == Kind::TooLong; }
};

struct ExploreReport {
  std::string file;
  std::vector<PathEnd> ends;
  std::vector<std::pair<long, long>> unreached;  // runs of file lines no path ran
  std::vector<std::pair<long, std::string>> warnings;  // slips the reader goes past, once each, at their line
  long paths = 0;
  bool limitReached = false;
  std::string error;  // the walk could not start (no scenario...)
  int problems() const;
  std::string text() const;
};

struct ExploreOptions {
  long pathLimit = 5000;       // paths at most
  long stepLimit = 20000;      // steps (stops for the player) on one path
  long linesPerStep = 200000;  // lines one step may run before it counts as a loop
  // With `follow` set, only one path is walked: the choices in order (the
  // first one of each list when they run out), keys not held, flags as read.
  bool follow = false;
  std::vector<int> choices;
  // Where the walk starts and the flags set first (Engine::StartAt and
  // StartFlags); with `onePage`, the walk ends when the first page does.
  std::string startAt;
  std::vector<std::pair<long, int>> flags;
  bool onePage = false;
  // Told of every stop for the player along the walk: the page number and
  // the stop's number on that page.
  std::function<void(Engine&, int page, int stop)> onStop;
};

// Explores the story in `dataDir` (the folder holding tovalune.dat).
ExploreReport explore(const std::string& dataDir, ExploreServices& services, const ExploreOptions& options);

}  // namespace tova::tools
