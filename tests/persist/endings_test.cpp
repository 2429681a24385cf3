// The endings record "ch.dat": reading it into Vars(1..19), recording an
// ending through its octal digit, the endings line, and the files that end
// the program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>

#include "persist/BookmarkTestSupport.h"
#include "persist/Endings.h"

namespace tova::test {
namespace {

struct Case {
  const char* name;
  std::optional<std::string> file;  // ch.dat before; none: no file
  std::vector<std::u16string> lines;
  std::map<long, int32> varsBefore;
  std::optional<std::string> fileAfter;  // none: no file afterwards
  std::map<long, int32> vars;
  bool ends = false;
};

class Endings : public ::testing::TestWithParam<Case> {};

TEST_P(Endings, Record) {
  const Case& c = GetParam();
  DataFolder folder;
  folder.writeScenario(scenario({":dn", "本文。", ":e"}));
  if (c.file) folder.writeBytes("ch.dat", *c.file);
  if (std::string(c.name) == "a bookmark page image keeps Vars(19)") folder.writeBytes("save3.bmp", "x");
  Reader r(folder);
  r.start();
  for (const auto& [i, v] : c.varsBefore) r.st().Vars(i) = v;
  for (std::u16string line : c.lines) {
    int16 tuzu = 0, goch = 0;
    r.run([&] { r.engine->WriteMain(line, static_cast<int32>(line.size()), tuzu, 1, goch); });
    if (r.engine->ended()) break;
    EXPECT_EQ(tuzu, 1);
  }
  EXPECT_EQ(r.engine->ended(), c.ends);
  if (c.ends) {
    EXPECT_EQ(r.pf.dialogs.shown.at(0).title, u"エラー発生！");
  }
  const auto path = folder.data() / "ch.dat";
  if (c.fileAfter) EXPECT_EQ(readBytes(path), *c.fileAfter);
  else EXPECT_FALSE(std::filesystem::exists(path));
  for (const auto& [i, v] : c.vars) EXPECT_EQ(r.st().Vars(i), v) << "Vars(" << i << ")";
}

const std::string kAll = "898779,14043,219\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Endings,
    ::testing::Values(
        Case{"first ending", "0,0,0\r\n", {u":dc2,1,1", u":dc1"}, {}, "3,0,0\r\n", {{1, 1}, {18, 1}, {16, 0}, {2, 0}}},
        Case{"the same ending twice", "3,0,0\r\n", {u":dc2,1,1", u":dc2,1,1"}, {}, "3,0,0\r\n", {{1, 0}, {17, 0}}},
        Case{"ending 12 into an empty group", "0,0,0\r\n", {u":dc2,2,5", u":dc1"}, {}, "0,12288,0\r\n",
             {{12, 1}, {8, 0}, {18, 1}}},
        Case{"only the digit 3 counts", "1,0,0\r\n", {u":dc1", u":dc2,1,1"}, {}, "1,0,0\r\n", {{1, 0}, {18, 0}}},
        Case{"all fifteen", kAll, {u":dc1"}, {}, kAll, {{1, 1}, {7, 1}, {12, 1}, {15, 1}, {16, 1}, {18, 15}}},
        Case{"the recording that completes the set", "898779,14043,27\r\n", {u":dc1", u":dc2,3,3"}, {}, kAll,
             {{16, 0}, {17, 1}, {15, 0}, {18, 14}}},
        Case{"recording again once the set is read", kAll, {u":dc1", u":dc2,3,3"}, {}, kAll, {{16, 1}, {17, 0}}},
        Case{"no page image sets Vars(19)", "0,0,0\r\n", {u":dc1"}, {{19, 0}}, "0,0,0\r\n", {{19, 1}}},
        Case{"a bookmark page image keeps Vars(19)", "0,0,0\r\n", {u":dc1"}, {{19, 7}}, "0,0,0\r\n", {{19, 7}}},
        Case{"blanks and no line end", "  3 , 24 ,0", {u":dc1"}, {}, "  3 , 24 ,0", {{1, 1}, {9, 1}, {18, 2}}},
        Case{"a digit beyond the group is written, never counted", "0,0,0\r\n", {u":dc2,3,6", u":dc1"}, {},
             "0,0,98304\r\n", {{18, 0}}},
        Case{"group 0 writes the record unchanged", "24,0,0\r\n", {u":dc2,0,1"}, {}, "24,0,0\r\n", {}},
        Case{"no digit given changes nothing", "24,0,0\r\n", {u":dc2,1", u":dc2,1,", u":dc1"}, {}, "24,0,0\r\n",
             {{1, 0}, {2, 1}, {18, 1}}},
        Case{"digit 0 changes nothing", "24,0,0\r\n", {u":dc2,1,0", u":dc2,2,-3"}, {}, "24,0,0\r\n", {}},
        Case{"a place past the digits changes nothing", "24,0,0\r\n", {u":dc2,1,13", u":dc2,3,200"}, {},
             "24,0,0\r\n", {}},
        Case{"other forms do nothing", "0,0,0\r\n", {u":dc3,1,1", u":dc", u":dq"}, {}, "0,0,0\r\n", {}},
        Case{"no record yet: nothing reached", std::nullopt, {u":dc1"}, {{18, 4}}, std::nullopt,
             {{18, 0}, {16, 0}, {1, 0}}},
        Case{"no record yet: the first recording makes it", std::nullopt, {u":dc2,2,1"}, {}, "0,3,0\r\n", {}},
        Case{"a record of two numbers ends the program", "3,0\r\n", {u":dc1"}, {}, "3,0\r\n", {}, true},
        Case{"a record of letters ends the program untouched", "a,b,c\r\n", {u":dc2,1,1"}, {}, "a,b,c\r\n", {},
             true},
        Case{"group 4 ends the program", "0,0,0\r\n", {u":dc2,4,1"}, {}, "0,0,0\r\n", {}, true}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string n;
      for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST(EndingsLine, PrintForm) {
  EXPECT_EQ(endingsLineText(7), u"たどり着いたエンディング   7 / 15");
  EXPECT_EQ(endingsLineText(15), u"たどり着いたエンディング   15 / 15");
}

TEST(EndingsLine, DrawnOnBothSurfacesAlsoDuringAReplay) {
  DataFolder folder;
  folder.writeBytes("ch.dat", "3,0,0\r\n");
  folder.writeScenario(scenario({":dn", ":dc1", ":dw", "本文。", ":e"}));
  Reader r(folder);
  r.start();
  EXPECT_EQ(r.st().Vars(18), 1);
  // One text line down on both text surfaces.
  EXPECT_DOUBLE_EQ(r.engine->Picture_pool2->currentY(), 8 + 2 * 16 * 0.75);
  r.st().ReplayMode = 1;
  const double y = r.engine->Picture_pool2->currentY();
  std::u16string line = u":dw";
  int16 tuzu = 0, goch = 0;
  r.run([&] { r.engine->WriteMain(line, 3, tuzu, 1, goch); });
  EXPECT_GT(r.engine->Picture_pool2->currentY(), y);
  EXPECT_EQ(tuzu, 1);
}


// A ch.dat the reader can neither read nor replace: the player is told once
// which file and why, the story reads on past every ending, and the thing in
// the record's place is left as it was.
TEST(EndingsRecordUnusable, ToldOnceAndTheStoryReadsOn) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    void (*make)(const fs::path& dataDir);
  } cases[] = {
      {"a link", [](const fs::path& d) {
         std::ofstream(d.parent_path() / "elsewhere.dat") << "3,0,0\r\n";
         fs::create_symlink(d.parent_path() / "elsewhere.dat", d / "ch.dat");
       }},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "ch.dat"); }},
      {"a FIFO", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "ch.dat").c_str(), 0644), 0); }},
      {"a read-only file", [](const fs::path& d) {
         std::ofstream(d / "ch.dat") << "3,0,0\r\n";
         fs::permissions(d / "ch.dat", fs::perms::owner_read | fs::perms::group_read);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder folder;
    folder.writeScenario(scenario({":dn", ":dc1", "一。", ":dc2,1,2", "二。", ":dc2,2,1", ":dc1", "三。", ":e"}));
    c.make(folder.data());
    const auto kind = fs::symlink_status(folder.data() / "ch.dat").type();
    Reader r(folder);
    r.start();
    for (int i = 0; i < 3; ++i) r.click();
    EXPECT_FALSE(r.engine->ended());
    EXPECT_EQ(r.drawn(), u"一。\n二。\n三。\n");
    ASSERT_EQ(r.pf.dialogs.shown.size(), 1u);
    EXPECT_NE(r.pf.dialogs.shown[0].text.find(u"ch.dat"), std::u16string::npos);
    EXPECT_NE(r.pf.dialogs.shown[0].text.find(u"理由"), std::u16string::npos);
    EXPECT_EQ(fs::symlink_status(folder.data() / "ch.dat").type(), kind);
    if (kind == fs::file_type::regular) {
      EXPECT_EQ(readBytes(folder.data() / "ch.dat"), "3,0,0\r\n");
    } else if (kind == fs::file_type::symlink) {
      EXPECT_EQ(readBytes(folder.root() / "elsewhere.dat"), "3,0,0\r\n");
    }
  }
}

}  // namespace
}  // namespace tova::test
