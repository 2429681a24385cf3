// Reload on save: in author mode the reader looks at the scenario file once a
// second; when the author has saved it, the story is read again and goes
// back to the start of the page being read (or the nearest earlier page start
// the story still has), the flags kept. A save the checker finds errors in
// is not loaded: its findings are shown, and the story stays as it was.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/TextCodec.h"
#include "tools/ScenarioCheck.h"

namespace tova {

namespace {
// The file's size and time of the last change, as one text.
std::string fileStamp(const Text& enginePath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path = resolvePath(enginePath);
  const auto size = fs::file_size(path, ec);
  if (ec) return {};
  const auto time = fs::last_write_time(path, ec);
  if (ec) return {};
  return std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
}
}  // namespace

void Engine::WatchScenarioFile() {
  if (st.ScenarioLoaded != 1 || st.ScenarioPath.empty()) {
    WatchedStamp.clear();
    return;
  }
  if (++WatchTicks < kWatchTicks) return;
  WatchTicks = 0;
  const std::string now = fileStamp(st.ScenarioPath);
  if (WatchedStamp.empty() || WatchedPath != st.ScenarioPath) {
    WatchedStamp = now;
    WatchedPath = st.ScenarioPath;
    return;
  }
  if (now.empty() || now == WatchedStamp) return;
  WatchedStamp = now;
  ReloadScenario();
}

void Engine::ReloadScenario() {
  std::string bytes;
  try {
    bytes = readFileBytes(st.ScenarioPath, FileKind::Scenario);
  } catch (const RuntimeError&) {
    return;  // gone for a moment while the editor saves: the next look finds it
  }
  Text shown = st.ScenarioPath;
  for (auto& c : shown)
    if (c == u'\\') c = u'/';
  const tools::CheckReport report = tools::checkScenario(bytes, resolvePath(st.ScenarioDir), toUtf8(shown));
  if (report.errors() > 0) {
    std::fputs(report.text().c_str(), stderr);
    std::string errors;
    int listed = 0;
    for (const tools::Finding& f : report.findings) {
      if (f.severity != tools::Severity::Error || ++listed > 8) continue;
      errors += "\r\n" + std::to_string(f.line) + ": " + f.message;
    }
    pf.dialogs.messageBox(u"保存されたシナリオにエラーがあるため、読み直しませんでした。\r\n" + fromUtf8(errors),
                          u"チェック", MsgIcon::Warning, MsgButtons::Ok);
    return;
  }
  // Where to go back to: the current page's start, or the nearest earlier
  // page start that the new story still has.
  const Bounded<int32, kMaxVars> flags = st.Vars;
  const int32 count = static_cast<int32>(report.bodyLines);
  int32 page = st.PageNo;
  while (page > 1 && st.Pages(page).startLine > count) --page;
  const int32 start = std::min(st.Pages(page).startLine, count);

  for (long k = 1; k <= BodyLines; ++k) st.ScriptLines(k).clear();
  st.LabelLine.fill(0);
  Text path = st.ScenarioPath;
  Bounded<int32, 30> kstart;
  Bounded<Text, 30> kname;
  int32 chapters = 0;
  MainLoad(path, kstart, kname, chapters);
  st.Vars = flags;
  // The lines choices had rewritten are as written again.
  st.BranchLogCount = 0;
  st.PageBranchLogCount = 0;
  ForgetPendingPage();
  st.PageNo = page;
  st.Pages(page).startLine = start;
  st.LineNo = start;
  st.Running = 1;
  st.ClearRequest = 1;
  ApplyPageStyle(page);
  std::fprintf(stderr, "%s: note: read again after a save, from here\n", ScenarioPlace(start + 1).c_str());
  Main_1();
}

}  // namespace tova
