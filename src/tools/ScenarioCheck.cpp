// The scenario checker: the file's encoding, the header as the loader reads
// it, every body line's operands, the labels, which lines the story can reach,
// and the conventions the reader relies on.
#include "tools/ScenarioCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "core/DataFiles.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "script/ReadDate.h"
#include "tools/CheckLine.h"

namespace tova::tools {

namespace fs = std::filesystem;

int CheckReport::errors() const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                        [](const Finding& f) { return f.severity == Severity::Error; }));
}
int CheckReport::warnings() const { return static_cast<int>(findings.size()) - errors(); }

std::string CheckReport::text() const {
  std::string out;
  for (const Finding& f : findings) {
    out += file;
    if (f.line > 0) out += ":" + std::to_string(f.line);
    out += f.severity == Severity::Error ? ": error: " : ": warning: ";
    out += f.message + "\n";
  }
  return out;
}

std::string dataFolderOf(const std::string& folder) {
  const fs::path base = folder.empty() ? fs::path(".") : fs::path(folder);
  if (fs::exists(base / "tova_data")) return (base / "tova_data").string();
  if (fs::exists(base / "tovalune.dat")) return base.string();
  return (base / "tova_data").string();
}

namespace {

bool isUtf8(const std::string& b, bool& multibyte) {
  multibyte = false;
  for (std::size_t i = 0; i < b.size();) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::size_t extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
    if (extra == 0 || i + extra >= b.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(b[i + k]) >> 6) != 2) return false;
    multibyte = true;
    i += extra + 1;
  }
  return true;
}

long lineOfOffset(const std::string& b, std::size_t offset) {
  return 1 + static_cast<long>(std::count(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Encoding and line ends; returns the text decoded as well as it can be.
Text checkEncoding(const std::string& bytes, const std::string& file, std::vector<Finding>& out) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool lf = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
    const bool cr = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
    if (lf || cr) {
      out.push_back({lineOfOffset(bytes, i), Severity::Warning,
                     std::string("lines end with ") + (lf ? "LF" : "CR") +
                         " alone; the file's lines should end with CR LF. Convert it: sed -i 's/\\r*$/\\r/' " + file});
      break;
    }
  }
  bool multibyte = false;
  const bool bom = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
  if (bom || (isUtf8(bytes, multibyte) && multibyte)) {
    out.push_back({1, Severity::Error,
                   "the file is UTF-8; the reader reads code page 932 (Shift_JIS) and would show garbage. "
                   "Convert it: iconv -f UTF-8 -t CP932 " + file + " > converted.dat"});
    return fromUtf8(bom ? bytes.substr(3) : bytes);
  }
  Text text = decodeCp932(bytes);
  if (encodeCp932(text) != bytes) {
    // Find the first line that does not survive the round trip.
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      const std::string piece = bytes.substr(start, end - start);
      if (encodeCp932(decodeCp932(piece)) != piece) break;
      start = end + 1;
    }
    out.push_back({lineOfOffset(bytes, start), Severity::Error,
                   "bytes that are not code page 932 (Shift_JIS); save the file as Shift_JIS (CP932)"});
  }
  return text;
}

struct Header {
  long length = 0;  // lines before the body
  int midi = 0, waves = 0;
};

