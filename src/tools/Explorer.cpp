// The story explorer. Each path is a run of the real engine from the start of
// the story, on a virtual clock, following a list of decisions; decisions
// beyond the list take the first way and leave the others for later paths.
// A decision point whose whole state was met on an earlier path is not walked
// again (its continuations are known), which keeps large stories to seconds.
#include "tools/Explorer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "script/ReadDate.h"
#include "seam/fake/FakeServices.h"

namespace tova::tools {

namespace fs = std::filesystem;

namespace {

// A copy of the data folder in a temporary folder, removed afterwards; the
// process works in it meanwhile, so nothing of the player's is written.
class WorkCopy {
 public:
  explicit WorkCopy(const std::string& dataDir) : oldDir_(fs::current_path()) {
    std::string tmpl = (fs::temp_directory_path() / "tovalune-explore-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    root_ = tmpl;
    copyFolder(dataDir, root_ / "tova_data");
    std::error_code ec;
    fs::remove(root_ / "tova_data" / "Rech.dat", ec);  // every path starts unread
    fs::current_path(root_);
  }
  ~WorkCopy() {
    std::error_code ec;
    fs::current_path(oldDir_, ec);
    fs::remove_all(root_, ec);
  }

 private:
  // Regular files and folders are copied; a link becomes a link to the same
  // file or folder (never followed here, so a link out of the data folder or
  // back into it copies nothing and cannot loop) and a FIFO a new FIFO (never
  // opened, which would block). The reader's own checks then meet in the
  // copy what they would meet in the data folder.
  static void copyFolder(const fs::path& from, const fs::path& to) {
    fs::create_directory(to);
    for (const auto& entry : fs::directory_iterator(from)) {
      const fs::path target = to / entry.path().filename();
      const fs::file_status type = entry.symlink_status();
      std::error_code ec;
      if (fs::is_symlink(type)) {
        fs::path link = fs::read_symlink(entry.path(), ec);
        if (!ec) fs::create_symlink(link.is_absolute() ? link : fs::absolute(from) / link, target, ec);
      } else if (fs::is_directory(type)) {
        copyFolder(entry.path(), target);
      } else if (fs::is_regular_file(type)) {
        fs::copy_file(entry.path(), target, ec);
      } else if (fs::is_fifo(type)) {
        ::mkfifo(target.c_str(), 0600);
      }
    }
  }

  fs::path oldDir_;
  fs::path root_;
};

std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 1099511628211ULL; }

// Everything the rest of the story depends on at a stop.
std::uint64_t stateHash(Engine& e) {
  const EngineState& st = e.st;
  std::uint64_t h = 14695981039346656037ULL;
  h = mix(h, static_cast<std::uint64_t>(st.LineNo));
  h = mix(h, static_cast<std::uint64_t>(st.ResumeColumn));
  h = mix(h, static_cast<std::uint64_t>(st.ChoiceCount));
  h = mix(h, static_cast<std::uint64_t>(st.RestrictedMode));
  h = mix(h, static_cast<std::uint64_t>(st.BranchLogCount));
  // The branches taken so far: their lines now read as the jumps taken.
  for (long i = 1; i <= st.BranchLogCount; ++i) {
    h = mix(h, static_cast<std::uint64_t>(st.BranchLogLine(i)));
    for (char16_t c : st.BranchLogText(i)) h = mix(h, c);
  }
  for (long i = 0; i <= kMaxVars; ++i)
    if (st.Vars(i) != 0) h = mix(mix(h, static_cast<std::uint64_t>(i)), static_cast<std::uint64_t>(st.Vars(i)));
  return h;
}

bool isCommand(const Text& l, char16_t a, char16_t b = 0) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return l.size() >= 2 && l[0] == u':' && lower(l[1]) == a && (b == 0 || (l.size() >= 3 && lower(l[2]) == b));
}

// Flags the story text never sets: their values come from the endings record
// or a bookmark, so a branch on them is taken both ways.
std::set<long> outsideFlags(Engine& e) {
  std::set<long> set, tested;
  bool endings = false;
  for (long k = 1; k <= kMaxLines; ++k) {
    const Text& l = e.st.ScriptLines(k);
    if (isCommand(l, u'd', u'c')) endings = true;
    if (!isCommand(l, u'a') || l.size() < 4) continue;
    const char16_t sub = letterAt(l, 3);
    Args a;
    try {
      ReadDate(argText(l, 4), a);
      const long flag = static_cast<long>(toNumber(a(1)));
      (sub == u'g' || sub == u'r' ? tested : set).insert(flag);
    } catch (const RuntimeError&) {
      // The checker reports it; the walk meets it as a run-time error.
    }
  }
  std::set<long> outside;
  for (long f : tested)
    if (!set.count(f) || (endings && f >= 1 && f <= 19)) outside.insert(f);
  return outside;
}

struct Walk {
  const ExploreOptions& options;
  ExploreServices& services;
  std::unordered_set<std::uint64_t> seenDecisions;
  std::vector<char> covered;
  std::string file;
  long headerLines = 0;
  long bodyLines = 0;

