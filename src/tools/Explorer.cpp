// The story explorer. One engine runs the story on a virtual clock; at a
// choice the reader's state is kept (its record, the lines the path has
// rewritten, its surfaces) and every other choice goes on later from that
// state, so no path walks again what another walked. A key or flag decision
// inside a step repeats that step from its stop with the other way. A
// decision whose whole state (line, flags, the page's branches, the
// rewritten lines the story can come back to) was met before is not walked
// again: where branches join, the work grows with the states, not the paths.
#include "tools/Explorer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "script/ReadDate.h"
#include "seam/fake/FakeServices.h"
#include "tools/CheckLine.h"
#include "tools/ScenarioCheck.h"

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

std::uint64_t mixText(std::uint64_t h, const Text& t) {
  for (char16_t c : t) h = mix(h, c);
  return mix(h, 0x10000);
}

bool isCommand(const Text& l, char16_t a, char16_t b = 0) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return l.size() >= 2 && l[0] == u':' && lower(l[1]) == a && (b == 0 || (l.size() >= 3 && lower(l[2]) == b));
}

// Flags whose value comes from outside the story: the endings record's
// (1..19, read by ":dc"), so a branch on them is taken both ways. Every other
// flag is followed as the story sets it; one it never sets stays 0.
std::set<long> outsideFlags(Engine& e, long bodyLines) {
  bool endings = false;
  for (long k = 1; k <= bodyLines && !endings; ++k) endings = isCommand(e.st.ScriptLines(k), u'd', u'c');
  std::set<long> outside;
  if (!endings) return outside;
  for (const FlagUse& u : flagUses(bodyLines, [&](long k) -> const Text& { return e.st.ScriptLines(k); }))
    if (u.tests && u.flag >= 1 && u.flag <= 19) outside.insert(u.flag);
  return outside;
}

// The lines that lie on a circle of the story (where the story may come back
// to a line it ran before), numbered by circle; 0 for a line on none. A line
// a choice or a branch has rewritten into its jump matters to the rest of the
// story only where the story can come back to it: on the circle it shares
// with the line the story stands on.
std::vector<int> circlesOf(Engine& e, long bodyLines, const std::string& dataDir) {
  const auto n = static_cast<std::size_t>(bodyLines);
  std::vector<std::vector<long>> next(n + 1);
  ResourceFolder files(dataDir);
  std::vector<Finding> ignored;
  for (long k = 1; k <= bodyLines; ++k) {
    const Text& l = e.st.ScriptLines(k);
    auto& to = next[static_cast<std::size_t>(k)];
    if (l.empty() || l[0] != u':') {
      if (k < bodyLines) to.push_back(k + 1);
      continue;
    }
    LineCheck c{l, k, k, bodyLines, 50, 50, files, ignored, {}};
    checkCommand(c);
    ignored.clear();
    if (c.flow.next && k < bodyLines) to.push_back(k + 1);
    for (long t : c.flow.lines) to.push_back(t);
    for (long label : c.flow.labels)
      if (label >= 0 && label <= kMaxLabels && e.st.LabelLine(label) > 0) to.push_back(e.st.LabelLine(label));
  }
  // Strongly connected parts (Tarjan's, without recursion).
  std::vector<int> index(n + 1, -1), low(n + 1, 0), circle(n + 1, 0);
  std::vector<char> onStack(n + 1, 0);
  std::vector<long> stack;
  int counter = 0, circles = 0;
  for (long root = 1; root <= bodyLines; ++root) {
    if (index[static_cast<std::size_t>(root)] >= 0) continue;
    std::vector<std::pair<long, std::size_t>> work{{root, 0}};
    while (!work.empty()) {
      auto& [v, edge] = work.back();
      const auto vi = static_cast<std::size_t>(v);
      if (edge == 0 && index[vi] < 0) {
        index[vi] = low[vi] = counter++;
        stack.push_back(v);
        onStack[vi] = 1;
      }
      if (edge < next[vi].size()) {
        const long w = next[vi][edge++];
        const auto wi = static_cast<std::size_t>(w);
        if (w < 1 || w > bodyLines) continue;
        if (index[wi] < 0) work.emplace_back(w, 0);
        else if (onStack[wi]) low[vi] = std::min(low[vi], index[wi]);
        continue;
      }
      if (low[vi] == index[vi]) {
        std::vector<long> part;
        long w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[static_cast<std::size_t>(w)] = 0;
          part.push_back(w);
        } while (w != v);
        const bool selfLoop = std::find(next[vi].begin(), next[vi].end(), v) != next[vi].end();
        if (part.size() > 1 || selfLoop) {
          ++circles;
          for (long p : part) circle[static_cast<std::size_t>(p)] = circles;
        }
      }
      const long done = v;
      work.pop_back();
      if (!work.empty()) {
        const auto pi = static_cast<std::size_t>(work.back().first);
        low[pi] = std::min(low[pi], low[static_cast<std::size_t>(done)]);
      }
    }
  }
  return circle;
}

