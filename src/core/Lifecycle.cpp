// Start-up, the scenario start, the return to the title, quitting, closing
// and the about box.
#include <algorithm>
#include <cstdio>

#include "core/DataFiles.h"
#include "core/EarlyLoad.h"
#include "core/Engine.h"
#include "core/ScenarioStart.h"
#include "core/StartTrace.h"
#include "core/TextCodec.h"

namespace tova {

void Engine::Form_Load() {
  Midi = std::make_unique<clsMIDI>(pf.midi);
  DefaultFontCheck();
  pf.window.setSize(10520, 7700);
  pf.window.centre();
  Picture1->setScale(ScaleMode::Points);
  Picture_pool2->setScale(ScaleMode::Points);
  Picture5->setScale(ScaleMode::Points);
  Picture_pool->setScale(ScaleMode::Pixels);
  Picture_DIB->setScale(ScaleMode::Pixels);
  st.PageNo = 1;
  st.RestrictedMode = 1;
  st.StepPace = 1;
  st.DesktopWidth = pf.window.desktopWidth();
  st.DesktopHeight = pf.window.desktopHeight();
  // A desktop exactly 640 pixels wide (device pixels) is already the smallest
  // full-screen size: the window starts in that layout.
  ApplyRememberedSettings();
  if (st.DesktopWidth == 640) {
    StartOn640Desktop();
  } else {
    RestoreScreenMode();
    OfferHandheldFullScreen();
  }
}

void Engine::DefaultFontCheck() {
  st.DefaultFontName = u"ＭＳ 明朝";
  try {
    Picture1->setFontName(st.DefaultFontName);
  } catch (const RuntimeError& e) {
    if (e.number() == err::InvalidProperty) st.DefaultFontName = u"ＭＳ ゴシック";
  } catch (...) {
    // Whatever else goes wrong here, start-up goes on.
  }
}

void Engine::Timer2_Timer() {
  Timer2.setEnabled(false);
  Au_st2();
}

void StartTextSurfaces(Engine& e) {
  for (Surface* s : {e.Picture1.get(), e.Picture_pool2.get()}) {
    s->setForeColor(kWhite);
    s->setBackColor(kBlack);
    s->setFontSize(12);
    s->setFontName(e.st.DefaultFontName);
  }
  e.st.ShadowColor = 0;
}

void StartPageOne(Engine& e) {
  EngineState& st = e.st;
  st.ClearRequest = 1;
  st.Running = 1;
  PageStart& page = st.Pages(1);
  page.foreColor = kWhite;
  page.fontSize = 12;
  page.fontName = st.DefaultFontName;
  page.textEffect = 0;
  page.shadowColor = 0;
  page.setStyle(e.Picture1->fontStyle());
  page.startLine = 1;
  st.SavedLetterDelay = 25;
  st.PageLoopMidiNo = 0;
  st.PageLoopStartPos = 0;
  st.PageLoopEndPos = 0;
}

void Engine::Au_st2() {
  StartTextSurfaces(*this);
  Text path = storyScenarioPath();
  // An author may start without a scenario and pick one with the chooser.
  if (AuthorMode && !fileExists(path, FileKind::Scenario)) return;

  std::string read;
  const std::string* firstLine = earlyLoad ? earlyLoad->firstLine(path) : nullptr;
  if (!firstLine) {
    read = readFileBytes(path, FileKind::Scenario);
    read.resize(std::min(read.size(), read.find_first_of("\r\n")));
    firstLine = &read;
  }
  st.LineBuffer = decodeCp932(*firstLine);
  if (st.LineBuffer != u"sn") {  // not a scenario: the window stays empty
    if (earlyLoad) earlyLoad->drop();
    return;
  }

  st.ScenarioPath = path;
  Bounded<int32, 30> kstart;
  Bounded<Text, 30> kname;
  int32 chapters = 0;
  Text ps = path;
  MainLoad(ps, kstart, kname, chapters);
  trace::mark("scenario loaded");
  // A bookmark save a killed reader had committed is finished; what it left
  // half written is of no use to anyone.
  finishInterruptedWrites(resolvePath(st.ScenarioDir));
  removeStaleTemporaryFiles(resolvePath(st.ScenarioDir));
  Load_Readcheck();

  st.LineNo = 0;
  StartPageOne(*this);

  pf.window.processEvents();

  if (st.Vars(492) == 1) {
    // A return to the title: enter the title past the opening lines.
    st.ScriptLines(10) = u":gr492";
    st.Vars(492) = 0;
  } else {
    ApplyAuthorStart();
  }
  Main_1();
}

namespace {
// A line after which a new page starts: a text line with the page-end mark
// "@" after its last letter, or the page break ":@".
bool endsPage(const Text& l) {
  if (l.size() >= 2 && l[0] == u':') return l[1] == u'@';
  return !l.empty() && l.back() == u'@';
}
}  // namespace

void Engine::ApplyAuthorStart() {
  const std::string at = StartAt;
  const auto flags = StartFlags;
  StartAt.clear();
  StartFlags.clear();
  for (const auto& [flag, value] : flags) st.Vars(flag) = value;
  if (at.empty()) return;
  auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "%s: error: --start %s: %s\n", FilePlace(1).c_str(), at.c_str(), why.c_str());
    LastErrorLine = why;
    EndProgram(2);
  };
  auto number = [&](const std::string& digits) -> long {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6) return -1;
    return std::stol(digits);
  };
  int32 line = 0;  // the body line reading starts after
  std::string where = at;
  if (where.rfind(":", 0) == 0) where = where.substr(1);
  if (where.rfind("gc", 0) == 0 || where.rfind("GC", 0) == 0) {
    const long n = number(where.substr(2));
    if (n < 0 || n > kMaxLabels || st.LabelLine(n) == 0) refuse("no label \":gc" + where.substr(2) + "\" in the scenario");
    line = st.LabelLine(n);
  } else {
    const bool page = where.rfind("page:", 0) == 0;
    const long fileLine = number(page ? where.substr(5) : where);
    const long k = fileLine - HeaderLines;
    if (fileLine < 0 || k < 1 || k > BodyLines)
      refuse("no body line there; the body is file lines " + std::to_string(HeaderLines + 1) + " to " +
             std::to_string(HeaderLines + BodyLines));
    line = static_cast<int32>(k - 1);
    if (page)
      while (line > 0 && !endsPage(st.ScriptLines(line))) --line;
  }
  st.LineNo = line;
  st.Pages(1).startLine = line;
}

