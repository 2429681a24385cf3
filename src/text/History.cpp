// The history of lines (履歴: H, Shift with the wheel up, or 設定 → 履歴):
// every row of text shown since the reader started, oldest first, and after a
// bookmark load the story's earlier pages as read-back keeps them, replayed
// once at the load. Read-back itself is untouched. The history lives as long
// as the reader: a return to the title or a load adds to it.
#include <cstdio>

#include "core/Engine.h"

namespace tova {

namespace {
// Rows kept; the oldest go first beyond this (many hours of reading).
constexpr std::size_t kHistoryRows = 20000;
}  // namespace

void Engine::historyLetters(const Text& letters) {
  if (st.ReplayMode == 1 && !historyReplay_) return;
  // The page-end sign is the reader's, not the story's.
  if (letters == u"  》") return;
  historyRow_ += letters;
}

void Engine::historyRowEnd() {
  if (st.ReplayMode == 1 && !historyReplay_) return;
  if (historyRow_.empty()) return;
  if (historyPage_ != 0 && historyPage_ != st.PageNo + historyPageBase_) history_.emplace_back();
  historyPage_ = st.PageNo + historyPageBase_;
  history_.push_back(std::move(historyRow_));
  historyRow_.clear();
  while (history_.size() > kHistoryRows) history_.pop_front();
}

std::vector<Text> Engine::HistoryLines() const {
  std::vector<Text> lines(history_.begin(), history_.end());
  // A row the reader stopped inside of shows as far as it is read.
  if (!historyRow_.empty()) {
    if (historyPage_ != 0 && historyPage_ != st.PageNo + historyPageBase_) lines.emplace_back();
    lines.push_back(historyRow_);
  }
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  return lines;
}

void Engine::History_Click() {
  if (Picture5->visible()) return Notice(u"しおりの画面では履歴を開けません");
  pf.dialogs.showHistory(HistoryLines());
}

void Engine::HistoryOfEarlierPages() {
  // Called by a bookmark load once the pages, flags and rewritten branches
  // are back and before the page is drawn: pages 1 to PageNo - 1 are replayed
  // into the history only (what they draw is covered by the load's own page
  // image). A page the replay cannot read adds nothing; the load goes on.
  if (st.PageNo <= 1) return;
  historyRowEnd();
  // The pages of the loaded story count apart from those read before.
  historyPageBase_ += kMaxPages + 1;
  historyPage_ = historyPage_ == 0 ? 0 : -1;
  const int32 lineNo = st.LineNo, page = st.PageNo, replayPage = st.ReplayPage;
  const int16 replay = st.ReplayMode, toCurrent = st.ReplayToCurrent, redraw = st.PageRedrawRequest;
  const Text buffer = st.LineBuffer;
  const auto effect = st.TextEffect;
  const auto shadow = st.ShadowColor;
  historyReplay_ = true;
  st.ReplayMode = 1;
  st.ReplayToCurrent = 0;
  st.PageRedrawRequest = 0;
  try {
    for (int32 p = 1; p < page; ++p) {
      // Each earlier page counts as its own page in the history.
      st.PageNo = p;
      st.ReplayPage = p;
      st.LineNo = st.Pages(p).startLine;
      PensHome();
      ApplyPageStyle(p);
      replayLines(false);
      historyRowEnd();
    }
  } catch (const RuntimeError& e) {
    historyRow_.clear();
    std::fprintf(stderr, "tovalune: the history leaves out the earlier pages of this bookmark: %s\n", e.what());
  }
  historyReplay_ = false;
  st.PageNo = page;
  st.ReplayPage = replayPage;
  st.ReplayMode = replay;
  st.ReplayToCurrent = toCurrent;
  st.PageRedrawRequest = redraw;
  st.LineNo = lineNo;
  st.LineBuffer = buffer;
  st.TextEffect = effect;
  st.ShadowColor = shadow;
}

}  // namespace tova
