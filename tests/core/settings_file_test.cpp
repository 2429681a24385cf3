// The player's settings file: what a run killed while saving leaves beside it
// is gone at the next start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// Whatever stands where the settings should be, the reader starts with the
// defaults, never follows a link there and never ends; a folder that takes no
// file makes the save answer false (the caller says so) and changes nothing.
TEST(SettingsFile, HostileFilesGiveTheDefaultsAndNothingElse) {
  const struct {
    const char* name;
    void (*make)(const fs::path& file, const fs::path& elsewhere);
  } cases[] = {
      {"garbage", [](const fs::path& f, const fs::path&) {
         std::ofstream(f, std::ios::binary) << std::string("\0\xff=\n=\nspeed\nspeed==9\n\x81", 20);
       }},
      {"huge", [](const fs::path& f, const fs::path&) {
         std::ofstream(f) << "speed=1\n";
         fs::resize_file(f, sizeLimit(FileKind::Record) + 1);
       }},
      {"a link", [](const fs::path& f, const fs::path& e) {
         std::ofstream(e) << "speed=1\n";
         fs::create_symlink(e, f);
       }},
      {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }},
      {"a FIFO", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::DataFolder folder;
    const fs::path dir = folder.root() / "config" / "tovalune";
    fs::create_directories(dir);
    const fs::path file = dir / "settings.conf", elsewhere = folder.root() / "elsewhere.conf";
    c.make(file, elsewhere);
    Settings s(file.string());
    s.load();
    EXPECT_EQ(s.getInt("speed", 0, 0, 1), 0);
    s.setInt("speed", 1);
    const bool saved = s.save();
    if (fs::is_symlink(file)) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(test::readRaw(elsewhere), "speed=1\n") << "never written through";
    }
  }
  // A configuration folder that takes no file.
  test::DataFolder folder;
  const fs::path locked = folder.root() / "config";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  Settings s((locked / "tovalune" / "settings.conf").string());
  s.load();
  s.setInt("speed", 1);
  if (::geteuid() != 0) {
    // Root writes through any permission: there is nothing to refuse then.
    EXPECT_FALSE(s.save());
  }
  fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace tova
