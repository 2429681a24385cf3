// The fast skip: while the player holds Ctrl, read text goes by as the
// fast-forward skips it (the same stops: the first unread line, a choice, the
// release of the key, a click or Enter), but without the fast-forward's
// 100 ms pace. The steps run back to back and draw into memory only; the
// screen shows the page reached at most once per display frame, whole. With
// the setting "skip_unread" (設定 → 未読も飛ばす, off by default) it passes
// over unread text too; a choice still stops it.
#include "core/Engine.h"

namespace tova {

namespace {
constexpr std::uint32_t kFrameMs = 16;
constexpr const char* kSkipUnreadKey = "skip_unread";
}  // namespace

bool Engine::SkipUnreadWanted() const { return settings.getBool(kSkipUnreadKey, false); }

void Engine::SkipUnread_Click() {
  settings.setBool(kSkipUnreadKey, !SkipUnreadWanted());
  SaveSettings();
  menus["SkipUnread"].setChecked(SkipUnreadWanted());
}

bool Engine::CtrlSkipStopsAt(int32 line) const {
  return st.ReadMarks(line) == 0 && !(ctrlSkip_ && SkipUnreadWanted());
}

void Engine::CtrlSkip() {
  if (ctrlSkip_ || !keyHeld(vk::Control)) return;
  if (Picture5->visible() || st.ScenarioLoaded == 0 || st.Running == 0) return;
  // Nothing read lies ahead: the key does nothing, as the fast-forward would
  // end at its first look.
  if (st.ReadMarks(st.LineNo + 1) == 0 && !SkipUnreadWanted()) return;
  SkipRead_Main();
  if (st.SkipMode != 1) return;  // refused: choices, read-back, hidden text, title

  ctrlSkip_ = true;
  ungated_ = true;
  UpdateOverlay();
  pf.window.holdFrames(true);
  const std::uint32_t started = pf.clock.tick();
  std::uint32_t shown = started;
  try {
    while (st.SkipMode == 1 && st.Running == 1) {
      const bool held = pf.keyboard.isDown(vk::LButton) || keyHeld(vk::Return) ||
                        pf.keyboard.isDown(vk::Separator) || !keyHeld(vk::Control);
      if (held || CtrlSkipStopsAt(st.LineNo + 1)) {
        EndFastForward();
        break;
      }
      Main_1();
      if (pf.clock.tick() - shown >= kFrameMs) {
        // One frame: the page as it stands now, and the window's own events
        // (the release of Ctrl among them; the player's input stays queued).
        ShowPage();
        pf.window.showFrame();
        pf.window.processEvents();
        shown = pf.clock.tick();
      }
    }
  } catch (...) {
    ctrlSkip_ = false;
    ungated_ = false;
    UpdateOverlay();
    pf.window.holdFrames(false);
    throw;
  }
  ctrlSkip_ = false;
  ungated_ = false;
  UpdateOverlay();
  // The last frame, the page where the skip ended, keeps the frames' pace
  // too.
  ShowPage();
  try {
    if (shown != started) WaitUntil(shown + kFrameMs);
  } catch (...) {
    pf.window.holdFrames(false);
    throw;
  }
  pf.window.holdFrames(false);
}

}  // namespace tova