  struct Run {
    std::vector<Decision> decisions;
    std::size_t known = 0;  // decisions given by the prefix
    PathEnd end;
    bool joined = false;
  };

  Run run(const std::vector<int>& prefix);
};

Walk::Run Walk::run(const std::vector<int>& prefix) {
  Run r;
  r.known = prefix.size();
  // The scripted services: questions get their first button (OK or Yes),
  // nothing is chosen from a file dialog, sound is only recorded.
  fake::FakeClock clock;
  fake::FakeKeyboard keys;
  fake::FakeDialogs answers;
  fake::FakeMidi midi;
  fake::FakeWaves waves;
  Platform pf{clock, keys, answers, services.window, services.fonts, services.graphics, midi, waves};
  Engine e(pf);
  std::set<long> outside;
  long linesThisStep = 0;
  bool looping = false;

  // A decision: from the prefix, or the first way (unless this state was met
  // before, when the path has nothing new to show).
  auto decide = [&](Decision::Kind kind, int options, int first) -> std::optional<int> {
    Decision d{kind, headerLines + e.st.LineNo, first, options};
    const std::size_t i = r.decisions.size();
    if (i < prefix.size()) {
      d.value = prefix[i];
    } else if (!this->options.follow) {
      const std::uint64_t h = mix(stateHash(e), static_cast<std::uint64_t>(kind));
      if (!seenDecisions.insert(h).second) return std::nullopt;
    } else if (kind == Decision::Kind::Choice && i < this->options.choices.size()) {
      d.value = this->options.choices[i];
    }
    r.decisions.push_back(d);
    return d.value;
  };

  e.onLineStart = [&] {
    keys.down.clear();
    if (++linesThisStep > options.linesPerStep) {
      looping = true;
      e.AbortProgram(0);
    }
    const Text& l = e.st.LineBuffer;
    if (e.st.ReplayMode == 1) return;
    if (isCommand(l, u'h') && !isCommand(l, u'h', u'f')) {
      const bool label = isCommand(l, u'h', u'r');
      const std::size_t col = label ? 4 : 3;
      if (l.size() < col || l[col - 1] < u'0' || l[col - 1] > u'9') return;
      auto held = decide(Decision::Kind::Key, 2, 0);
      if (!held) {
        r.joined = true;
        e.AbortProgram(0);
      }
      if (*held) keys.down.insert(vk::Digit0 + (l[col - 1] - u'0'));
    } else if (!options.follow && (isCommand(l, u'a', u'g') || isCommand(l, u'a', u'r'))) {
      Args a;
      long flag = -1;
      try {
        ReadDate(argText(l, 4), a);
        flag = static_cast<long>(toNumber(a(1)));
      } catch (const RuntimeError&) {
        return;
      }
      if (!outside.count(flag)) return;
      auto set = decide(Decision::Kind::Flag, 2, 0);
      if (!set) {
        r.joined = true;
        e.AbortProgram(0);
      }
      e.st.Vars(flag) = *set;
    }
  };

  e.dispatch(EventKind::Input, [&] { e.Form_Load(); });
  e.dispatch(EventKind::Timer, [&] { e.Timer2_Timer(); });
  if (headerLines == 0) {
    headerLines = e.HeaderLines;
    for (long k = kMaxLines; k >= 1 && bodyLines == 0; --k)
      if (!e.st.ScriptLines(k).empty()) bodyLines = k;
  }
  outside = outsideFlags(e);
  std::unordered_set<std::uint64_t> sinceDecision;
  int page = 0, stop = 0;
  auto finish = [&](PathEnd::Kind kind, std::string detail) {
    r.end.kind = kind;
    r.end.fileLine = headerLines + e.st.LineNo;
    r.end.detail = std::move(detail);
  };
  for (long steps = 0;; ++steps) {
    if (r.joined) break;
    if (looping) {
      finish(PathEnd::Kind::Loop, "runs lines for ever without stopping for the player");
      break;
    }
    if (e.ended()) {
      if (!e.LastErrorLine.empty()) {
        // The report's line without its place, which the report names anyway.
        const std::string& l = e.LastErrorLine;
        const std::size_t cut = l.find(": run-time error ");
        finish(PathEnd::Kind::Error, cut == std::string::npos ? l : l.substr(cut + 2));
      } else if (e.exitCode() != 0) {
        // An error outside the story's lines (the scenario start): the box says what.
        Text box = answers.shown.empty() ? Text() : answers.shown.back().text;
        for (std::size_t at; (at = box.find(u"\r\n")) != Text::npos;) box.replace(at, 2, u" / ");
        finish(PathEnd::Kind::Error, toUtf8(box));
      } else {
        finish(PathEnd::Kind::Quit, "the story quits the program");
      }
      break;
    }
    if (e.st.ScenarioLoaded == 0) {
      finish(PathEnd::Kind::Ending, "");
      break;
    }
    if (e.Timer2.enabled()) {
      finish(PathEnd::Kind::TitleReturn, "returns to the title");
      break;
    }
    if (e.st.BookmarkScreenMode == 2) {
      finish(PathEnd::Kind::BookmarkScreen, "opens the bookmark screen for loading");
      break;
    }
    if (steps >= options.stepLimit) {
      finish(PathEnd::Kind::TooLong, "no end after " + std::to_string(steps) + " stops");
      break;
    }
    if (e.st.PageNo != page) {
      page = e.st.PageNo;
      stop = 0;
    }
    if (options.onStop) options.onStop(e, page, ++stop);
    if (e.st.ChoiceCount > 0) {
      auto pick = decide(Decision::Kind::Choice, e.st.ChoiceCount, 1);
      if (!pick) {
        r.joined = true;
        break;
      }
      e.st.ChoiceKey = static_cast<int16>(std::clamp<int>(*pick, 1, e.st.ChoiceCount));
      sinceDecision.clear();
    } else if (!sinceDecision.insert(stateHash(e)).second) {
      finish(PathEnd::Kind::Loop, "goes round for ever without a choice");
      break;
    }
    linesThisStep = 0;
    clock.now += 1000;
    e.dispatch(EventKind::Input, [&] { e.Main_1(); });
  }
  if (covered.size() < static_cast<std::size_t>(bodyLines) + 1) covered.resize(static_cast<std::size_t>(bodyLines) + 1, 0);
  for (long k = 1; k <= bodyLines; ++k)
    if (e.st.ReadMarks(k)) covered[static_cast<std::size_t>(k)] = 1;
  // The text just before the end names an ending for the author.
  if (r.end.kind == PathEnd::Kind::Ending) {
    for (long k = e.st.LineNo; k >= 1; --k) {
      const Text& l = e.st.ScriptLines(k);
      if (!l.empty() && l[0] != u':') {
        r.end.detail = "\"" + shortText(l, 30) + "\"";
        break;
      }
    }
  }
  return r;
}

std::string decisionsText(const std::vector<Decision>& how) {
  if (how.empty()) return "without a choice";
  std::string choices, others;
  for (const Decision& d : how) {
    if (d.kind == Decision::Kind::Choice) choices += (choices.empty() ? "" : ",") + std::to_string(d.value);
    else others += ", " + d.text();
  }
  return (choices.empty() ? std::string("with no choice") : "by choices " + choices) + others;
}

}  // namespace

