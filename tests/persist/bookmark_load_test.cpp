// Saving and loading bookmarks in the running reader: every field comes
// back, a bookmark made on Windows loads, and a damaged slot is refused with
// the engine untouched.
#include <gtest/gtest.h>

#include "core/DataFiles.h"
#include "persist/BookmarkFile.h"
#include "persist/BookmarkTestSupport.h"

namespace tova::test {
namespace {

// Music looping from 1.0 s, a looping wave, two flags (one past 500), a
// branch taken on a flag, a text colour, a bold face and a shadow, all before
// page 1's text; the bookmark is taken on page 3.
std::vector<std::string> richStory() {
  return pagedStory({":mr1,10,999", ":vr1", ":an25", ":an600", ":ag25,2", "飛ばされる行。", ":c255", ":so3",
                     ":sk2", ":sc65280", ":t40"});
}

class BookmarkLoad : public ::testing::Test {
 protected:
  BookmarkLoad() : f(richStory()) {
    f.reader->pf.midi.replies["status midifile mode"] = "playing";
    f.reader->pf.midi.replies["status midifile position"] = "4321";
  }
  BookmarkFixture f;
};

TEST_F(BookmarkLoad, SaveThenLoadRestoresThePageStart) {
  f.readToPage(3);
  const int32 startLine = f.st().Pages(3).startLine;
  const Text branchLine = f.st().ScriptLines(f.st().BranchLogLine(1));
  ASSERT_EQ(branchLine, u":g2");
  f.saveTo(2);
  ASSERT_TRUE(std::filesystem::exists(f.slot(2, ".dat")));

  // A new run of the program: the branch line reads as written again.
  f.startReader();
  f.reader->pf.clock.now += 1000;
  f.st().Vars(600) = 77;  // beyond 500: not the bookmark's
  f.st().Vars(3) = 9;     // within: comes from the bookmark
  f.folder.writeBytes("ch.dat", "3,0,0\r\n");  // the endings come from their record
  f.reader->pf.midi.sent.clear();
  f.reader->pf.waves.calls.clear();
  f.reader->drawn();
  f.reader->run([&] { f.eng().Load_data(fromUtf8(f.slot(2, ".dat").string())); });

  EngineState& st = f.st();
  const struct {
    const char* field;
    long got, want;
  } fields[] = {
      {"PageNo", st.PageNo, 3},
      {"Pages(3).startLine", st.Pages(3).startLine, startLine},
      {"Vars(25)", st.Vars(25), 1},
      {"Vars(3)", st.Vars(3), 0},
      {"Vars(1) from ch.dat", st.Vars(1), 1},
      {"Vars(18) from ch.dat", st.Vars(18), 1},
      {"Vars(600)", st.Vars(600), 77},
      {"PageVars(25)", st.PageVars(25), 1},
      {"SingleMidiNo/LoopMidiNo", st.LoopMidiNo, 1},
      {"LoopStartPos", st.LoopStartPos, 1000},
      {"LoopEndPos", st.LoopEndPos, 99900},
      {"PageLoopEndPos", st.PageLoopEndPos, 99900},
      {"PageMidiPos", st.PageMidiPos, 4321},
      {"WaveNo", st.WaveNo, 1},
      {"LetterDelay", st.LetterDelay, 40},
      {"TextEffect", st.TextEffect, 2},
      {"ShadowColor", st.ShadowColor, 65280},
      {"ForeColor", f.eng().Picture1->foreColor(), 255},
      {"Bold", f.eng().Picture1->fontStyle().bold, 1},
      {"BranchLogCount", st.BranchLogCount, 1},
      {"RestrictedMode", st.RestrictedMode, 0},
      {"ResumeColumn", st.ResumeColumn, 0},
      {"Running", st.Running, 1},
      {"save enabled", f.eng().menus["save"].enabled(), 1},
  };
  for (const auto& c : fields) EXPECT_EQ(c.got, c.want) << c.field;
  EXPECT_EQ(st.BranchLogLine(1), 7);
  EXPECT_EQ(st.ScriptLines(7), u":g2");
  EXPECT_EQ(st.PictureNames(1), u"bg.bmp");
  // The looping piece resumes at the page-start position; the wave loops.
  const auto& sent = f.reader->pf.midi.sent;
  EXPECT_NE(std::find(sent.begin(), sent.end(), "seek midifile to 4321"), sent.end());
  EXPECT_EQ(sent.back(), "play midifile");
  ASSERT_FALSE(f.reader->pf.waves.calls.empty());
  EXPECT_NE(f.reader->pf.waves.calls.back().path.find("wave.wav"), std::string::npos);
  EXPECT_EQ(f.reader->pf.waves.calls.back().flags, snd::Async | snd::Loop | snd::NoStop);
  // The page is read again from its first line, over the page image.
  EXPECT_EQ(f.reader->drawn(), u"第３頁の始まりの文。\n");
  EXPECT_EQ(f.eng().Picture_pool->pixel(10, 10), 0xC83C1E);
}

TEST_F(BookmarkLoad, NoMusicWhenNoneWasPlaying) {
  f.reader->pf.midi.replies.clear();
  f.readToPage(2);
  f.saveTo(1);
  f.reader->pf.midi.sent.clear();
  f.reader->run([&] { f.eng().Load_data(fromUtf8(f.slot(1, ".dat").string())); });
  for (const auto& c : f.reader->pf.midi.sent) EXPECT_NE(c, "play midifile");
  EXPECT_EQ(f.st().PageMidiPos, -1);
}

TEST(BookmarkWindows, AFolderCopiedFromWindowsLoads) {
  BookmarkFixture f;
  // Made by hand as the Windows reader wrote it: its own paths, CR LF, code
  // page 932, a font size as an integer, unset values as nothing.
  std::string text =
      "#2003-01-02#,#03:04:05#\r\n\"第２頁の始まりの文。\"\r\n\"C:\\Program Files\\tova\\tova_data\\tovalune.dat\"\r\n"
      "\"C:\\Program Files\\tova\\tova_data\\\"\r\n0,25,1,2\r\n"
      "1,12,16777215,#FALSE#,#FALSE#,#FALSE#,#FALSE#,\"\",\"ＭＳ 明朝\",0,0\r\n"
      "4,12,16777215,#FALSE#,#FALSE#,#FALSE#,#FALSE#,,\"ＭＳ 明朝\",0,0\r\n"
      "\"BG.BMP\"\r\n";
  for (int i = 0; i < 9; ++i) text += "\"0\"\r\n";
  text += "0,0,-1,25,0,0,0,0,0\r\n0\r\n";
  for (int i = 1; i <= 500; ++i) text += i == 30 ? "1\r\n" : "0\r\n";
  f.folder.writeBytes("SAVE1.DAT", encodeCp932(fromUtf8(text)));
  std::filesystem::copy_file(f.folder.data() / "bg.bmp", f.folder.data() / "Save1.Bmp");

  const Text dirBefore = f.st().ScenarioDir;
  f.st().RestrictedMode = 1;  // as at the title
  f.reader->drawn();
  f.reader->pf.clock.now += 1000;
  f.reader->run([&] { f.eng().Savefile_open(); });
  EXPECT_EQ(f.st().SlotPageText(1), u"　　　［ページ数］　2");
  EXPECT_EQ(f.st().SlotDateText(1), u"　　　［日付］　03/01/02　　03:04:05");
  f.st().BookmarkScreenMode = 2;
  f.clickRow(1);  // restricted (the start): no question
  for (const auto& box : f.reader->pf.dialogs.shown) ADD_FAILURE() << toUtf8(box.text);
  EXPECT_EQ(f.st().PageNo, 2);
  EXPECT_EQ(f.st().Vars(30), 1);
  EXPECT_EQ(f.st().ScenarioDir, dirBefore);
  EXPECT_EQ(f.reader->drawn(), u"第２頁の始まりの文。\n");
  EXPECT_FALSE(f.eng().Picture5->visible());
}

// A slot that cannot be loaded: the message names it, the screen stays open,
// and nothing of the reader changed.
TEST(BookmarkDamaged, RefusedWithTheEngineUntouched) {
  BookmarkFixture f;
  f.readToPage(3);
  f.saveTo(1);
  const std::string good = readBytes(f.slot(1, ".dat"));
  std::vector<std::pair<std::string, std::string>> cases;
  cases.push_back({"missing", ""});
  for (const char* cut : {"\r\n", "#FALSE#,", "\"0\"\r\n"}) {
    const std::size_t at = good.find(cut);
    cases.push_back({std::string("cut after ") + cut, good.substr(0, at + std::strlen(cut))});
  }
  cases.push_back({"cut before the last variable", good.substr(0, good.size() - 3)});
  std::string letter = good;
  letter.replace(letter.find(",25,"), 4, ",2x,");
  cases.push_back({"a letter in a number", letter});
  std::string date = good;
  date[5] = '/';
  cases.push_back({"a wrong date form", date});
  std::string negative = good;
  negative.replace(negative.find("\r\n0\r\n", negative.find("\"0\"\r\n")) + 2, 1, "-1");
  cases.push_back({"a negative branch count", negative});
  // Whole records the reader could not go on with at some later page: the
  // record is changed and written as the reader writes one.
  const Bookmark record = parseBookmark(good);
  auto changed = [&](const char* name, auto change) {
    Bookmark b = record;
    change(b);
    cases.push_back({name, formatBookmark(b)});
  };
  changed("face: page 2 in a face with no stand-in", [](Bookmark& b) { b.pages[1].fontName = u"ＤＦ平成明朝体W3"; });
  changed("face: the last page in a face with no stand-in", [](Bookmark& b) { b.pages.back().fontName = u"Wingdings"; });
  changed("the last page at size 0", [](Bookmark& b) { b.pages.back().fontSize = 0.0f; });
  changed("page 1 without a size", [](Bookmark& b) { b.pages[0].fontSize.reset(); });
  changed("page 2 at a size beyond the screen's", [](Bookmark& b) { b.pages[1].fontSize = 3000.0f; });
  changed("a negative size", [](Bookmark& b) { b.pages[1].fontSize = -12.0f; });
  changed("a page start near the last line", [](Bookmark& b) { b.pages[1].startLine = 24999; });
  changed("a page start past the scenario", [](Bookmark& b) { b.pages.back().startLine = 200; });
  changed("a branch past the scenario", [](Bookmark& b) { b.branchLog.push_back({u"x", 24999}); });
  changed("an excerpt longer than the reader writes", [](Bookmark& b) { b.excerpt = Text(1 << 20, u'あ'); });
  changed("a picture name above the data folder", [](Bookmark& b) { b.pictureNames[1] = u"..\\outside.bmp"; });
  changed("a picture name two folders up", [](Bookmark& b) { b.pictureNames[2] = u"../../outside.bmp"; });
  changed("an absolute picture name", [](Bookmark& b) { b.pictureNames[3] = u"/tmp/outside.bmp"; });
  changed("a picture name with a drive", [](Bookmark& b) { b.pictureNames[3] = u"C:\\outside.bmp"; });
  changed("a picture name of ten megabytes of folders", [](Bookmark& b) {
    Text name;
    while (name.size() < (10u << 20)) name += u"a\\";
    b.pictureNames[4] = name + u"bg.bmp";
  });
  // A real picture above the data folder: only the confinement refuses it.
  QImage outside(40, 40, QImage::Format_RGB32);
  outside.fill(Qt::red);
  ASSERT_TRUE(outside.save(QString::fromStdString((f.folder.root() / "outside.bmp").string()), "BMP"));

  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    if (name == "missing") std::filesystem::remove(f.slot(1, ".dat"));
    else f.folder.writeBytes("save1.dat", bytes);
    f.readToPage(4);
    const int32 page = f.st().PageNo, line = f.st().LineNo;
    const auto picture = f.eng().Picture_pool->picture();
    f.reader->pf.dialogs.shown.clear();
    f.menu("load");
    f.clickRow(1);
    ASSERT_FALSE(f.eng().ended());
    ASSERT_EQ(f.reader->pf.dialogs.shown.size(), 1u);
    EXPECT_NE(f.reader->pf.dialogs.shown[0].text.find(u"しおり1"), std::u16string::npos);
    // A face with no stand-in is no damaged file: the box names the face.
    if (name.rfind("face:", 0) == 0) {
      EXPECT_NE(f.reader->pf.dialogs.shown[0].text.find(u"書体「"), std::u16string::npos);
      EXPECT_EQ(f.reader->pf.dialogs.shown[0].text.find(u"壊れています"), std::u16string::npos);
    }
    EXPECT_TRUE(f.eng().Picture5->visible());
    EXPECT_EQ(f.st().PageNo, page);
    EXPECT_EQ(f.st().ScriptLines(1), u":dn");
    EXPECT_EQ(f.eng().Picture_pool->picture(), picture);
    // Closing the screen goes back to the page as it was.
    f.clickRow(1, 2);
    EXPECT_FALSE(f.eng().Picture5->visible());
    EXPECT_EQ(f.st().LineNo, line);
    EXPECT_EQ(f.st().RestrictedMode, 0);
  }
}

}  // namespace
}  // namespace tova::test
