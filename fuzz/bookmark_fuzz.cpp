// The bookmark state parser over any bytes: a file is either refused whole
// (BookmarkFault) or read into a record that writes back to a file which reads
// as the same record and writes the same bytes again.
#include <cstdlib>

#include "FuzzHarness.h"
#include "persist/BookmarkFile.h"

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
  return 0;
}
