// Timing and font commands: ":f" font size, ":j" font face, ":w" waits and
// stopwatches, ":t" letter delay, ":r" remark. The font commands run during a
// replay too, so a replayed page looks as it did; the others do nothing then,
// so a replay never pauses.
#include <algorithm>
#include <cstdint>

#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

namespace {

// A face the font system does not know is handed to the surface as written;
// the surface refuses it and keeps the face it had, and reading goes on.
void setFaceIfKnown(Surface& s, const Text& face) {
  try {
    s.setFontName(face);
  } catch (const RuntimeError& e) {
    if (e.number() != err::InvalidProperty) throw;
  }
}
}  // namespace

After Engine::Cmd_f(const Text& line) {
  const int16 size = toInt16(argText(line, 3));
  Picture1->setFontSize(size);
  Picture_pool2->setFontSize(size);
  return After::Next;
}

After Engine::Cmd_j(const Text& line) {
  Text face = argText(line, 3);
  if (face == st.FontTable(1, 1)) face = st.FontTable(2, 1);  // the brush face's stand-in
  if (face == u"default") face = st.DefaultFontName;
  setFaceIfKnown(*Picture1, face);
  setFaceIfKnown(*Picture_pool2, face);
  return After::Next;
}

After Engine::Cmd_w(const Text& line) {
  if (st.ReplayMode == 1) return After::Next;
  switch (letterAt(line, 3)) {
    case u'c': {
      const int16 slot = toInt16(argText(line, 4));
      st.TimerSlots(slot) = static_cast<int32>(pf.clock.tick());
      return After::Next;
    }
    case u't': {
      // Until ms have passed since the stopwatch started: never skipped, and
      // the time the reader spent since then counts.
      Args a;
      ReadDate(argText(line, 4), a);
      const int32 slot = toInt32(a(1));
      const int32 ms = toInt32(a(2));
      const auto start = static_cast<std::uint32_t>(st.TimerSlots(slot));
      while (static_cast<std::int64_t>(pf.clock.tick() - start) < ms) WaitUntil(start + ms);
      return After::Next;
    }
    case u'd': {
      const int16 slot = toInt16(argText(line, 4));
      const std::uint32_t elapsed = pf.clock.tick() - static_cast<std::uint32_t>(st.TimerSlots(slot));
      Text1 = numberText(st.LineNo) + u"  " + numberText(elapsed);
      return After::Next;
    }
    default:
      break;
  }
  std::int64_t target = toInt16(argText(line, 3));
  // No-wait reading and the fast-forward over read text pass waits by; high
  // speed alone does not.
  if (st.NoWait == 1 && st.RestrictedMode == 0) target = -1;
  const std::uint32_t t0 = pf.clock.tick();
  // Shift+Esc ends the reader here even when the wait is passed by; during
  // the wait the engine's look at the window sees it the moment it is held.
  if (pf.keyboard.isDown(vk::Escape) && pf.keyboard.isDown(vk::Shift)) EndProgram();
  if (target > 0) WaitUntil(t0 + static_cast<std::uint32_t>(target));
  return After::Next;
}

After Engine::Cmd_t(const Text& line) {
  if (st.ReplayMode == 1) return After::Next;
  const int16 ms = toInt16(argText(line, 3));
  st.LetterDelay = ms;
  st.SavedLetterDelay = ms;
  return After::Next;
}

After Engine::Cmd_r(const Text&) { return After::Next; }

}  // namespace tova