// What a surface shows and how it writes: enough to go on drawing where a
// path left off.
struct SurfaceState {
  PicturePtr image;
  double x = 0, y = 0, size = 0;
  Text font;
  FontStyle style;
  Colour fore = 0, back = 0;
};

std::vector<Surface*> keptSurfaces(Engine& e) {
  std::vector<Surface*> all{e.Picture1.get(), e.Picture_pool.get(), e.Picture_pool2.get()};
  for (long i = 1; i <= 11; ++i) all.push_back(&e.imag(i));
  return all;
}

// The reader at a stop for the player: its state record without the story's
// lines (shared by every path), the lines this path has rewritten (a choice
// becomes its jump), and its surfaces.
struct Snapshot {
  EngineState st;
  std::vector<std::pair<long, Text>> rewritten;
  std::vector<SurfaceState> surfaces;
};

// One way still to walk: from a stop (none: the story's start), with the
// choice to pick there and the ways of the key and flag decisions after it,
// in order.
struct Item {
  std::shared_ptr<const Snapshot> at;
  int pick = 0;
  std::vector<int> ways;
  std::vector<Decision> how;
  long steps = 0;
  int page = 0, stop = 0;
};

struct Walk {
  const ExploreOptions& options;
  ExploreServices& services;
  ExploreReport& report;
  std::string dataDir;
  std::unordered_set<std::uint64_t> seenDecisions;
  std::vector<char> covered;
  std::map<std::pair<long, std::string>, bool> warnings;  // (file line, message) -> the story starts again
  std::vector<Text> master;                               // the story's lines as loaded, from 1
  std::vector<int> circle;
  long headerLines = 0;
  long bodyLines = 0;

  fake::FakeClock clock;
  fake::FakeKeyboard keys;
  fake::FakeDialogs answers;
  fake::FakeMidi midi;
  fake::FakeWaves waves;
  fake::FakeGamepads pads;
  Platform pf{clock, keys, answers, services.window, services.fonts, services.graphics, midi, waves, pads};
  std::unique_ptr<Engine> engine;
  std::vector<std::pair<long, Text>> rewritten;  // the lines the engine's path has rewritten
  std::vector<Item> todo;

  // The path being walked.
  Item* item = nullptr;
  std::size_t wayIndex = 0;  // decisions inside steps since the item's base
  Item base;                 // the item at its start or its last choice: the other ways go on from it
  long linesThisStep = 0;
  long lastLine = 0;
  bool looping = false, joined = false;
  std::optional<std::pair<long, std::string>> restart;
  std::set<long> outside;

  Walk(const ExploreOptions& o, ExploreServices& s, ExploreReport& r, std::string dir)
      : options(o), services(s), report(r), dataDir(std::move(dir)) {}

