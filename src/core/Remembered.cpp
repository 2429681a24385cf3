// The player's choices kept in the settings file between runs: how they are
// written, and how the 設定 menu's marks follow them at the start.
#include <cstdio>

#include "core/Engine.h"

namespace tova {

void Engine::SaveSettings() {
  if (!settings.save()) std::fprintf(stderr, "tovalune: cannot save the settings to %s\n", settings.path().c_str());
}

void Engine::RememberSetting(const char* key, std::string value) {
  settings.set(key, std::move(value));
  SaveSettings();
}

void Engine::ApplyRememberedSettings() {
  ApplyVolumes();
  ApplyRememberedSpeed();
  MarkAutoPause();
  MarkZoom();
  MarkSigns();
  menus["SkipUnread"].setChecked(SkipUnreadWanted());
}

}  // namespace tova
