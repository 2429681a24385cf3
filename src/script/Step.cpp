// The step: one call runs scenario lines through the interpreter until the
// reader has to act, shows the result and returns.
#include "core/Engine.h"
#include "core/Numbers.h"

#include <algorithm>
#include <new>

namespace tova {

void Engine::ShowPage() { Picture1->setPicture(Picture_pool2->currentImage()); }

void Engine::PensHome() {
  Picture1->setCurrentX(st.TextLeft);
  Picture_pool2->setCurrentX(st.TextLeft);
  Picture1->setCurrentY(8);
  Picture_pool2->setCurrentY(8);
}

void Engine::RestoreBackground() {
  PicturePtr background = Picture_pool->currentImage();
  Picture1->setPicture(background);
  Picture_pool2->setPicture(background);
  PensHome();
}

void Engine::ApplyPageStyle(int32 p) {
  const PageStart& page = st.Pages(p);
  for (Surface* s : {Picture1.get(), Picture_pool2.get()}) {
    s->setForeColor(page.foreColor);
    s->setFontSize(page.fontSize.value_or(0.0f));
    s->setFontName(page.fontName);
    s->setFontStyle(page.style());
  }
  st.TextEffect = page.textEffect;
  st.ShadowColor = page.shadowColor;
}

void Engine::EndFastForward() {
  st.SkipMode = 0;
  for (const char* item : kTopMenuItems)
    menus[item].setEnabled(true);
  if (menus["NomalSpeed"].checked()) {
    st.FastText = 0;
    st.NoWait = 0;
  } else if (menus["HighSpeed"].checked()) {
    st.FastText = 1;
    st.NoWait = 0;
  }
}

void Engine::Main_1() {
  try {
    step();
    CheckFollowsTheStory();
  } catch (const RuntimeError& e) {
    RuntimeErrorReport(e);
  } catch (const std::bad_alloc&) {
    RuntimeErrorReport(RuntimeError(err::OutOfMemory));
  } catch (const std::exception& e) {
    // A library's failure inside the step ends in the step's own report.
    RuntimeErrorReport(RuntimeError(err::Internal, e.what()));
  }
}

void Engine::step() {
  // The pacing gate: calls that come too soon after the last only push it on.
  const std::uint32_t now = pf.clock.tick();
  st.Rtime = static_cast<int32>(now - static_cast<std::uint32_t>(st.LastTick));
  if (!ungated_ && static_cast<std::uint32_t>(st.Rtime) < 32u * static_cast<std::uint32_t>(st.StepPace))
    return finishStep();
  st.StepPace = 1;
  lettersShown_ = 0;
  ShowWaitMark(false);

  // A choice waits: only a pick moves on.
  if (st.ChoiceCount > 0 && st.ReplayMode == 0) {
    if (!resolveChoice()) return finishStep();
  }
  // A page clear asked for: the screen and the text layer start from the background.
  if (st.ClearRequest == 1) {
    Picture1->clear();
    Picture_pool2->setPicture(Picture_pool->currentImage());
    PensHome();
    st.ClearRequest = 0;
  }
  if (st.ScenarioLoaded == 0 || st.Running == 0) return finishStep();

  const int16 r = st.ReplayMode;
  // Back to the current page after read-back, the bookmark screen or a
  // screen-mode change.
  if (st.ReplayMode == 1 && st.ReplayToCurrent == 0) {
    prepareRedraw();
    Page_back();
    return stopStep();
  }
  // A page has ended: its successor starts with a snapshot of its start.
  if (st.NewPageRequest == 1) {
    st.NewPageRequest = 0;
    if (r == 0) Page_memory();
    st.PageNo = st.PageNo + 1;
  }
  if (st.RestoreRequest == 1) {
    RestoreBackground();
    st.RestoreRequest = 0;
  }

  int32 lm = 0, ii = 0;
  int16 tuzu = 0, goch = 0;
  bool execute = false;
  if (st.ResumeColumn >= 1) {
    lm = st.ResumeLimit;
    st.ResumeLimit = 0;
    ii = st.ResumeColumn + 1;
    st.ResumeColumn = 0;
    execute = true;
  }

  int32 running = st.LineNo;  // the last line with something on it, for a loop report
  for (;;) {
    if (execute) {
      // Run the line, then decide from the interpreter's flags whether the
      // step goes on.
      WriteMain(st.LineBuffer, lm, tuzu, ii, goch);
      if (st.PageRedrawRequest == 1) {
        st.ReplayMode = 1;
        redrawAfterPictureChange(tuzu);
      }
      if (st.Running == 0) {
        // The scenario has ended: nothing after its end command is read,
        // whatever the speed.
        return stopStep();
      }
      if (goch == 1) {
        goch = 0;
      } else if (tuzu == 1) {
        tuzu = 0;
      } else if (st.RestoreRequest != 0 || st.FastText != 1 || st.ChoiceCount != 0 || st.RestrictedMode != 0) {
        return stopStep();
      } else if (st.ResumeColumn > 0) {
        // High speed: an interrupted line goes on at once.
        lm = st.ResumeLimit;
        ii = st.ResumeColumn + 1;
        st.ResumeLimit = 0;
        st.ResumeColumn = 0;
        continue;
      }
    }
    // Advance to the next line (the fast-forward ends at the first unread one).
    AfterLine(running);
    if (st.LineNo >= kMaxLines) throw RanPastEnd();
    if (st.SkipMode == 1) {
      const bool held = pf.keyboard.isDown(vk::LButton) || keyHeld(vk::Return) ||
                        pf.keyboard.isDown(vk::Separator) || (ctrlSkip_ && !keyHeld(vk::Control));
      if (held || CtrlSkipStopsAt(st.LineNo + 1)) {
        // The fast-forward ends here; the first unread line runs in this step.
        st.StepPace = 4;
        const bool normal = menus["NomalSpeed"].checked();
        EndFastForward();
        if (normal) ShowPage();
      }
    }
    st.LineNo = st.LineNo + 1;
    st.LineBuffer = st.ScriptLines(st.LineNo);
    st.ReadMarks(st.LineNo) = 1;
    if (onLineStart) onLineStart();
    if (!st.LineBuffer.empty()) {
      running = st.LineNo;
      lm = static_cast<int32>(st.LineBuffer.size());
      ii = 1;
      execute = true;
      continue;
    }
    // An empty line is an empty row that flows on.
    EndRow();
    execute = false;
  }
}

RuntimeError Engine::RanPastEnd() const {
  // Past the last body line there are only empty rows up to the end of the
  // line table, where the story stops with error 9: the report names the
  // last line that holds something, where an ":e" is missing.
  long last = BodyLines;
  while (last > 1 && st.ScriptLines(last).empty()) --last;
  RuntimeError past(err::Subscript, "the story ran past its last line; nothing after this line ends it (\":e\")");
  past.setScenarioLine(std::max(1L, last));
  return past;
}

void Engine::prepareRedraw() {
  RestoreBackground();
  ApplyPageStyle(st.PageNo);
  st.ReplayToCurrent = 1;
  st.ReplayPage = st.PageNo + 1;
  st.LineNo = st.Pages(st.PageNo).startLine;
}

void Engine::redrawAfterPictureChange(int16& tuzu) {
  // A picture command changed the background under the page's text: the
  // text comes back over the new picture, up to the picture command.
  st.Pages(st.PageNo + 1).startLine = st.LineNo;
  st.ReplayPage = st.PageNo;
  prepareRedraw();
  Page_back();
  st.PageRedrawRequest = 0;
  st.ReplayToCurrent = 0;
  st.ReplayMode = 0;
  tuzu = 1;
  if (!(st.FastText == 1 && st.RestrictedMode == 0)) ShowPage();
}

void Engine::stopStep() {
  // Stop: show the page; after a page end hold 400 ms, so that a click made
  // meanwhile falls into the gate instead of skipping the next page. The
  // Ctrl skip shows the page itself, once per display frame.
  hookStop();
  if (!ctrlSkip_) ShowPage();
  // The reader waits for a click inside the page: the sign after the last
  // letter (a page end has its 》, a choice its list).
  ShowWaitMark(st.NewPageRequest == 0 && st.ChoiceCount == 0 && st.Running == 1 && st.SkipMode == 0 && !ctrlSkip_);
  if (st.NewPageRequest == 1 && st.ReplayMode == 0) SaveMarksAtPageEnd();
  if (st.NewPageRequest == 1 && st.NoWait == 0) WaitFor(400);
  finishStep();
}

void Engine::finishStep() { st.LastTick = static_cast<int32>(pf.clock.tick()); }

bool Engine::resolveChoice() {
  int16 p = 0;
  if (st.ChoiceKey > 0) {
    p = st.ChoiceKey;
    st.ChoiceKey = 0;
    st.ChoiceCount = 0;
  } else {
    for (int16 i = 1; i <= st.ChoiceCount; ++i) {
      if (st.MouseY > st.ChoiceTop + static_cast<float>(i - 1) * st.ChoiceLineHeight &&
          st.MouseY < st.ChoiceTop + static_cast<float>(i) * st.ChoiceLineHeight)
        p = i;
    }
    if (p == 0) return false;
    st.ChoiceCount = 0;
  }
  const float t = st.ChoiceTarget(p);
  NeedBranchRoom();
  if (t >= 1) {
    if (st.RestrictedMode != 1) st.ScriptLines(st.LineNo) = u":g" + numberText(t);
    appendBranchLog();
    st.LineNo = roundToInt32(static_cast<double>(st.LineNo) + t - 1);
  } else {
    st.ChoiceTarget(p) = t * 1000;
    const double label = static_cast<double>(st.ChoiceTarget(p));
    if (st.RestrictedMode != 1) st.ScriptLines(st.LineNo) = u":gr" + numberText(label);
    appendBranchLog();
    if (st.LabelLine(roundToInt32(label)) == 0)
      AuthorWarning("the choice's label " + std::to_string(roundToInt32(label)) +
                    " is not defined; the story starts again at its first line",
                    true);
    st.LineNo = st.LabelLine(roundToInt32(label));
  }
  return true;
}

void Engine::NeedBranchRoom() const {
  // Checked before the branch's line is rewritten into its jump, so that
  // the report quotes the line as the author wrote it.
  if (st.BranchLogCount + 1 > kMaxBranchLog)
    throw RuntimeError(err::Subscript, "more than " + std::to_string(kMaxBranchLog) +
                                           " choices and branches taken in one reading (since the title), the "
                                           "most the reader records");
}

void Engine::appendBranchLog() {
  NeedBranchRoom();
  const long n = st.BranchLogCount + 1;
  st.BranchLogText(n) = st.ScriptLines(st.LineNo);
  st.BranchLogLine(n) = st.LineNo;
  st.BranchLogCount = static_cast<int16>(n);
}

}  // namespace tova