void Engine::BackTitle_Click() {
  // On the title's own load screen: back to its choices, nothing to ask.
  if (Picture5->visible() && st.BookmarkScreenMode == 2 && st.RestrictedMode == 1) return leaveBookmarkScreen();
  // On a bookmark screen opened while reading, the screen goes first; a No
  // then reads on where the reader stood.
  const bool screenShown = Picture5->visible();
  if (screenShown) hideBookmarkScreen();
  if (pf.dialogs.messageBox(u"タイトルに戻ってもよろしいですか？", u"タイトルに戻る", MsgIcon::Warning,
                            MsgButtons::YesNo) != MsgResult::Yes) {
    if (screenShown) Main_1();
    return;
  }
  ReturnToTitle();
}

void Engine::ReturnToTitle() {
  Save_Readcheck();
  Syokika();
  st.CommandTaken = 0;
  st.Vars(492) = 1;
  Timer2.setEnabled(true);
}

void Engine::Exit1_Click() {
  if (pf.dialogs.messageBox(u"「トヴァルネ」を終了しますか？", u"終了確認", MsgIcon::Question,
                            MsgButtons::OkCancel) == MsgResult::Ok)
    EndProgram();
}

void Engine::Version_Click() {
  pf.dialogs.messageBox(u"トヴァルネ ver 1.8\r\n"
                        u"物語と素材の権利はそれぞれの作者に帰属します。このリーダー tovalune は自由に使える再実装です。",
                        u"トヴァルネ　バージョン情報", MsgIcon::Information, MsgButtons::Ok);
}

void Engine::Form_QueryUnload() { RestoreDesktopFirstHalf(); }

void Engine::Form_Unload() {
  try {
    Save_Readcheck();
  } catch (const RuntimeError& e) {
    // The window is closing: say why the marks were not kept, and still
    // release the sound and restore the desktop.
    TellMarksNotSaved(e);
  }
  ReleaseMidi();
  StopWaves();
  RestoreDesktopSecondHalf();
}

void Engine::Form_Close() { EndProgram(0); }

void Engine::EndProgram(int exitCode) {
  if (!closing_) {
    closing_ = true;
    // The closing handlers save what must survive; a failure in one of them
    // must not keep the program from ending, nor skip the others.
    auto guarded = [](auto&& step) {
      try {
        step();
      } catch (const ProgramEnd&) {
        throw;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "tovalune: while closing: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "tovalune: while closing: an unknown failure\n");
      }
    };
    // The window goes first: the player sees the reader close at once, while
    // the handlers save and the sound is released (the synthesizer and the
    // sound device can take their time to stop).
    pf.window.closeWindow();
    guarded([this] { Form_QueryUnload(); });
    guarded([this] { Form_Unload(); });
  }
  throw ProgramEnd{exitCode};
}

void Engine::AbortProgram(int exitCode) {
  closing_ = true;
  pf.window.closeWindow();
  throw ProgramEnd{exitCode};
}

}  // namespace tova