std::string Decision::text() const {
  switch (kind) {
    case Kind::Choice: return "choice " + std::to_string(value) + " on line " + std::to_string(fileLine);
    case Kind::Key: return std::string(value ? "key held" : "no key held") + " on line " + std::to_string(fileLine);
    case Kind::Flag: return std::string(value ? "flag set" : "flag not set") + " on line " + std::to_string(fileLine);
  }
  return {};
}

int ExploreReport::problems() const {
  int n = error.empty() ? 0 : 1;
  for (const PathEnd& e : ends)
    if (e.problem()) ++n;
  return n;
}

std::string ExploreReport::text() const {
  if (!error.empty()) return file + ": error: " + error + "\n";
  std::string out;
  for (const PathEnd& e : ends) {
    out += file + ":" + std::to_string(e.fileLine) + ": ";
    switch (e.kind) {
      case PathEnd::Kind::Ending: out += "ending " + e.detail; break;
      case PathEnd::Kind::Error: out += "error: " + e.detail; break;
      case PathEnd::Kind::Loop: out += "error: the story " + e.detail; break;
      case PathEnd::Kind::TooLong: out += "warning: " + e.detail; break;
      default: out += e.detail; break;
    }
    out += ", " + decisionsText(e.how) + "\n";
  }
  for (const auto& [from, to] : unreached)
    out += file + ":" + std::to_string(from) + ": warning: " +
           (to > from ? "lines " + std::to_string(from) + " to " + std::to_string(to) + " are" : std::string("this line is")) +
           " never reached on any path\n";
  out += file + ": " + std::to_string(paths) + " paths walked" +
         (limitReached ? " (stopped at the path limit; some paths are left)" : "") + "\n";
  return out;
}

