// A reader started without a story: the stories opened before, kept in the
// settings, and the player's own copy of the demo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Stories.h"

namespace tova::app {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RecentStories, NewestFirstOnceEachAtMostTenAndKeptInTheSettingsFile) {
  const fs::path file = fs::temp_directory_path() / ("tova-recent-" + std::to_string(::getpid()) + ".conf");
  {
    Settings s(file.string());
    for (int i = 1; i <= 12; ++i) rememberStory(s, "/stories/" + std::to_string(i));
    rememberStory(s, "/stories/5");  // opened again: first, and only once
    ASSERT_TRUE(s.save());
  }
  Settings again(file.string());
  again.load();
  const std::vector<std::string> list = recentStories(again);
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front(), "/stories/5");
  EXPECT_EQ(list[1], "/stories/12");
  EXPECT_EQ(list.back(), "/stories/3");  // 1 and 2 fell off the end
  EXPECT_EQ(std::count(list.begin(), list.end(), "/stories/5"), 1);
  fs::remove(file);
}

class PlayersDemo : public ::testing::Test {
 protected:
  PlayersDemo() {
    root = fs::temp_directory_path() / ("tova-demo-" + std::to_string(::getpid()));
    fs::remove_all(root);
    shipped = root / "shipped";
    fs::create_directories(shipped / "tova_data");
    std::ofstream(shipped / "tova_data" / "tovalune.dat") << "sn\r\n";
    std::ofstream(shipped / "tova_data" / "bg.bmp") << "BM";
    // Files a reader of the shipped folder itself may have written.
    std::ofstream(shipped / "tova_data" / "Rech.dat") << "marks";
    std::ofstream(shipped / "tova_data" / "save1.dat") << "bookmark";
    fs::permissions(shipped / "tova_data" / "bg.bmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const char* old = std::getenv("XDG_DATA_HOME");
    oldDataHome = old ? old : "";
    hadDataHome = old != nullptr;
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  }
  ~PlayersDemo() override {
    if (hadDataHome) ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(root);
  }
  fs::path root, shipped;
  std::string oldDataHome;
  bool hadDataHome = false;
};

TEST_F(PlayersDemo, IsCopiedTheFirstTimeWithoutAnotherReadersFilesAndIsThePlayersFromThenOn) {
  std::string error;
  const auto copy = playersDemo(shipped.string(), error);
  ASSERT_TRUE(copy) << error;
  const fs::path data = fs::path(*copy) / "tova_data";
  EXPECT_EQ(fs::path(*copy), root / "data" / "tovalune" / "demo");
  EXPECT_EQ(readAll(data / "tovalune.dat"), "sn\r\n");
  EXPECT_EQ(readAll(data / "bg.bmp"), "BM");
  EXPECT_FALSE(fs::exists(data / "Rech.dat"));
  EXPECT_FALSE(fs::exists(data / "save1.dat"));
  // The copy can be written by the player although the shipped file was read-only.
  EXPECT_NE(fs::status(data / "bg.bmp").permissions() & fs::perms::owner_write, fs::perms::none);

  // The player reads and saves; the next start reads the same copy, untouched.
  std::ofstream(data / "Rech.dat") << "the player's marks";
  std::ofstream(shipped / "tova_data" / "tovalune.dat") << "a newer scenario\r\n";
  const auto again = playersDemo(shipped.string(), error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(*again, *copy);
  EXPECT_EQ(readAll(data / "Rech.dat"), "the player's marks");
  EXPECT_EQ(readAll(data / "tovalune.dat"), "sn\r\n");
}

TEST_F(PlayersDemo, WithoutAShippedDemoSaysSo) {
  std::string error;
  EXPECT_FALSE(playersDemo((root / "nowhere").string(), error));
  EXPECT_NE(error.find("not installed"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(root / "data" / "tovalune" / "demo" / "tova_data" / "tovalune.dat"));
}

TEST_F(PlayersDemo, AStoryIsAFolderHoldingItsScenarioInAnyCase) {
  fs::create_directories(root / "win" / "TOVA_DATA");
  std::ofstream(root / "win" / "TOVA_DATA" / "TOVALUNE.DAT") << "sn\r\n";
  fs::create_directories(root / "empty" / "tova_data");
  EXPECT_TRUE(holdsStory(shipped.string()));
  EXPECT_TRUE(holdsStory((root / "win").string()));
  EXPECT_FALSE(holdsStory((root / "empty").string()));
  EXPECT_TRUE(holdsDataFolder((root / "empty").string()));
  EXPECT_TRUE(holdsDataFolder((root / "win").string()));
  EXPECT_FALSE(holdsDataFolder(root.string()));
}

}  // namespace
}  // namespace tova::app
