// The three reading speeds of the menu, and the 100 ms timer. The speed the
// player chose is kept in the settings ("speed=fast" or "speed=normal") and
// comes back at the next start and after every reset.
#include "core/Engine.h"

namespace tova {

namespace {
constexpr const char* kSpeedKey = "speed";
void mark(MenuModel& menus, const char* chosen) {
  for (const char* item : {"NomalSpeed", "HighSpeed", "NoWait"}) menus[item].setChecked(std::string(item) == chosen);
}
}  // namespace

void Engine::NomalSpeed_Click() {
  mark(menus, "NomalSpeed");
  st.FastText = 0;
  st.NoWait = 0;
  RememberSetting(kSpeedKey, "normal");
}

void Engine::HighSpeed_Click() {
  mark(menus, "HighSpeed");
  st.FastText = 1;
  st.NoWait = 0;
  RememberSetting(kSpeedKey, "fast");
}

void Engine::ApplyRememberedSpeed() {
  if (settings.get(kSpeedKey).value_or("") != "fast") return;
  mark(menus, "HighSpeed");
  st.FastText = 1;
  st.NoWait = 0;
}

void Engine::NoWait_Click() {
  mark(menus, "NoWait");
  st.FastText = 1;
  st.NoWait = 1;
}

void Engine::Timer1_Timer() {
  if (pf.keyboard.isDown(vk::Escape) && pf.keyboard.isDown(vk::Shift)) EndProgram();
  if (st.SkipMode == 1) {
    const bool held = pf.keyboard.isDown(vk::LButton) || keyHeld(vk::Return) ||
                      pf.keyboard.isDown(vk::Separator);
    if (!held && st.ReadMarks(st.LineNo + 1) != 0) {
      Main_1();
      Picture1->refresh();
    } else {
      EndFastForward();
    }
  }
  MusicLoopCheck();
  AutoReadCheck();
  OverlayCheck();
  if (AuthorMode) WatchScenarioFile();
}

bool Engine::Timer1Quiet() {
  // Each of the tick's looks above, idle: Shift+Esc wants Escape held; the
  // fast-forward and the auto mode step on; a music loop is polled; a notice
  // runs out; the author's scenario file is watched. The overlay the tick
  // brings up to date changes only in handlers, and each handler stirs the
  // tick (dispatch).
  return !pf.keyboard.isDown(vk::Escape) && st.SkipMode != 1 && !autoRead_ && !ctrlSkip_ &&
         !(Midi && Midi->LoopArmed()) && st.LoopEndPos <= 0 && notice_.empty() && !AuthorMode;
}

}  // namespace tova
