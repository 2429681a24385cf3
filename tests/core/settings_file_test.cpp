// The player's settings file: what a run killed while saving leaves beside it
// is gone at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/DataFiles.h"
#include "core/Settings.h"
#include "support/Harness.h"

namespace tova {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFile, LoadingRemovesTheTemporaryFileOfAKilledSave) {
  test::DataFolder folder;
  const fs::path dir = folder.root() / "config" / "tovalune";
  fs::create_directories(dir);
  const std::string stale = std::string(kTempPrefix) + "killed42";
  {
    Settings saved((dir / "settings.conf").string());
    saved.setInt("speed", 1);
    ASSERT_TRUE(saved.save());
  }
  std::ofstream(dir / stale) << "speed=";
  Settings s((dir / "settings.conf").string());
  s.load();
  EXPECT_EQ(s.getInt("speed", 0, 0, 1), 1);
  EXPECT_EQ(test::namesIn(dir), (std::set<std::string>{"settings.conf"}));
}

}  // namespace
}  // namespace tova
