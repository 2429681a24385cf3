// Read-back: an earlier page is shown again by replaying its lines from the
// page's start, without delays and side effects, over the current background.
// The same replay redraws the current page up to where the reader stands.
#include "core/Engine.h"
#include "core/Numbers.h"

namespace tova {

namespace {
// A page replay follows jumps; a scenario whose jumps go round in a circle
// would replay for ever. No real page is anywhere near this long.
constexpr long kMaxReplayLines = 2 * kMaxLines;
}  // namespace

bool Engine::replayLines(bool redraw) {
  // A redraw ends on the line where the reader stands. Page 1 is replayed
  // from line 2 on (its start line is 1): a reader still on a text line 1
  // has nothing before him to redraw, and the replay must not run on past
  // him through the rest of the scenario.
  const int32 readerLine = st.Pages(st.PageNo + 1).startLine;
  int16 tuzu = 0, goch = 0;
  for (long n = 0; n < kMaxReplayLines; ++n) {
    if (redraw && st.LineNo >= readerLine) break;
    st.LineNo = st.LineNo + 1;
    st.LineBuffer = st.ScriptLines(st.LineNo);
    if (st.LineBuffer.empty()) {
      EndRow();
      continue;
    }
    WriteMain(st.LineBuffer, static_cast<int32>(st.LineBuffer.size()), tuzu, 1, goch);
    if (st.PageRedrawRequest == 1 && st.LineNo == st.Pages(st.PageNo + 1).startLine) return false;
    if (goch == 1) {
      goch = 0;
    } else if (tuzu == 1) {
      tuzu = 0;
    } else {
      break;
    }
  }
  return true;
}

void Engine::Page_back() {
  const bool redraw = st.ReplayToCurrent == 1;
  // Reader's calls that come too soon after the last step or page are ignored;
  // the step's own redraws always run, or the page would stay without text.
  if (!redraw && static_cast<std::uint32_t>(pf.clock.tick() - static_cast<std::uint32_t>(st.LastTick)) <= 49) return;
  if (st.ScenarioLoaded == 0) return;
  if (st.PageNo == 1 && st.PageRedrawRequest == 0 && !redraw) return;

  if (st.ReplayMode != 1) {
    st.ReplayMode = 1;
    st.Pages(st.PageNo + 1).startLine = st.LineNo;
    st.ReplayPage = st.PageNo;
  }
  st.ReplayPage = std::max<int32>(1, st.ReplayPage - 1);
  if (!redraw && st.ReplayPage >= st.PageNo) st.ReplayPage = std::max<int32>(1, st.PageNo - 1);
  st.LineNo = st.Pages(st.ReplayPage).startLine;

  if (!redraw) {
    // The read-back screen: the bare background, the control strip and the
    // page numbers.
    Picture1->setKeepsDrawing(true);
    PicturePtr background = Picture_pool->currentImage();
    Picture1->setPicture(background);
    Picture_pool2->setPicture(background);
    for (Surface* s : {Picture1.get(), Picture_pool2.get()}) {
      s->paintPicture(Image1(), st.TextLeft, 301);
      s->setFontStyle(FontStyle{false, true, false, false});
      s->setForeColor(kBlack);
      s->setFontSize(16);
      s->setFontName(st.DefaultFontName);
      s->setCurrentX(205 + st.TextLeft);
      s->setCurrentY(310);
      s->print(printedNumber(st.ReplayPage) + u"/", false);
      s->setCurrentX(205 + st.TextLeft);
      s->setCurrentY(330);
      s->print(printedNumber(st.PageNo), false);
    }
    Picture1->setFontStyle(FontStyle{});
    Picture1->setKeepsDrawing(false);
  }
  PensHome();
  ApplyPageStyle(st.ReplayPage);

  if (!replayLines(redraw)) return;

  if (st.ReplayToCurrent == 1) {
    st.ReplayToCurrent = 0;
    st.ReplayMode = 0;
    st.LineNo = st.Pages(st.PageNo + 1).startLine;
    if (st.NewPageRequest == 1) {
      // The reader stood at a page end: the page-end sign comes back.
      Picture_pool2->print(u"  》", true);
      st.RestoreRequest = 1;
    }
  }
  ShowPage();
  st.LastTick = static_cast<int32>(pf.clock.tick());
}

}  // namespace tova