  std::uint64_t stateHash(std::uint64_t kind);
  std::shared_ptr<const Snapshot> snapshot();
  void restore(const Snapshot& s);
  void newEngine();
  std::optional<int> decide(Decision::Kind kind, int options, int first);
  void onLine();
  void noteRewrites(long& logged);
  void learnStory();
  void walk(Item item);
};

// Everything the rest of the story depends on at a decision: where it
// stands, the flags, the branches of the page (read-back replays them) and
// the rewritten lines it can come back to.
std::uint64_t Walk::stateHash(std::uint64_t kind) {
  const EngineState& st = engine->st;
  std::uint64_t h = mix(14695981039346656037ULL, kind);
  for (long v : {static_cast<long>(st.LineNo), static_cast<long>(st.ResumeColumn), static_cast<long>(st.ResumeLimit),
                 static_cast<long>(st.ChoiceCount), static_cast<long>(st.RestrictedMode),
                 static_cast<long>(st.BranchLogCount), static_cast<long>(st.PageBranchLogCount),
                 static_cast<long>(st.Pages(st.PageNo).startLine), static_cast<long>(st.BookmarkScreenMode)})
    h = mix(h, static_cast<std::uint64_t>(v));
  for (long i = st.PageBranchLogCount + 1; i <= st.BranchLogCount; ++i)
    h = mixText(mix(h, static_cast<std::uint64_t>(st.BranchLogLine(i))), st.BranchLogText(i));
  const long at = st.LineNo;
  const int here = at >= 1 && at <= bodyLines ? circle[static_cast<std::size_t>(at)] : 0;
  if (here != 0)
    for (const auto& [line, text] : rewritten)
      if (circle[static_cast<std::size_t>(line)] == here) h = mixText(mix(h, static_cast<std::uint64_t>(line)), text);
  for (long i = 0; i <= kMaxVars; ++i)
    if (st.Vars(i) != 0) h = mix(mix(h, static_cast<std::uint64_t>(i)), static_cast<std::uint64_t>(st.Vars(i)));
  return h;
}

std::shared_ptr<const Snapshot> Walk::snapshot() {
  Engine& e = *engine;
  auto s = std::make_shared<Snapshot>();
  // The lines stay with the engine: the record is copied without them.
  Bounded<Text, kMaxLines> lines;
  lines.swap(e.st.ScriptLines);
  s->st = e.st;
  lines.swap(e.st.ScriptLines);
  s->rewritten = rewritten;
  for (Surface* surface : keptSurfaces(e))
    s->surfaces.push_back({surface->currentImage(), surface->currentX(), surface->currentY(), surface->fontSize(),
                           surface->fontName(), surface->fontStyle(), surface->foreColor(), surface->backColor()});
  return s;
}

void Walk::newEngine() {
  engine = std::make_unique<Engine>(pf);
  Engine& e = *engine;
  e.StartAt = options.startAt;
  e.StartFlags.assign(options.flags.begin(), options.flags.end());
  e.onLineStart = [this] { onLine(); };
  e.onAuthorWarning = [this](const std::string& message, bool restarts) {
    const long line = headerLines + engine->st.LineNo;
    warnings.emplace(std::make_pair(line, message), restarts);
    // A jump to a label that is not there starts the story again: the
    // path has shown its fault and ends here.
    if (restarts && !options.follow) {
      restart = std::make_pair(line, message);
      engine->AbortProgram(0);
    }
  };
  rewritten.clear();
}