ExploreReport explore(const std::string& dataDir, ExploreServices& services, const ExploreOptions& options) {
  ExploreReport report;
  report.file = (fs::path(dataDir) / "tovalune.dat").lexically_normal().string();
  if (!fs::exists(fs::path(dataDir) / "tovalune.dat")) {
    report.error = "no scenario file here (a data folder holds tova_data/tovalune.dat)";
    return report;
  }
  // A scenario the reader would refuse (too large, no regular file) is said
  // here, before the data folder is copied.
  std::error_code ec;
  const fs::path scenarioFile = fs::path(dataDir) / "tovalune.dat";
  if (!fs::is_regular_file(scenarioFile, ec) || fs::file_size(scenarioFile, ec) > sizeLimit(FileKind::Scenario)) {
    report.error = "the reader cannot read the scenario: " + scenarioFile.lexically_normal().string() +
                   (fs::is_regular_file(scenarioFile, ec) ? " (too large)" : " (not a regular file)") + " (run-time error 53)";
    return report;
  }
  WorkCopy copy(dataDir);
  Walk walk{options, services, {}, {}, report.file};
  std::vector<std::vector<int>> todo{{}};
  std::map<std::pair<int, long>, std::size_t> seenEnds;
  while (!todo.empty()) {
    if (report.paths >= options.pathLimit) {
      report.limitReached = true;
      break;
    }
    std::vector<int> prefix = std::move(todo.back());
    todo.pop_back();
    Walk::Run r = walk.run(prefix);
    ++report.paths;
    // Later paths: every other way of each new decision.
    for (std::size_t i = r.known; i < r.decisions.size() && !options.follow; ++i) {
      const Decision& d = r.decisions[i];
      std::vector<int> base;
      for (std::size_t j = 0; j < i; ++j) base.push_back(r.decisions[j].value);
      const int first = d.kind == Decision::Kind::Choice ? 1 : 0;
      for (int v = first; v < first + d.options; ++v) {
        if (v == d.value) continue;
        todo.push_back(base);
        todo.back().push_back(v);
      }
    }
    if (r.joined) continue;
    r.end.how = r.decisions;
    const auto key = std::make_pair(static_cast<int>(r.end.kind), r.end.fileLine);
    if (seenEnds.count(key)) continue;  // the same end by another way: the first way says enough
    seenEnds[key] = report.ends.size();
    report.ends.push_back(std::move(r.end));
    if (options.follow) break;
  }
  std::stable_sort(report.ends.begin(), report.ends.end(),
                   [](const PathEnd& a, const PathEnd& b) { return a.fileLine < b.fileLine; });
  if (!options.follow && walk.headerLines > 0) {
    const std::vector<Text> fileLines = splitLines(decodeCp932(readFileBytes(u"tova_data/tovalune.dat", FileKind::Scenario)));
    std::vector<Text> copyLines(1);
    for (std::size_t i = static_cast<std::size_t>(walk.headerLines); i < fileLines.size(); ++i)
      copyLines.push_back(fileLines[i]);
    walk.bodyLines = std::min<long>(walk.bodyLines, static_cast<long>(copyLines.size()) - 1);
    // Runs of lines no path ran. Comments, labels and chapter lines are not
    // run themselves (a jump lands after a label), so they neither start nor
    // end a run.
    auto neutral = [&](long k) {
      const Text& l = copyLines[static_cast<std::size_t>(k)];
      return l.empty() || isCommand(l, u' ') || isCommand(l, u'　') || isCommand(l, u'r') || isCommand(l, u'g', u'c') ||
             isCommand(l, u'k');
    };
    auto ran = [&](long k) {
      return walk.covered.size() > static_cast<std::size_t>(k) && walk.covered[static_cast<std::size_t>(k)];
    };
    for (long k = 1; k <= walk.bodyLines; ++k) {
      if (ran(k) || neutral(k)) continue;
      long last = k;
      for (long j = k + 1; j <= walk.bodyLines && !ran(j); ++j)
        if (!neutral(j)) last = j;
      report.unreached.emplace_back(walk.headerLines + k, walk.headerLines + last);
      k = last;
    }
  }
  return report;
}

}  // namespace tova::tools
