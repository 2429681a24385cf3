// Jump, flag and end commands. A branch that depends on something outside the
// scenario text (a flag, a held key) is frozen once taken: its line becomes
// the plain jump it took, and the branch log records it, so every later pass
// over the page takes the same way.
#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

void Engine::jumpBy(int32 d) {
  if (d == 0) {
    // A jump of 0 names its own line and would run it again for ever.
    throw RuntimeError(err::InvalidCall, "a jump of 0 lines on line " + std::to_string(st.LineNo));
  }
  st.LineNo = st.LineNo + d - 1;
}

void Engine::jumpToLabel(int32 n) {
  if (st.LabelLine(n) == 0)
    AuthorWarning("label " + std::to_string(n) + " is not defined; the story starts again at its first line", true);
  st.LineNo = st.LabelLine(n);
}

void Engine::frozenJumpBy(double d) {
  const int32 lines = roundToInt32(d);
  if (lines == 0) jumpBy(0);
  NeedBranchRoom();
  st.ScriptLines(st.LineNo) = u":g" + numberText(d);
  appendBranchLog();
  st.LineNo = roundToInt32(st.LineNo + d - 1);
}

void Engine::frozenJumpToLabel(int32 n) {
  NeedBranchRoom();
  st.ScriptLines(st.LineNo) = u":gr" + numberText(n);
  appendBranchLog();
  jumpToLabel(n);
}

After Engine::Cmd_g(const Text& line) {
  switch (letterAt(line, 3)) {
    case u'r': jumpToLabel(toInt16(argText(line, 4), false)); return After::Next;
    case u'c': return After::Next;  // a label definition does nothing when reached
    default: jumpBy(toInt16(argText(line, 3), false)); return After::Next;
  }
}

After Engine::Cmd_a(const Text& line) {
  if (st.ReplayMode == 1) return After::Next;  // a replay neither sets nor tests flags
  const char16_t sub = letterAt(line, 3);
  switch (sub) {
    case u'n': st.Vars(toInt16(argText(line, 4), false)) = 1; return After::Next;
    case u'f': st.Vars(toInt16(argText(line, 4), false)) = 0; return After::Next;
    case u't': {
      int32& v = st.Vars(toInt16(argText(line, 4), false));
      v = v == 0 ? 1 : 0;
      return After::Next;
    }
    case u'g':
    case u'r': {
      Args a;
      ReadDate(argText(line, 4), a);
      const int32 flag = toInt32(a(1));
      if (st.Vars(flag) != 1) return After::Next;
      if (sub == u'g') frozenJumpBy(toNumber(a(2)));
      else frozenJumpToLabel(toInt32(a(2)));
      return After::Next;
    }
    default: return After::Next;
  }
}

After Engine::Cmd_h(const Text& line) {
  const char16_t sub = letterAt(line, 3);
  if (sub == u'f') return Cmd_hf(line);
  // While the reader browses earlier pages the key jumps do nothing; the
  // redraw of the current page tests the keys again.
  if (st.ReplayMode == 1 && st.ReplayToCurrent == 0) return After::Next;
  const bool label = sub == u'r';
  const int16 k = toInt16(line.size() >= (label ? 4u : 3u) ? Text(1, line[label ? 3 : 2]) : Text(), false);
  const Text operand = argText(line, label ? 6 : 5);
  const bool held = (k >= 0 && k <= 9) && (pf.keyboard.isDown(vk::Digit0 + k) || pf.keyboard.isDown(vk::Numpad0 + k));
  if (!held) return After::Next;
  if (label) frozenJumpToLabel(toInt32(operand));
  else frozenJumpBy(toNumber(operand));
  return After::Next;
}

// The scenario ends here: the step finds it no longer running and stops.
After Engine::Cmd_e(const Text& line) {
  const char16_t sub = letterAt(line, 3);
  if (sub == u'e') EndProgram();
  st.ScenarioLoaded = 0;
  st.Running = 0;
  st.PageNo = 1;
  if (sub == u'l') return After::Stop;  // the music plays on
  ReleaseMidi();
  StopWaves();
  TaskBar_show(true);  // in case full screen had hidden it
  return After::Stop;
}

}  // namespace tova