void Walk::restore(const Snapshot& s) {
  if (!engine || engine->ended()) {
    newEngine();
    engine->dispatch(EventKind::Input, [this] { engine->Form_Load(); });
    for (std::size_t k = 1; k < master.size(); ++k) engine->st.ScriptLines(static_cast<long>(k)) = master[k];
    engine->HeaderLines = static_cast<int32>(headerLines);
    engine->BodyLines = static_cast<int32>(bodyLines);
  } else {
    for (const auto& [line, text] : rewritten) engine->st.ScriptLines(line) = master[static_cast<std::size_t>(line)];
  }
  Engine& e = *engine;
  Bounded<Text, kMaxLines> lines;
  lines.swap(e.st.ScriptLines);
  e.st = s.st;
  lines.swap(e.st.ScriptLines);
  rewritten = s.rewritten;
  for (const auto& [line, text] : rewritten) e.st.ScriptLines(line) = text;
  const std::vector<Surface*> surfaces = keptSurfaces(e);
  for (std::size_t i = 0; i < surfaces.size() && i < s.surfaces.size(); ++i) {
    const SurfaceState& k = s.surfaces[i];
    Surface& surface = *surfaces[i];
    surface.setPicture(k.image);
    // A picture slot has no face of its own; a text surface's face was
    // taken once already.
    if (!k.font.empty()) {
      try {
        surface.setFontName(k.font);
      } catch (const RuntimeError&) {
      }
    }
    surface.setFontSize(k.size);
    surface.setFontStyle(k.style);
    surface.setForeColor(k.fore);
    surface.setBackColor(k.back);
    surface.setCurrentX(k.x);
    surface.setCurrentY(k.y);
  }
  e.Timer2.setEnabled(false);
}

// A decision inside a step: from the item's ways, or the first way (unless
// this state was met before, when the path has nothing new to show), the
// other ways left for later.
std::optional<int> Walk::decide(Decision::Kind kind, int count, int first) {
  Decision d{kind, headerLines + engine->st.LineNo, first, count};
  const std::size_t i = wayIndex++;
  if (i < item->ways.size()) {
    d.value = item->ways[i];
  } else if (!options.follow) {
    if (!seenDecisions.insert(stateHash(static_cast<std::uint64_t>(kind) + 1)).second) return std::nullopt;
    for (int v = first + count - 1; v >= first; --v) {
      if (v == d.value) continue;
      // From the base again, with this decision the other way; the
      // decisions since the base are noted again as they are taken.
      Item other = base;
      other.ways.assign(item->ways.begin(), item->ways.begin() + static_cast<std::ptrdiff_t>(i));
      other.ways.push_back(v);
      todo.push_back(std::move(other));
    }
  }
  item->how.push_back(d);
  if (i >= item->ways.size()) item->ways.push_back(d.value);
  return d.value;
}

// What every path shares, learnt when the story's first line runs: the
// header's length, the lines as loaded, the circles and the flags from
// outside.
void Walk::learnStory() {
  Engine& e = *engine;
  headerLines = e.HeaderLines;
  bodyLines = e.BodyLines;
  master.assign(static_cast<std::size_t>(bodyLines) + 1, Text());
  for (long k = 1; k <= bodyLines; ++k) master[static_cast<std::size_t>(k)] = e.st.ScriptLines(k);
  covered.assign(master.size(), 0);
  circle = circlesOf(e, bodyLines, dataDir);
  outside = outsideFlags(e, bodyLines);
}

void Walk::onLine() {
  Engine& e = *engine;
  if (master.empty()) learnStory();
  keys.down.clear();
  if (++linesThisStep > options.linesPerStep) {
    looping = true;
    e.AbortProgram(0);
  }
  if (e.st.ReplayMode == 1) return;
  lastLine = e.st.LineNo;
  if (lastLine >= 1 && static_cast<std::size_t>(lastLine) < covered.size()) covered[static_cast<std::size_t>(lastLine)] = 1;
  const Text& l = e.st.LineBuffer;
  if (isCommand(l, u'h') && !isCommand(l, u'h', u'f')) {
    const bool label = isCommand(l, u'h', u'r');
    const std::size_t col = label ? 4 : 3;
    if (l.size() < col || l[col - 1] < u'0' || l[col - 1] > u'9') return;
    auto held = decide(Decision::Kind::Key, 2, 0);
    if (!held) {
      joined = true;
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
      joined = true;
      e.AbortProgram(0);
    }
    e.st.Vars(flag) = *set;
  }
}

