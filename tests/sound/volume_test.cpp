// The player's volumes: chosen in the 設定 menu, handed to the music and the
// sounds, kept in the settings file and found there on the next run.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Engine.h"
#include "platform/fake/FakePlatform.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

class Volumes : public ::testing::Test {
 protected:
  // A run of the reader: its settings read from the file, the window started.
  std::unique_ptr<Engine> run(fake::FakePlatform& pf) {
    auto engine = std::make_unique<Engine>(pf.platform);
    engine->settings = Settings(file());
    engine->settings.load();
    engine->Form_Load();
    return engine;
  }
  std::string file() const { return (folder.root() / "config" / "tovalune" / "settings.conf").string(); }
  std::string written() const {
    std::ifstream in(file());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void choose(Engine& engine, const char* item) { engine.menus[item].onClick(); }
  static std::vector<std::string> marked(Engine& engine, const std::string& prefix) {
    std::vector<std::string> on;
    for (const char* level : {"Loud", "Medium", "Soft", "Mute"})
      if (engine.menus[prefix + level].checked()) on.push_back(level);
    return on;
  }

  DataFolder folder;
};

TEST_F(Volumes, FullAndMarkedLoudWithoutASettingsFile) {
  fake::FakePlatform pf;
  auto engine = run(pf);
  EXPECT_EQ(pf.midi.volume, 100);
  EXPECT_EQ(pf.waves.volume, 100);
  EXPECT_EQ(marked(*engine, "Music"), (std::vector<std::string>{"Loud"}));
  EXPECT_EQ(marked(*engine, "Sound"), (std::vector<std::string>{"Loud"}));
}

TEST_F(Volumes, TheMusicTurnedDownIsFoundDownTheNextDay) {
  {
    fake::FakePlatform pf;
    auto engine = run(pf);
    choose(*engine, "MusicSoft");
    EXPECT_EQ(pf.midi.volume, 30);
    EXPECT_EQ(pf.waves.volume, 100);  // the sounds keep theirs
    choose(*engine, "SoundMute");
    EXPECT_EQ(pf.waves.volume, 0);
    EXPECT_EQ(marked(*engine, "Sound"), (std::vector<std::string>{"Loud", "Mute"}));
  }
  EXPECT_NE(written().find("music.volume=30\n"), std::string::npos) << written();
  EXPECT_NE(written().find("sound.mute=1\n"), std::string::npos) << written();
  {
    fake::FakePlatform pf;
    auto engine = run(pf);
    EXPECT_EQ(pf.midi.volume, 30);
    EXPECT_EQ(pf.waves.volume, 0);
    EXPECT_EQ(marked(*engine, "Music"), (std::vector<std::string>{"Soft"}));
    // Unmuted, the sounds come back at the level they had; choosing a level
    // while muted unmutes too.
    choose(*engine, "SoundMute");
    EXPECT_EQ(pf.waves.volume, 100);
    choose(*engine, "MusicMute");
    EXPECT_EQ(pf.midi.volume, 0);
    choose(*engine, "MusicMedium");
    EXPECT_EQ(pf.midi.volume, 60);
    EXPECT_EQ(marked(*engine, "Music"), (std::vector<std::string>{"Medium"}));
  }
}

TEST_F(Volumes, AValueEditedByHandIsHeardAndMarksTheNearestLevel) {
  std::filesystem::create_directories(folder.root() / "config" / "tovalune");
  std::ofstream(file()) << "music.volume=45\nsound.volume=loud\nsound.mute=7\n";
  fake::FakePlatform pf;
  auto engine = run(pf);
  EXPECT_EQ(pf.midi.volume, 45);
  EXPECT_EQ(marked(*engine, "Music"), (std::vector<std::string>{"Medium"}));
  EXPECT_EQ(pf.waves.volume, 100);  // what is not a volume is no volume
}

}  // namespace
}  // namespace tova::test
