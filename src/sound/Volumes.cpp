// The player's music and sound volumes: a level and a mute each, chosen in
// the 設定 menu, kept in the settings file between runs and handed to the
// devices. The scenario's own music and sound commands know nothing of them.
#include "sound/Volumes.h"

#include <cstdlib>
#include <string>

#include "core/Engine.h"

namespace tova {

namespace {
const char* prefix(bool music) { return music ? "Music" : "Sound"; }
std::string key(bool music, const char* what) { return std::string(music ? "music." : "sound.") + what; }
}  // namespace

void Engine::ApplyVolumes() {
  for (bool music : {true, false}) {
    const int percent = settings.getInt(key(music, "volume"), 100, 0, 100);
    const bool muted = settings.getBool(key(music, "mute"), false);
    // A level written into the file by hand marks the nearest item.
    const VolumeLevel* nearest = &kVolumeLevels[0];
    for (const VolumeLevel& level : kVolumeLevels)
      if (std::abs(level.percent - percent) < std::abs(nearest->percent - percent)) nearest = &level;
    for (const VolumeLevel& level : kVolumeLevels)
      menus[std::string(prefix(music)) + level.item].setChecked(&level == nearest);
    menus[std::string(prefix(music)) + "Mute"].setChecked(muted);
    const int heard = muted ? 0 : percent;
    if (music)
      pf.midi.setVolume(heard);
    else
      pf.waves.setVolume(heard);
  }
}

void Engine::Volume_Click(bool music, int percent) {
  settings.setInt(key(music, "volume"), percent);
  // Choosing a level is choosing to hear it.
  settings.setBool(key(music, "mute"), false);
  ApplyVolumes();
  SaveSettings();
}

void Engine::Mute_Click(bool music) {
  settings.setBool(key(music, "mute"), !settings.getBool(key(music, "mute"), false));
  ApplyVolumes();
  SaveSettings();
}

}  // namespace tova
