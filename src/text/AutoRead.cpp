// The auto mode: the reader reads on by itself after each stop, after a pause
// that grows with the letters the step just showed, never past a choice. Any
// click, key or menu choice ends it; a menu, a box, read-back or the bookmark
// screen holds it (the step never runs under them). The pause is a setting
// kept between runs.
#include <cstdlib>
#include <string_view>

#include "core/Engine.h"

namespace tova {

namespace {
constexpr const char* kBaseKey = "auto_read_base_ms";
constexpr const char* kLetterKey = "auto_read_letter_ms";
constexpr int kBaseMs = 1000;
constexpr int kLetterMs = 50;
// The pauses of the menu 自動で読む間: its items, the base and the time per letter.
struct AutoPause {
  const char* item;
  int baseMs, letterMs;
};
constexpr AutoPause kAutoPauses[] = {
    {"AutoPauseShort", 500, 25}, {"AutoPauseNormal", kBaseMs, kLetterMs}, {"AutoPauseLong", 2000, 100}};
}  // namespace

void Engine::MarkAutoPause() {
  // A pause written into the file by hand marks the nearest item.
  const int base = settings.getInt(kBaseKey, kBaseMs, 0, 60000);
  const AutoPause* nearest = &kAutoPauses[0];
  for (const AutoPause& p : kAutoPauses)
    if (std::abs(p.baseMs - base) < std::abs(nearest->baseMs - base)) nearest = &p;
  for (const AutoPause& p : kAutoPauses) menus[p.item].setChecked(&p == nearest);
}

void Engine::AutoPause_Click(const char* item) {
  for (const AutoPause& p : kAutoPauses) {
    if (std::string_view(p.item) != item) continue;
    settings.setInt(kBaseKey, p.baseMs);
    settings.setInt(kLetterKey, p.letterMs);
    SaveSettings();
  }
  MarkAutoPause();
}

std::uint32_t Engine::AutoReadPause() const {
  const int base = settings.getInt(kBaseKey, kBaseMs, 0, 60000);
  const int perLetter = settings.getInt(kLetterKey, kLetterMs, 0, 1000);
  return static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(perLetter) * lettersShown_;
}

void Engine::SetAutoRead(bool on) {
  if (autoRead_ == on) return;
  autoRead_ = on;
  autoHeldAt_ = pf.clock.tick();
  menus["AutoRead"].setChecked(on);
  UpdateOverlay();
  if (on && !settings.get(kLetterKey)) {
    // The player finds the pause in the settings file from the first use on.
    settings.setInt(kBaseKey, kBaseMs);
    settings.setInt(kLetterKey, kLetterMs);
    SaveSettings();
  }
}

void Engine::AutoRead_Click() { SetAutoRead(!autoRead_); }

void Engine::AutoReadCheck() {
  if (!autoRead_) return;
  const std::uint32_t now = pf.clock.tick();
  const bool held = pf.window.menuOpen() || Picture5->visible() || st.ReplayMode == 1 || st.TextHidden == 1 ||
                    st.SkipMode == 1;
  if (held) {
    // The pause starts again once the menu or the screen is gone.
    autoHeldAt_ = now;
    return;
  }
  if (st.ScenarioLoaded == 0 || st.Running == 0 || st.ChoiceCount > 0) return;
  const std::uint32_t since = std::min(now - static_cast<std::uint32_t>(st.LastTick), now - autoHeldAt_);
  if (since < AutoReadPause()) return;
  Main_1();
}

}  // namespace tova