// The lines the last step rewrote, from the branch record.
void Walk::noteRewrites(long& logged) {
  const EngineState& st = engine->st;
  if (st.BranchLogCount < logged) logged = st.BranchLogCount;
  for (long i = logged + 1; i <= st.BranchLogCount; ++i) {
    const long line = st.BranchLogLine(i);
    if (line >= 1 && line <= bodyLines) rewritten.emplace_back(line, st.ScriptLines(line));
  }
  logged = st.BranchLogCount;
}

void Walk::walk(Item start) {
  base = start;
  wayIndex = 0;
  item = &start;
  looping = joined = false;
  restart.reset();
  const bool fresh = !start.at;
  Engine* e = nullptr;
  long logged = 0;
  auto step = [&](const std::function<void()>& run) {
    linesThisStep = 0;
    clock.now += 1000;
    e->dispatch(EventKind::Input, run);
    noteRewrites(logged);
  };
  if (fresh) {
    newEngine();
    e = engine.get();
    e->dispatch(EventKind::Input, [e] { e->Form_Load(); });
    step([e] { e->Timer2_Timer(); });
  } else {
    restore(*start.at);
    e = engine.get();
    logged = e->st.BranchLogCount;
    if (start.pick > 0) e->st.ChoiceKey = static_cast<int16>(std::clamp<int>(start.pick, 1, e->st.ChoiceCount));
    step([e] { e->Main_1(); });
  }
  std::unordered_set<std::uint64_t> sinceDecision;
  PathEnd end;
  bool done = false;
  auto finish = [&](PathEnd::Kind kind, std::string detail, long line = 0) {
    done = true;
    end.kind = kind;
    end.fileLine = line > 0 ? line : headerLines + lastLine;
    end.detail = std::move(detail);
  };
  for (;; ++item->steps) {
    e = engine.get();
    if (joined) return;
    if (restart) {
      finish(PathEnd::Kind::Error, restart->second, restart->first);
    } else if (looping) {
      finish(PathEnd::Kind::Loop, "runs lines for ever without stopping for the player");
    } else if (e->ended()) {
      if (!e->LastErrorLine.empty()) {
        // The report's line without its place, which the report names anyway.
        const std::string& l = e->LastErrorLine;
        const std::size_t cut = l.find(": error: ");
        finish(PathEnd::Kind::Error, cut == std::string::npos ? l : l.substr(cut + 9), e->LastErrorFileLine);
      } else if (e->exitCode() != 0) {
        // An error outside the story's lines (the scenario start): the box says what.
        Text box = answers.shown.empty() ? Text() : answers.shown.back().text;
        for (std::size_t at; (at = box.find(u"\r\n")) != Text::npos;) box.replace(at, 2, u" / ");
        finish(PathEnd::Kind::Error, toUtf8(box));
      } else {
        finish(PathEnd::Kind::Quit, "the story quits the program");
      }
    } else if (e->st.ScenarioLoaded == 0) {
      finish(PathEnd::Kind::Ending, "");
      // The text just before the end names an ending for the author.
      for (long k = e->st.LineNo; k >= 1 && k <= bodyLines; --k) {
        const Text& l = master[static_cast<std::size_t>(k)];
        if (!l.empty() && l[0] != u':') {
          end.detail = "\"" + shortText(l, 30) + "\"";
          break;
        }
      }
    } else if (e->Timer2.enabled()) {
      finish(PathEnd::Kind::TitleReturn, "returns to the title");
    } else if (e->st.BookmarkScreenMode == 2) {
      finish(PathEnd::Kind::BookmarkScreen, "opens the bookmark screen for loading");
    } else if (item->steps >= options.stepLimit) {
      finish(PathEnd::Kind::TooLong, "no end after " + std::to_string(item->steps) + " stops");
    } else if (options.onePage && item->page != 0 && e->st.PageNo != item->page) {
      finish(PathEnd::Kind::Ending, "the page ends here");
    } else {
      if (e->st.PageNo != item->page) {
        item->page = e->st.PageNo;
        item->stop = 0;
      }
      if (options.onStop) options.onStop(*e, item->page, ++item->stop);
      if (e->st.ChoiceCount > 0) {
        const int count = e->st.ChoiceCount;
        int pick = 1;
        if (options.follow) {
          const std::size_t n = static_cast<std::size_t>(std::count_if(
              item->how.begin(), item->how.end(), [](const Decision& d) { return d.kind == Decision::Kind::Choice; }));
          if (n < options.choices.size()) pick = options.choices[n];
          if (pick > count)
            finish(PathEnd::Kind::Error,
                   "the choices given ask for choice " + std::to_string(pick) + " here, but this list has " +
                       std::to_string(count) + (count == 1 ? " choice" : " choices"),
                   headerLines + e->st.LineNo);
        } else {
          if (!seenDecisions.insert(stateHash(0)).second) return;  // met before: its ways are known
          const auto at = snapshot();
          base = *item;
          base.at = at;
          base.pick = 1;
          base.ways.clear();
          base.how.push_back({Decision::Kind::Choice, headerLines + e->st.LineNo, 1, count});
          for (int v = count; v >= 2; --v) {
            Item other = *item;
            other.at = at;
            other.pick = v;
            other.ways.clear();
            other.how.push_back({Decision::Kind::Choice, headerLines + e->st.LineNo, v, count});
            todo.push_back(std::move(other));
          }
        }
        item->how.push_back({Decision::Kind::Choice, headerLines + e->st.LineNo, pick, count});
        // Decisions after this choice are counted from it.
        item->ways.clear();
        wayIndex = 0;
        e->st.ChoiceKey = static_cast<int16>(std::clamp<int>(pick, 1, count));
        sinceDecision.clear();
      } else if (!sinceDecision.insert(stateHash(0)).second) {
        finish(PathEnd::Kind::Loop, "goes round for ever without a choice");
      }
      if (!done) {
        step([e] { e->Main_1(); });
        continue;
      }
    }
    break;
  }
  end.how = item->how;
  report.ends.push_back(std::move(end));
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
  for (const auto& [line, message] : warnings) out += file + ":" + std::to_string(line) + ": warning: " + message + "\n";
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
  Walk walk(options, services, report, "tova_data");
  walk.todo.push_back(Item{});
  std::set<std::pair<int, long>> seenEnds;
  while (!walk.todo.empty()) {
    if (report.paths >= options.pathLimit) {
      report.limitReached = true;
      break;
    }
    Item next = std::move(walk.todo.back());
    walk.todo.pop_back();
    const std::size_t before = report.ends.size();
    walk.walk(std::move(next));
    ++report.paths;
    // The same end by another way: the first way says enough.
    if (report.ends.size() > before &&
        !seenEnds.emplace(static_cast<int>(report.ends.back().kind), report.ends.back().fileLine).second)
      report.ends.pop_back();
    if (options.follow) break;
  }
  walk.engine.reset();
  std::stable_sort(report.ends.begin(), report.ends.end(),
                   [](const PathEnd& a, const PathEnd& b) { return a.fileLine < b.fileLine; });
  for (const auto& [where, restarts] : walk.warnings)
    if (!restarts || options.follow) report.warnings.push_back(where);
  if (!options.follow && walk.headerLines > 0) {
    // Runs of lines no path ran. Comments, labels and chapter lines are not
    // run themselves (a jump lands after a label), so they neither start nor
    // end a run.
    auto neutral = [&](long k) {
      const Text& l = walk.master[static_cast<std::size_t>(k)];
      return l.empty() || isCommand(l, u' ') || isCommand(l, u'　') || isCommand(l, u'r') || isCommand(l, u'g', u'c') ||
             isCommand(l, u'k');
    };
    auto ran = [&](long k) { return walk.covered[static_cast<std::size_t>(k)] != 0; };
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
