// The endings record parser over any bytes: a file that does not hold three
// numbers is a run-time error and nothing else; three numbers write back as a
// record that reads the same, and count between 0 and 15 endings.
#include <cstdlib>

#include "FuzzHarness.h"
#include "persist/Endings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tova;
  EndingGroups g;
  try {
    g = parseEndings(fuzz::bytesOf(data, size));
  } catch (const RuntimeError&) {
    return 0;
  }
  if (parseEndings(formatEndings(g)) != g) std::abort();
  const int n = countEndings(g);
  if (n < 0 || n > kEndingCount) std::abort();
  return 0;
}
