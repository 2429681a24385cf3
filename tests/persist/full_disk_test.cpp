// A full disk under the data folder: a bookmark save and an endings record
// that find no room are told to the player (the file and why), the old files
// stay whole and no temporary file is left. The data folder is put on a small
// tmpfs of its own, which needs root; without it the tests say so and skip.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/DataFiles.h"
#include "persist/BookmarkTestSupport.h"

namespace tova::test {
namespace {

namespace fs = std::filesystem;

// A small tmpfs mounted over `dir`, holding what `dir` held; unmounted at the end.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& dir) : dir_(dir) {
    if (::geteuid() != 0) {
      why_ = "mounting a small tmpfs for a full disk needs root";
      return;
    }
    const fs::path aside = dir.string() + ".aside";
    fs::copy(dir, aside, fs::copy_options::recursive);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") != 0) {
      why_ = std::string("cannot mount a tmpfs for a full disk: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    fs::copy(aside, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(aside);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  const std::string& why() const { return why_; }  // empty when mounted

  // Writes a filler file until the disk takes no more.
  void fill() {
    std::ofstream out(dir_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
    ASSERT_EQ(fs::space(dir_).available, 0u);
  }

  // The reader's temporary files left in the folder.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(kTempPrefix, 0) == 0) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string why_;
};

bool saysDiskFull(const std::u16string& text, const std::u16string& file) {
  return text.find(file) != std::u16string::npos && text.find(u"理由") != std::u16string::npos &&
         text.find(u"ディスクの空き容量が不足しています") != std::u16string::npos;
}

TEST(FullDisk, ABookmarkSaveIsToldAndTheSlotKeepsItsOldPair) {
  BookmarkFixture f;
  f.readToPage(2);
  f.saveTo(2);
  ASSERT_TRUE(fs::exists(f.slot(2, ".dat")));
  SmallDisk disk(f.folder.data());
  if (!disk.why().empty()) GTEST_SKIP() << disk.why();
  const std::string oldDat = readBytes(f.slot(2, ".dat")), oldBmp = readBytes(f.slot(2, ".bmp"));
  disk.fill();
  f.readToPage(3);
  auto& boxes = f.reader->pf.dialogs.shown;
  boxes.clear();
  f.saveTo(2);
  f.saveTo(4);  // a new slot: nothing of it is left
  int told = 0;
  for (const auto& b : boxes)
    if (b.text.find(u"をはさめませんでした") != std::u16string::npos) {
      ++told;
      EXPECT_TRUE(saysDiskFull(b.text, u"save")) << toUtf8(b.text);
    }
  EXPECT_EQ(told, 2);
  EXPECT_EQ(readBytes(f.slot(2, ".dat")), oldDat);
  EXPECT_EQ(readBytes(f.slot(2, ".bmp")), oldBmp);
  EXPECT_FALSE(fs::exists(f.slot(4, ".dat")));
  EXPECT_FALSE(fs::exists(f.slot(4, ".bmp")));
  EXPECT_TRUE(disk.leftovers().empty());
  EXPECT_FALSE(f.eng().ended());
  // With room again the same save goes through.
  fs::remove(f.folder.data() / "filler");
  boxes.clear();
  f.saveTo(2);
  EXPECT_NE(readBytes(f.slot(2, ".dat")), oldDat);
}

TEST(FullDisk, AnEndingsRecordIsToldOnceAndTheStoryReadsOn) {
  DataFolder folder;
  folder.writeScenario(scenario({":dn", ":dc1", "一。", ":dc2,1,2", "二。", ":dc2,2,1", ":dc1", "三。", ":e"}));
  folder.writeBytes("ch.dat", "3,0,0\r\n");
  SmallDisk disk(folder.data());
  if (!disk.why().empty()) GTEST_SKIP() << disk.why();
  disk.fill();
  Reader r(folder);
  r.start();
  for (int i = 0; i < 3; ++i) r.click();
  EXPECT_FALSE(r.engine->ended());
  EXPECT_EQ(r.drawn(), u"一。\n二。\n三。\n");
  int told = 0;
  for (const auto& b : r.pf.dialogs.shown)
    if (b.text.find(u"ch.dat") != std::u16string::npos) {
      ++told;
      EXPECT_TRUE(saysDiskFull(b.text, u"ch.dat")) << toUtf8(b.text);
    }
  EXPECT_EQ(told, 1);
  EXPECT_EQ(readBytes(folder.data() / "ch.dat"), "3,0,0\r\n");
  EXPECT_TRUE(disk.leftovers().empty());
}

}  // namespace
}  // namespace tova::test