bool readHeader(const std::vector<Text>& lines, ResourceFolder& files, Header& h, std::vector<Finding>& out) {
  if (lines.empty() || lines[0] != u"sn") {
    out.push_back({1, Severity::Error, "the first line must read \"sn\"; without it the reader shows an empty window"});
  }
  std::size_t at = 3;
  auto take = [&](const char* what) -> const Text* {
    if (at >= lines.size()) {
      out.push_back({static_cast<long>(at + 1), Severity::Error,
                     std::string("the header ends early: ") + what + " is missing (run-time error 62)"});
      return nullptr;
    }
    return &lines[at++];
  };
  auto count = [&](const char* what, long most, long& n) {
    const Text* line = take(what);
    if (!line) return false;
    const long lineNo = static_cast<long>(at);
    try {
      n = toInt32(*line, false);
    } catch (const RuntimeError& e) {
      out.push_back({lineNo, Severity::Error, std::string(what) + " must be a number, not \"" + toUtf8(*line) +
                                                  "\" (run-time error " + std::to_string(e.number()) + ")"});
      return false;
    }
    if (n < 0 || n > most) {
      out.push_back({lineNo, Severity::Error, std::string(what) + " " + std::to_string(n) + " is outside 0.." +
                                                  std::to_string(most) + " (run-time error 9)"});
      return false;
    }
    return true;
  };
  const char* lists[] = {"the count of MIDI files", "the count of wave files", "the count of pictures"};
  const long most[] = {50, 50, 10};
  for (int list = 0; list < 3; ++list) {
    long n = 0;
    if (!count(lists[list], most[list], n)) return false;
    for (long i = 1; i <= n; ++i) {
      const Text* name = take("a file name of the list");
      if (!name) return false;
      const long lineNo = static_cast<long>(at);
      if (!files.exists(*name))
        out.push_back({lineNo, Severity::Error, files.missing(*name) + (list == 2 ? " (run-time error 53)" : "")});
      else if (list == 2 && !files.looksLikePicture(*name))
        out.push_back({lineNo, Severity::Error,
                       "\"" + toUtf8(*name) + "\" is neither a bitmap nor a JPEG (run-time error 481)"});
    }
    if (list == 0) h.midi = static_cast<int>(n);
    if (list == 1) h.waves = static_cast<int>(n);
  }
  long start = 0;
  if (!count("the start line", 2147483647L, start)) return false;
  for (int i = 0; i < 4; ++i)
    if (!take("one of the four lines after the start line")) return false;
  h.length = static_cast<long>(at);
  return true;
}

bool isCommentLine(const Text& l) {
  return l.empty() || (l.size() >= 2 && l[0] == u':' &&
                       (l[1] == u' ' || l[1] == u'　' || l[1] == u'r' || l[1] == u'R'));
}

}  // namespace

