// The fast skip: while the player holds Ctrl, read text goes by as the
// fast-forward skips it (the same stops: the first unread line, a choice, the
// release of the key, a click or Enter), but without the fast-forward's
// 100 ms pace. The steps run back to back; the screen shows the page reached
// at most once per display frame.
#include "core/Engine.h"

namespace tova {

namespace {
constexpr std::uint32_t kFrameMs = 16;
}

void Engine::CtrlSkip() {
  if (ctrlSkip_ || !keyHeld(vk::Control)) return;
  if (Picture5->visible() || st.ScenarioLoaded == 0 || st.Running == 0) return;
  // Nothing read lies ahead: the key does nothing, as the fast-forward would
  // end at its first look.
  if (st.ReadMarks(st.LineNo + 1) == 0) return;
  SkipRead_Main();
  if (st.SkipMode != 1) return;  // refused: choices, read-back, hidden text, title

  ctrlSkip_ = true;
  ungated_ = true;
  std::uint32_t shown = pf.clock.tick();
  try {
    while (st.SkipMode == 1 && st.Running == 1) {
      const bool held = pf.keyboard.isDown(vk::LButton) || keyHeld(vk::Return) ||
                        pf.keyboard.isDown(vk::Separator) || !keyHeld(vk::Control);
      if (held || st.ReadMarks(st.LineNo + 1) == 0) {
        EndFastForward();
        break;
      }
      Main_1();
      if (pf.clock.tick() - shown >= kFrameMs) {
        // One frame: the page as it stands now, and the window's own events
        // (the release of Ctrl among them; the player's input stays queued).
        ShowPage();
        pf.window.processEvents();
        shown = pf.clock.tick();
      }
    }
  } catch (...) {
    ctrlSkip_ = false;
    ungated_ = false;
    throw;
  }
  ctrlSkip_ = false;
  ungated_ = false;
  ShowPage();
}

}  // namespace tova
