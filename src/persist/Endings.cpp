// The endings record: reading it into the script variables (Endcheck1),
// recording an ending, and the endings line.
#include "persist/Endings.h"

#include <sys/stat.h>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"

namespace tova {

EndingGroups parseEndings(std::string_view bytes) {
  const Text text = decodeCp932(bytes);
  EndingGroups g{};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    auto isEnd = [](char16_t c) { return c == u',' || c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t' || text[pos] == u'\r' || text[pos] == u'\n'))
      ++pos;
    if (pos >= text.size()) throw RuntimeError(err::PastEndOfFile, "ch.dat holds fewer than three numbers");
    const std::size_t start = pos;
    while (pos < text.size() && !isEnd(text[pos])) ++pos;
    g[static_cast<std::size_t>(i)] = toInt32(text.substr(start, pos - start), false);
    // The number's end: a comma (after any blanks) is taken with it.
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
    if (pos < text.size() && text[pos] == u',') ++pos;
  }
  return g;
}

std::string formatEndings(const EndingGroups& g) {
  return std::to_string(g[0]) + "," + std::to_string(g[1]) + "," + std::to_string(g[2]) + "\r\n";
}

namespace {
// Ten blanks, then the octal digits (a negative value as its 32-bit pattern).
std::string endingPlaces(int32 v) {
  char oct[16];
  std::snprintf(oct, sizeof oct, "%o", static_cast<unsigned>(v));
  return std::string(10, ' ') + oct;
}
}  // namespace

bool hasEndingDigit(int32 v, int32 k) { return k >= 1 && k <= static_cast<int32>(endingPlaces(v).size()); }

char16_t endingDigit(int32 v, int32 k) {
  if (!hasEndingDigit(v, k)) throw RuntimeError(err::InvalidCall, "no ending digit " + std::to_string(k));
  const std::string digits = endingPlaces(v);
  return static_cast<char16_t>(digits[digits.size() - static_cast<std::size_t>(k)]);
}

int countEndings(const EndingGroups& g) {
  int count = 0;
  for (std::size_t i = 0; i < 3; ++i)
    for (int k = 1; k <= kEndingGroupSize[i]; ++k)
      if (endingDigit(g[i], k) == u'3') ++count;
  return count;
}

// A data folder without the record (a fresh one, or one whose record was
// deleted) has reached no ending yet; the first recording creates the file.
EndingGroups Engine::ReadEndingsRecord(const Text& path) {
  const std::string file = resolvePath(path);
  struct stat sb;
  if (::lstat(file.c_str(), &sb) == 0 && !S_ISREG(sb.st_mode)) {
    // Neither read through nor written over: the same answer at every use,
    // and the player hears of it before the story depends on it.
    TellEndingsNotKept(
        RuntimeError(err::PathAccess, file + (S_ISLNK(sb.st_mode) ? " (a link)" : " (not a regular file)")));
    return {0, 0, 0};
  }
  if (!fileExists(path, FileKind::Record)) return {0, 0, 0};
  try {
    return parseEndings(readFileBytes(path, FileKind::Record));
  } catch (const RuntimeError& e) {
    // What the record holds is the story's business (a damaged record stays
    // an error); a file the reader may not open is the machine's.
    if (e.number() != err::PermissionDenied) throw;
    TellEndingsNotKept(e);
    return {0, 0, 0};
  }
}

void Engine::TellEndingsNotKept(const RuntimeError& e) {
  if (endingsFailureShown_) return;
  endingsFailureShown_ = true;
  FileFailureBox(u"エンディングの記録を読み書きできません。記録せずに読み進めます。", resolvePath(st.ScenarioDir + u"ch.dat"), e);
}

void Engine::Endcheck1() {
  const EndingGroups g = ReadEndingsRecord(st.ScenarioDir + u"ch.dat");
  int count = 0;
  long offset = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    for (int k = 1; k <= kEndingGroupSize[i]; ++k) {
      const bool reached = endingDigit(g[i], k) == u'3';
      st.Vars(offset + k) = reached ? 1 : 0;
      count += reached;
    }
    offset += kEndingGroupSize[i];
  }
  st.Vars(18) = count;
  st.Vars(16) = count == kEndingCount ? 1 : 0;
  int missing = 0;
  for (int i = 1; i <= 5; ++i)
    if (!fileExists(st.ScenarioDir + u"save" + numberText(st.SlotBase + i) + u".bmp", FileKind::Bookmark)) ++missing;
  if (missing == 5) st.Vars(19) = 1;
}

void Engine::RecordEnding(int32 group, int32 digit) {
  const Text path = st.ScenarioDir + u"ch.dat";
  EndingGroups g = ReadEndingsRecord(path);
  if (group < 0 || group > 3) throw RuntimeError(err::Subscript, "ending group " + std::to_string(group));
  if (group >= 1) {
    int32& v = g[static_cast<std::size_t>(group - 1)];
    // A digit 0 (or none given) or a place past the digits names no ending:
    // the record is written as it was.
    const char16_t d = hasEndingDigit(v, digit) ? endingDigit(v, digit) : u'-';
    if (d == u'0' || d == u' ') {
      long long place = 3;
      for (int32 k = 1; k < digit; ++k) place *= 8;
      const long long sum = static_cast<long long>(v) + place;
      if (sum > INT32_MAX) throw RuntimeError(err::Overflow, "ending digit " + std::to_string(digit));
      v = static_cast<int32>(sum);
    }
  }
  try {
    writeFileAtomically(path, formatEndings(g));
  } catch (const RuntimeError& e) {
    // A read-only record, a full disk: the ending is not kept, the story goes on.
    TellEndingsNotKept(e);
  }
  st.Vars(17) = countEndings(g) == kEndingCount && st.Vars(16) == 0 ? 1 : 0;
}

Text endingsLineText(int32 count) { return u"たどり着いたエンディング  " + printedNumber(count) + u"/ 15"; }

void Engine::EndingsLine() {
  const Text line = endingsLineText(st.Vars(18));
  for (Surface* s : {Picture1.get(), Picture_pool2.get()}) s->print(line, true);
  Picture1->refresh();
}

}  // namespace tova
