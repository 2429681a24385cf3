// The bookmark state parser and the load's whole check over any bytes: a file
// is either refused whole (BookmarkFault) or read into a record that writes
// back to a file which reads as the same record and writes the same bytes
// again. A record the check lets through must never end the reader later:
// every page record's style is set on a real surface as read-back and the
// load set it (a face or size the screen refuses would be error 380 there),
// and every page start and branch line lies within the scenario.
#include <cstdlib>

#include "FuzzHarness.h"
#include "persist/BookmarkFile.h"

namespace {
// The scenario lines the check is run against: the demo story's order of size.
constexpr tova::int32 kScenarioLines = 400;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tova;
  const std::string_view bytes = fuzz::bytesOf(data, size);
  try {
    parseBookmarkHeading(bytes);
  } catch (const BookmarkFault&) {
  }
  Bookmark b;
  try {
    b = parseBookmark(bytes);
  } catch (const BookmarkFault&) {
    return 0;
  }
  const std::string written = formatBookmark(b);
  const Bookmark again = parseBookmark(written);  // a fault here is a finding
  if (formatBookmark(again) != written) std::abort();

  Platform& pf = fuzz::platform();
  try {
    checkBookmark(b, {kScenarioLines, [&pf](const Text& face) { return pf.fonts.isInstalled(face); }});
  } catch (const BookmarkFault&) {
    return 0;
  }
  static const std::unique_ptr<Surface> surface = pf.graphics.createSurface("fuzz");
  for (const BookmarkPage& page : b.pages) {
    if (page.startLine < 0 || page.startLine > kScenarioLines) std::abort();
    try {
      surface->setForeColor(page.foreColor);
      surface->setFontSize(page.fontSize.value_or(0.0f));
      surface->setFontName(page.fontName);
      surface->setFontStyle(page.style());
    } catch (const RuntimeError&) {
      std::abort();  // the reader would end at this page
    }
  }
  for (const BranchLogEntry& e : b.branchLog)
    if (e.line < 1 || e.line > kScenarioLines) std::abort();
  for (const Text& name : b.pictureNames)
    if (name.size() > kMaxPictureName || (!name.empty() && name != u"0" && !insideDataFolder(name))) std::abort();
  return 0;
}
