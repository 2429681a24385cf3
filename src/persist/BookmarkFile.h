#pragma once
// The bookmark state file "save" + N + ".dat": its records as one value, and
// the conversion to and from the file's bytes (code page 932, CR LF, the
// comma-separated field forms of the original reader). Both directions are
// pure functions over bytes: a file is parsed whole before anything in the
// engine changes, so a damaged file can be refused without harm.
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/EngineState.h"

namespace tova {

// A damaged bookmark file: missing records, a field that cannot be converted,
// a value outside what the engine can hold. what() says where, for the log.
class BookmarkFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A page begins in a face that this machine has no stand-in for: the bookmark
// is whole, but the reader could not draw that page.
class BookmarkFaceMissing : public BookmarkFault {
 public:
  explicit BookmarkFaceMissing(Text face);
  Text face;
};

struct BookmarkStamp {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

// One page record: the reader's page start of page p. A font size never set
// is written as nothing and read back as unset.
using BookmarkPage = PageStart;

struct BranchLogEntry {
  Text text;
  int32 line = 0;
};

struct Bookmark {
  BookmarkStamp saved;
  Text excerpt;
  Text scenarioPath;
  Text scenarioDir;
  int32 resumeColumn = 0;
  int16 letterDelay = 0;
  int16 scenarioLoaded = 0;
  int32 pageNo = 0;
  std::vector<BookmarkPage> pages;  // pages 1..pageNo
  std::array<Text, 10> pictureNames;
  int16 backPictureNo = 0;
  int16 singleMidiNo = 0;
  int32 pageMidiPos = 0;
  int16 savedLetterDelay = 0;
  Colour backColor = 0;
  int32 loopMidiNo = 0;
  int32 loopStartPos = 0;
  int32 loopEndPos = 0;
  int16 pageWaveNo = 0;
  std::vector<BranchLogEntry> branchLog;
  std::array<int32, kPageVars> vars{};
};

// What the bookmark screen shows of a slot: its first records.
struct BookmarkHeading {
  BookmarkStamp saved;
  Text excerpt;
  int32 pageNo = 0;
};

std::string formatBookmark(const Bookmark& b);
// Throws BookmarkFault. Values are also checked against the engine's bounds
// (page count, line numbers, branch-log size, music and sound numbers).
Bookmark parseBookmark(std::string_view bytes);
BookmarkHeading parseBookmarkHeading(std::string_view bytes);

// What the reader loading a bookmark can go on with: the body lines of its
// scenario and the faces it draws in.
struct BookmarkReader {
  int32 scenarioLines = 0;
  std::function<bool(const Text&)> faceKnown;
};
// The longest excerpt and picture name a bookmark of the reader holds: 20
// letters and "・・・"; a Windows path.
inline constexpr std::size_t kMaxExcerpt = 23;
inline constexpr std::size_t kMaxPictureName = 260;
// The whole check of a parsed bookmark before anything of the reader changes:
// every page starts within the scenario in a face the reader has and a size
// the screen takes, every branch is a line of the scenario, every picture
// name stays inside the data folder, every text is no longer than the reader
// writes it. Throws BookmarkFault (BookmarkFaceMissing for a face).
void checkBookmark(const Bookmark& b, const BookmarkReader& reader);
// A picture name of a bookmark names a file inside the data folder: no folder
// above it, no absolute path, no drive.
bool insideDataFolder(const Text& name);

// The excerpt of record 2 from a page's first text line: the stop and
// page-end marks at its end removed, then at most 20 characters and "・・・".
Text bookmarkExcerpt(const Text& line);

}  // namespace tova