CheckReport checkScenario(const std::string& bytes, const std::string& dataDir, const std::string& file) {
  CheckReport report;
  report.file = file;
  auto& out = report.findings;
  ResourceFolder files(dataDir);
  const std::vector<Text> lines = splitLines(checkEncoding(bytes, file, out));
  Header header;
  if (readHeader(lines, files, header, out)) {
    const long K = static_cast<long>(lines.size()) - header.length;
    report.bodyLines = K;
    auto fileLine = [&](long k) { return header.length + k; };
    auto body = [&](long k) -> const Text& { return lines[static_cast<std::size_t>(header.length + k - 1)]; };
    if (K > kMaxLines)
      out.push_back({fileLine(kMaxLines + 1), Severity::Error, "the body has " + std::to_string(K) +
                                                                   " lines; the reader holds 25000 (run-time error 9)"});

    // Labels and chapters, as the loader indexes them.
    std::vector<long> labelLine(kMaxLabels + 1, 0);
    long chapters = 0;
    for (long k = 1; k <= K; ++k) {
      const Text& l = body(k);
      if (l.size() < 2 || l[0] != u':') continue;
      if ((l[1] == u'k' || l[1] == u'K') && ++chapters == 31)
        out.push_back({fileLine(k), Severity::Error, "more than 30 chapter lines (run-time error 9)"});
      if (l.size() < 3 || !((l[1] == u'g' && l[2] == u'c') || (l[1] == u'G' && l[2] == u'C'))) continue;
      long n = -1;
      try {
        n = toInt32(Text(l.substr(3)), false);
      } catch (const RuntimeError& e) {
        out.push_back({fileLine(k), Severity::Error, "the label must be a number, not \"" + toUtf8(l.substr(3)) +
                                                         "\" (run-time error " + std::to_string(e.number()) + ")"});
        continue;
      }
      if (n < 0 || n > kMaxLabels) {
        out.push_back({fileLine(k), Severity::Error, "label " + std::to_string(n) + " is outside 0..800 (run-time error 9)"});
      } else if (labelLine[static_cast<std::size_t>(n)] > 0) {
        out.push_back({fileLine(k), Severity::Error,
                       "label " + std::to_string(n) + " is defined twice (first on line " +
                           std::to_string(fileLine(labelLine[static_cast<std::size_t>(n)])) +
                           "); the reader refuses the scenario"});
      } else {
        labelLine[static_cast<std::size_t>(n)] = k;
      }
    }
    auto labelExists = [&](long n) { return n >= 0 && n <= kMaxLabels && labelLine[static_cast<std::size_t>(n)] > 0; };

    // Every line's operands and where the story goes after it.
    std::vector<Flow> flows(static_cast<std::size_t>(K) + 1);
    for (long k = 1; k <= K; ++k) {
      const Text& l = body(k);
      if (l.empty() || l[0] != u':') continue;
      LineCheck c{l, k, fileLine(k), K, header.midi, header.waves, files, out, {}};
      checkCommand(c);
      for (long n : c.flow.labels)
        if (!labelExists(n))
          c.error("label " + std::to_string(n) +
                  " is not defined by any \":gc\" line; the reader would start the story again at its first line");
      flows[static_cast<std::size_t>(k)] = std::move(c.flow);
    }

    // Which lines the story can reach: from the start, and from a return to
    // the title (which enters after label 492).
    std::vector<char> reached(static_cast<std::size_t>(K) + 2, 0);
    std::vector<long> todo;
    auto reach = [&](long k) {
      if (k >= 1 && k <= K && !reached[static_cast<std::size_t>(k)]) {
        reached[static_cast<std::size_t>(k)] = 1;
        todo.push_back(k);
      }
    };
    auto reachLabel = [&](long n) {
      if (!labelExists(n)) return;
      reach(labelLine[static_cast<std::size_t>(n)]);
      reach(labelLine[static_cast<std::size_t>(n)] + 1);
    };
    reach(1);
    reachLabel(492);
    bool runsOff = false;
    bool readsBack = false;
    while (!todo.empty()) {
      const long k = todo.back();
      todo.pop_back();
      const Flow& f = flows[static_cast<std::size_t>(k)];
      const Text& l = body(k);
      if (l.size() >= 3 && l[0] == u':' && (l[1] == u'd' || l[1] == u'D') && (l[2] == u'n' || l[2] == u'N'))
        readsBack = true;
      if (f.next) {
        if (k == K && !runsOff) {
          runsOff = true;
          out.push_back({fileLine(k), Severity::Warning,
                         "the story runs past the last line here; end it with \":e\""});
        }
        reach(k + 1);
      }
      for (long t : f.lines) reach(t);
      for (long n : f.labels) reachLabel(n);
      if (f.titleReturn) reach(1);
    }
    for (long k = 1; k <= K; ++k) {
      if (reached[static_cast<std::size_t>(k)] || isCommentLine(body(k))) continue;
      long last = k;
      while (last < K && !reached[static_cast<std::size_t>(last + 1)]) ++last;
      out.push_back({fileLine(k), Severity::Warning,
                     last > k ? "lines " + std::to_string(fileLine(k)) + " to " + std::to_string(fileLine(last)) +
                                    " can never be reached"
                              : std::string("this line can never be reached")});
      k = last;
    }

    // Flags: one tested that nothing sets never takes its branch; one set that
    // nothing tests changes nothing.
    {
      const std::vector<FlagUse> uses = flagUses(K, body);
      bool endings = false;
      for (long k = 1; k <= K && !endings; ++k) {
        const Text& l = body(k);
        endings = l.size() >= 3 && l[0] == u':' && (l[1] == u'd' || l[1] == u'D') && (l[2] == u'c' || l[2] == u'C');
      }
      std::map<long, long> firstSet, firstTest;
      for (const FlagUse& u : uses) {
        if (u.sets) firstSet.emplace(u.flag, u.bodyLine);
        if (u.tests) firstTest.emplace(u.flag, u.bodyLine);
      }
      for (const auto& [flag, k] : firstTest)
        if (!firstSet.count(flag) && !readerFlag(flag, endings))
          out.push_back({fileLine(k), Severity::Warning,
                         "flag " + std::to_string(flag) +
                             " is tested here but never set (\":an\" or \":at\"): its branch is never taken"});
      for (const auto& [flag, k] : firstSet)
        if (!firstTest.count(flag) && !readerFlag(flag, endings))
          out.push_back({fileLine(k), Severity::Warning,
                         "flag " + std::to_string(flag) +
                             " is set here but never tested (\":ag\" or \":ar\"): setting it changes nothing"});
    }

    // The conventions the reader relies on.
    if (K >= 10) {
      if (!labelExists(492))
        out.push_back({fileLine(10), Severity::Warning,
                       "a return to the title replaces body line 10 with \":gr492\", but no \":gc492\" label exists; "
                       "put \":gc492\" where the title page starts"});
      if (!isCommentLine(body(10)))
        out.push_back({fileLine(10), Severity::Warning,
                       "a return to the title replaces body line 10 with \":gr492\"; keep a comment on this line, "
                       "it is not run then"});
    }
    if (K > 0 && !readsBack)
      out.push_back({fileLine(1), Severity::Warning,
                     "the story never runs \":dn\": bookmarks, read-back and the fast-forward stay off for the player"});
    long lastLine = K;
    while (lastLine > 0 && body(lastLine).empty()) --lastLine;
    if (lastLine > 0) {
      const Text& l = body(lastLine);
      if (!(l.size() >= 2 && l[0] == u':' && (l[1] == u'e' || l[1] == u'E')))
        out.push_back({fileLine(lastLine), Severity::Warning, "the scenario should end with \":e\""});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return report;
}

std::vector<FlagUse> flagUses(long count, const std::function<const Text&(long)>& line) {
  std::vector<FlagUse> uses;
  for (long k = 1; k <= count; ++k) {
    const Text& l = line(k);
    if (l.size() < 4 || l[0] != u':' || letterAt(l, 2) != u'a') continue;
    const char16_t sub = letterAt(l, 3);
    FlagUse u;
    u.bodyLine = k;
    u.sets = sub == u'n' || sub == u't';
    u.tests = sub == u'g' || sub == u'r';
    if (!u.sets && !u.tests && sub != u'f') continue;
    try {
      if (u.tests) {
        Args a;
        ReadDate(argText(l, 4), a);
        u.flag = toInt32(a(1));
      } else {
        u.flag = toInt16(argText(l, 4), false);
      }
    } catch (const RuntimeError&) {
      continue;  // reported with the line's operands
    }
    uses.push_back(u);
  }
  return uses;
}

bool readerFlag(long flag, bool usesEndings) {
  return flag == 491 || flag == 492 || (usesEndings && flag >= 1 && flag <= 19);
}

namespace {
// Reads the file as the reader reads it: a regular file within a scenario's
// size (a FIFO or a device would never end). Nothing, with the report's
// error, when it cannot.
// Read as the reader reads it: a regular file within a scenario's size (a
// FIFO or a device would never end).
std::optional<std::string> scenarioBytes(const fs::path& path, const std::string& missing, CheckReport& r) {
  try {
    return readRegularFile(path.string(), FileKind::Scenario);
  } catch (const RuntimeError& e) {
    r.file = path.lexically_normal().string();
    std::error_code ec;
    // Something by the name that the reader would not read (too large, a
    // FIFO, a folder) is said as such, not as a missing file.
    if (fs::exists(fs::symlink_status(path, ec)) && !e.detail().empty())
      r.findings.push_back({0, Severity::Error, "the reader cannot read the scenario: " + e.detail() + " (run-time error " +
                                                    std::to_string(e.number()) + ")"});
    else
      r.findings.push_back({0, Severity::Error, missing});
    return std::nullopt;
  }
}
const char* kNoScenario = "no scenario file here (a data folder holds tova_data/tovalune.dat)";
}  // namespace

CheckReport checkFolder(const std::string& folder) {
  const std::string dir = dataFolderOf(folder);
  const fs::path path = fs::path(dir) / "tovalune.dat";
  CheckReport r;
  const auto bytes = scenarioBytes(path, kNoScenario, r);
  return bytes ? checkScenario(*bytes, dir, path.lexically_normal().string()) : r;
}

CheckReport checkFile(const std::string& file) {
  const fs::path path(file);
  CheckReport r;
  const auto bytes = scenarioBytes(path, "cannot read the scenario file", r);
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return bytes ? checkScenario(*bytes, dir.string(), file) : r;
}

CheckReport checkEncodingOf(const std::string& dataDir) {
  const fs::path path = fs::path(dataDir) / "tovalune.dat";
  CheckReport r;
  const auto bytes = scenarioBytes(path, kNoScenario, r);
  if (!bytes) return CheckReport{r.file, {}, 0};  // the explorer says so itself
  r.file = path.lexically_normal().string();
  checkEncoding(*bytes, r.file, r.findings);
  return r;
}

// --- the data folder's files ---------------------------------------------------

std::string ResourceFolder::path(const Text& name) {
  auto it = resolved_.find(name);
  if (it != resolved_.end()) return it->second;
  const std::string p = resolvePath(fromUtf8(dir_) + u"/" + name);
  resolved_.emplace(name, p);
  return p;
}

bool ResourceFolder::exists(const Text& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(path(name), ec);
}

bool ResourceFolder::looksLikePicture(const Text& name) {
  if (!exists(name)) return false;  // never opens a FIFO, which would block
  std::ifstream in(path(name), std::ios::binary);
  char head[3] = {};
  in.read(head, 3);
  return (head[0] == 'B' && head[1] == 'M') ||
         (static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xD8);
}

std::string ResourceFolder::missing(const Text& name) { return missingFileDetail(fromUtf8(dir_) + u"/" + name); }

}  // namespace tova::tools
