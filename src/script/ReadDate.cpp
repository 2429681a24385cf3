#include "script/ReadDate.h"

namespace tova {

void ReadDate(const Text& Dates, Args& Rdates) {
  // An empty text has no fields (the splitting rule would never end on it),
  // and a trailing comma ends the last field rather than starting an empty one.
  const std::size_t len = Dates.size();
  std::size_t s = 0;  // 0-based start of the field
  long k = 0;
  while (s < len) {
    ++k;
    std::size_t n = 1;  // the field's first character is taken without testing
    while (s + n < len && Dates[s + n] != u',') ++n;
    Rdates(k) = Dates.substr(s, n);
    s += n + 1;
  }
}

}  // namespace tova
