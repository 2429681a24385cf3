// The bookmark screen: when the menu items open it, what it lists, the
// questions, the page switch, the digit keys, the right button, and the
// load screen of ":dl" at the title.
#include <gtest/gtest.h>

#include "core/DataFiles.h"
#include "persist/BookmarkTestSupport.h"

namespace tova::test {
namespace {

class BookmarkScreen : public ::testing::Test {
 protected:
  BookmarkFixture f;
  Surface& screen() { return *f.eng().Picture5; }
  std::vector<fake::ShownBox>& boxes() { return f.reader->pf.dialogs.shown; }
  // White pixels in a slot row's band (points to pixels: 4/3).
  int whiteIn(int row) {
    int n = 0;
    for (int y = static_cast<int>(69 * (row - 1) * 4 / 3) + 4; y < 69 * row * 4 / 3 - 4; ++y)
      for (int x = 0; x < 400; x += 2)
        if (screen().pixel(x, y) == kWhite) ++n;
    return n;
  }
};

TEST_F(BookmarkScreen, MenuItemsOpenItOnlyWhereAllowed) {
  // Page 1, restricted mode, a replay: the four items do nothing.
  for (const char* item : {"save", "load", "save_r", "load_r"}) {
    f.menu(item);
    EXPECT_FALSE(screen().visible()) << item << " on page 1";
  }
  f.readToPage(2);
  f.st().RestrictedMode = 1;
  f.menu("save");
  EXPECT_FALSE(screen().visible());
  f.st().RestrictedMode = 0;
  f.st().ReplayMode = 1;
  f.menu("load_r");
  EXPECT_FALSE(screen().visible());
  f.st().ReplayMode = 0;
  for (const char* item : {"save", "load", "save_r", "load_r"}) {
    f.menu(item);
    EXPECT_TRUE(screen().visible()) << item;
    EXPECT_EQ(f.st().BookmarkScreenMode, item[0] == 's' ? 1 : 2);
    f.clickRow(1, 2);  // the right button closes both screens out of restricted mode
    EXPECT_FALSE(screen().visible());
  }
}

// Both pages of rows serve both ways, so the window's title says which way
// the screen is open, and gives the plain name back however it closes.
TEST_F(BookmarkScreen, TheWindowTitleSaysWhichWayTheScreenIsOpen) {
  const std::u16string& caption = f.reader->pf.window.caption;
  f.readToPage(3);
  f.menu("save");
  EXPECT_EQ(caption, u"トヴァルネ — しおりをはさむ");
  f.reader->run([&] { f.eng().Picture5_MouseDown(1, 0, 500, 150); });  // rows 6 to 10
  EXPECT_EQ(caption, u"トヴァルネ — しおりをはさむ");
  f.clickRow(1, 2);
  EXPECT_EQ(caption, u"トヴァルネ");
  f.menu("load_r");
  EXPECT_EQ(caption, u"トヴァルネ — しおりから読む");
  f.reader->run([&] { f.eng().Picture5_KeyDown(vk::Escape, 0); });
  EXPECT_EQ(caption, u"トヴァルネ");
  f.saveTo(2);
  EXPECT_EQ(caption, u"トヴァルネ");
  f.menu("load");
  f.reader->pf.dialogs.answers.push_back(MsgResult::Yes);
  f.clickRow(2);
  EXPECT_EQ(f.st().PageNo, 3);
  EXPECT_EQ(caption, u"トヴァルネ");
}

TEST_F(BookmarkScreen, ListsEmptyAndFilledSlots) {
  f.readToPage(4);
  f.reader->pf.clock.date = std::tm{};
  f.reader->pf.clock.date->tm_year = 126;
  f.reader->pf.clock.date->tm_mon = 11;
  f.reader->pf.clock.date->tm_mday = 13;
  f.reader->pf.clock.date->tm_hour = 9;
  f.saveTo(3);
  f.menu("load");
  EXPECT_EQ(f.st().SlotDateText(3), u"　　　［日付］　26/12/13　　09:00:00");
  EXPECT_EQ(f.st().SlotPageText(3), u"　　　［ページ数］　4");
  EXPECT_EQ(f.st().SlotNameText(3), u"　　　第４頁の始まりの文。");
  EXPECT_EQ(f.st().SlotDateText(1), u"　　　［日付］　--/--/--　　--:--:--");
  EXPECT_EQ(f.st().SlotPageText(1), u"　　　［ページ数］　---");
  EXPECT_EQ(f.st().SlotNameText(1), u"");
  // The switch region shows slots 6 to 10 over the second background.
  f.reader->run([&] { f.eng().Picture5_MouseDown(1, 0, 436, 200); });
  EXPECT_EQ(f.st().SlotBase, 5);
  EXPECT_EQ(f.st().SlotPageText(3), u"　　　［ページ数］　---");
  f.reader->run([&] { f.eng().Picture5_MouseDown(1, 0, 436, 100); });  // outside the region
  EXPECT_EQ(f.st().SlotBase, 5);
  f.reader->run([&] { f.eng().Picture5_MouseDown(1, 0, 436, 244); });
  EXPECT_EQ(f.st().SlotBase, 0);
}

TEST_F(BookmarkScreen, TheRowUnderTheMouseIsWhite) {
  f.readToPage(2);
  f.menu("save");
  EXPECT_EQ(whiteIn(2), 0);
  f.reader->run([&] { f.eng().Picture5_MouseMove(0, 0, 100, 100); });
  EXPECT_GT(whiteIn(2), 20);
  EXPECT_EQ(whiteIn(1), 0);
  f.reader->run([&] { f.eng().Picture5_MouseMove(0, 0, 440, 100); });  // right of the slots
  EXPECT_EQ(whiteIn(2), 0);
}

TEST_F(BookmarkScreen, SaveAsksOnceAndWritesBothFiles) {
  f.readToPage(3);
  f.menu("save");
  f.reader->pf.dialogs.answers.push_back(MsgResult::No);
  f.clickRow(2);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, u"しおりをはさんでもよろしいですか？");
  EXPECT_EQ(boxes()[0].title, u"しおりをはさむ");
  EXPECT_EQ(boxes()[0].icon, MsgIcon::Warning);
  EXPECT_EQ(boxes()[0].buttons, MsgButtons::YesNo);
  EXPECT_FALSE(screen().visible());
  EXPECT_FALSE(std::filesystem::exists(f.slot(2, ".dat")));
  // The page under the screen is drawn again.
  EXPECT_EQ(f.st().ReplayMode, 0);

  f.saveTo(2);
  EXPECT_TRUE(std::filesystem::exists(f.slot(2, ".dat")));
  EXPECT_TRUE(std::filesystem::exists(f.slot(2, ".bmp")));
  EXPECT_EQ(f.eng().Picture5->picture(), nullptr);
  // Slots 6 to 10 through the switch.
  f.saveTo(7);
  EXPECT_TRUE(std::filesystem::exists(f.slot(7, ".dat")));
  // No file is left over beside them.
  for (const auto& e : std::filesystem::directory_iterator(f.folder.data()))
    EXPECT_NE(e.path().filename().string().rfind(kTempPrefix, 0), 0u) << e.path();
}

// A save that cannot be made leaves the slot exactly as it was, both files;
// the player is told.
TEST_F(BookmarkScreen, AFailedSaveLeavesTheOldPair) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    const char* file;
    void (*spoil)(const fs::path& p);
    void (*mend)(const fs::path& p);
  } cases[] = {
      {"a read-only state file", ".dat", [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read); },
       [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write); }},
      {"a read-only page image", ".bmp", [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read); },
       [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write); }},
      {"a state file that is a link", ".dat",
       [](const fs::path& p) {
         fs::rename(p, p.string() + ".kept");
         fs::create_symlink(p.string() + ".kept", p);
       },
       [](const fs::path& p) {
         fs::remove(p);
         fs::rename(p.string() + ".kept", p);
       }},
  };
  f.readToPage(2);
  f.saveTo(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string oldDat = readBytes(f.slot(2, ".dat")), oldBmp = readBytes(f.slot(2, ".bmp"));
    c.spoil(f.slot(2, c.file));
    f.readToPage(f.st().PageNo + 1);
    boxes().clear();
    f.saveTo(2);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_NE(boxes()[1].text.find(u"しおり2 をはさめませんでした"), std::u16string::npos);
    // The box names the file and says why, in Japanese only.
    const std::string box = toUtf8(boxes()[1].text);
    EXPECT_NE(box.find("ファイル: " + f.slot(2, c.file).string() + "\r\n理由: "), std::string::npos) << box;
    EXPECT_EQ(box.find(" ("), std::string::npos) << box;
    EXPECT_EQ(readBytes(f.slot(2, ".dat")), oldDat);
    EXPECT_EQ(readBytes(f.slot(2, ".bmp")), oldBmp);
    c.mend(f.slot(2, c.file));
    EXPECT_FALSE(f.eng().ended());
  }
}

TEST_F(BookmarkScreen, DigitKeysPickByHeldState) {
  f.readToPage(3);
  f.menu("save");
  f.reader->run([&] { f.eng().Picture5_KeyDown(vk::Return, 0); });  // not a digit: ignored
  EXPECT_TRUE(screen().visible());
  f.pressDigit(4, true);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, u"しおり");
  EXPECT_EQ(boxes()[0].icon, MsgIcon::None);
  EXPECT_TRUE(std::filesystem::exists(f.slot(4, ".dat")));
  EXPECT_FALSE(screen().visible());

  // The load screen by key: no question, no reset.
  f.readToPage(6);
  f.menu("load");
  f.st().Vars(700) = 5;
  f.pressDigit(4);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_FALSE(screen().visible());
  EXPECT_EQ(f.st().PageNo, 3);
  EXPECT_EQ(f.st().Vars(700), 5);
  // A slot without its page image: the key does nothing.
  f.menu("load");
  f.pressDigit(5);
  EXPECT_TRUE(screen().visible());
}

TEST_F(BookmarkScreen, ADigitKeyMarksItsRowAndTheAnswerDoesNotReadOn) {
  // Whatever the answer to the save question, the reader stands where it
  // stood when the screen opened; the row asked about is the white one.
  f.readToPage(3);  // after the page's first sentence, before its second line
  const int32 line = f.st().LineNo;
  const int32 page = f.st().PageNo;
  int whiteAsked = 0, whiteOther = 0;
  f.reader->pf.dialogs.onShow = [&](const fake::ShownBox&) {
    whiteAsked = whiteIn(2);
    whiteOther = whiteIn(1) + whiteIn(3);
  };
  for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
    f.menu("save");
    f.reader->drawn();
    f.reader->pf.dialogs.answers.push_back(answer);
    f.pressDigit(2);
    EXPECT_FALSE(screen().visible());
    EXPECT_GT(whiteAsked, 20);
    EXPECT_EQ(whiteOther, 0);
    EXPECT_EQ(f.st().LineNo, line);
    EXPECT_EQ(f.st().PageNo, page);
    EXPECT_EQ(f.st().ReplayMode, 0);
    // Only the page as it stood is drawn again: nothing new.
    const std::u16string again = f.reader->drawn();
    EXPECT_EQ(again.find(u"続きの行"), std::u16string::npos) << toUtf8(again);
  }
  EXPECT_TRUE(std::filesystem::exists(f.slot(2, ".dat")));
}

TEST_F(BookmarkScreen, EscClosesBothScreensWhileReading) {
  f.readToPage(3);
  const int32 line = f.st().LineNo;
  for (const char* item : {"save", "load_r"}) {
    f.menu(item);
    ASSERT_TRUE(screen().visible());
    f.reader->run([&] { f.eng().Picture5_KeyDown(vk::Escape, 1); });  // Shift+Esc is the quit's, not the screen's
    EXPECT_TRUE(screen().visible()) << item;
    f.reader->run([&] { f.eng().Picture5_KeyDown(vk::Escape, 0); });
    EXPECT_FALSE(screen().visible()) << item;
    EXPECT_EQ(f.st().LineNo, line);
    EXPECT_EQ(f.st().ReplayMode, 0);
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(BookmarkScreen, TheTitleItemOnTheScreenAsksAndANoReadsOnWhereTheReaderStood) {
  f.readToPage(3);
  const int32 line = f.st().LineNo;
  f.menu("save");
  f.reader->pf.dialogs.answers.push_back(MsgResult::No);
  f.menu("BackTitle");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, u"タイトルに戻る");
  EXPECT_FALSE(screen().visible());
  EXPECT_EQ(f.st().LineNo, line);
  EXPECT_EQ(f.st().ReplayMode, 0);
  EXPECT_FALSE(f.eng().Timer2.enabled());
  f.menu("load");
  f.menu("BackTitle");  // Yes
  EXPECT_FALSE(screen().visible());
  EXPECT_TRUE(f.eng().Timer2.enabled());
  EXPECT_EQ(f.st().Vars(492), 1);
}

TEST_F(BookmarkScreen, RefusedItemsSayWhyInTheStatusLine) {
  auto& said = f.reader->pf.window.statuses;
  f.menu("save");  // page 1
  ASSERT_EQ(said.size(), 1u);
  f.readToPage(3);
  f.reader->key(vk::Subtract);  // read-back
  ASSERT_EQ(f.st().ReplayMode, 1);
  for (const char* item : {"save", "load", "save_r", "load_r", "SkipRead", "Zengamen800600"}) {
    said.clear();
    f.menu(item);
    EXPECT_FALSE(screen().visible()) << item;
    ASSERT_EQ(said.size(), 1u) << item;
    EXPECT_NE(said[0].find(u"読み返しの間は"), std::u16string::npos) << item;
  }
  // On the bookmark screen, hiding the text is refused with a word too.
  f.reader->key(vk::Return);
  f.readToPage(4);
  f.menu("save");
  said.clear();
  f.menu("DeleteFont");
  EXPECT_EQ(said.size(), 1u);
}

TEST_F(BookmarkScreen, ConfirmedLoadResetsAndReadsTheScenarioAgain) {
  f.readToPage(3);
  f.saveTo(1);
  f.readToPage(5);
  f.st().ScriptLines(2) = u":r changed in memory";
  f.st().Vars(700) = 5;
  f.menu("load");
  f.clickRow(5);  // an empty slot: nothing
  EXPECT_TRUE(screen().visible());
  EXPECT_TRUE(boxes().size() == 1u);
  f.reader->pf.dialogs.answers.push_back(MsgResult::No);
  f.clickRow(1);
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].text, u"ここから読んでもよろしいですか？");
  EXPECT_EQ(boxes()[1].title, u"しおりをはさんだ所から読む");
  EXPECT_EQ(boxes()[1].icon, MsgIcon::Question);
  EXPECT_FALSE(screen().visible());
  EXPECT_EQ(f.st().PageNo, 5);

  f.menu("load");
  f.clickRow(1);
  EXPECT_EQ(f.st().PageNo, 3);
  EXPECT_EQ(f.st().Vars(700), 0);  // the reset
  EXPECT_EQ(f.st().Vars(491), 0);  // a bookmark's own variables come after
  EXPECT_EQ(f.st().ScriptLines(2), u":p1,0");
  EXPECT_FALSE(screen().visible());
}

TEST(BookmarkTitle, TheScriptOpensTheLoadScreenAndEndsTheStep) {
  BookmarkFixture f({"はじめ。@", "題名。", ":dl", "次の行。", ":e"});
  f.reader->drawn();
  f.reader->click();
  f.reader->click();
  EXPECT_TRUE(f.eng().Picture5->visible());
  EXPECT_EQ(f.st().BookmarkScreenMode, 2);
  EXPECT_EQ(f.st().SlotBase, 0);
  EXPECT_EQ(f.eng().Picture_pool2->picture(), nullptr);
  EXPECT_EQ(f.reader->drawn(), u"題名。\n");
}

TEST(BookmarkTitle, AtTheTitleTheRightButtonPicksWithoutAQuestion) {
  BookmarkFixture f;
  f.readToPage(2);
  f.saveTo(1);
  f.startReader();  // a new run, at the title
  f.st().RestrictedMode = 1;
  f.st().Vars(700) = 3;
  std::u16string line = u":dl";
  int16 tuzu = 1, goch = 0;
  f.reader->run([&] { f.eng().WriteMain(line, 3, tuzu, 1, goch); });
  EXPECT_EQ(tuzu, 0);
  ASSERT_TRUE(f.eng().Picture5->visible());
  f.reader->drawn();
  f.clickRow(1, 2);
  EXPECT_TRUE(f.reader->pf.dialogs.shown.empty());
  EXPECT_FALSE(f.eng().Picture5->visible());
  EXPECT_EQ(f.st().PageNo, 2);
  EXPECT_EQ(f.st().RestrictedMode, 0);
  EXPECT_EQ(f.st().Vars(700), 3);  // no reset
  EXPECT_EQ(f.reader->drawn(), u"第２頁の始まりの文。\n");
}

// The title of a story as the demo has it: two choices, the second opens the
// load screen.
std::vector<std::string> titledStory() {
  return {":df", "題名<", ":hf2,はじめから,3,しおりから,1", ":dl", ":hf1,はじめから,1", ":dn", "本文の一。@", "本文の二。@", ":e"};
}
// Opens the title's load screen as a player does: the second choice, by key.
void openTitleLoadScreen(BookmarkFixture& f) {
  ASSERT_EQ(f.st().ChoiceCount, 2);
  f.reader->key(vk::Digit0 + 2);
  ASSERT_TRUE(f.eng().Picture5->visible());
  EXPECT_EQ(f.reader->pf.window.caption, u"トヴァルネ — しおりから読む");
}

TEST(BookmarkTitle, AKeyOnAnEmptySlotLetsNothingRunBehindTheScreen) {
  BookmarkFixture f(titledStory());
  openTitleLoadScreen(f);
  const int32 line = f.st().LineNo;
  f.reader->drawn();
  for (int d = 1; d <= 5; ++d) {
    f.pressDigit(d);
    EXPECT_TRUE(f.eng().Picture5->visible()) << d;
  }
  EXPECT_EQ(f.st().LineNo, line);
  EXPECT_EQ(f.reader->drawn(), u"");
}

TEST(BookmarkTitle, EscThePadsBAndTheTitleItemBringBackTheTitlesChoices) {
  for (const char* way : {"Esc", "B", "BackTitle"}) {
    SCOPED_TRACE(way);
    BookmarkFixture f(titledStory());
    openTitleLoadScreen(f);
    f.reader->drawn();
    if (std::string(way) == "Esc") f.reader->run([&] { f.eng().Picture5_KeyDown(vk::Escape, 0); });
    else if (std::string(way) == "B") f.reader->run([&] { f.eng().Pad_ButtonDown(PadButton::B); });
    else f.menu("BackTitle");
    EXPECT_FALSE(f.eng().Picture5->visible());
    EXPECT_EQ(f.reader->pf.window.caption, u"トヴァルネ");
    EXPECT_TRUE(f.reader->pf.dialogs.shown.empty());
    ASSERT_TRUE(f.eng().Timer2.enabled());
    f.eng().dispatch(EventKind::Timer, [&] { f.eng().Timer2_Timer(); });
    EXPECT_EQ(f.st().ChoiceCount, 2);
    const std::u16string drawn = f.reader->drawn();
    EXPECT_NE(drawn.find(u"題名"), std::u16string::npos) << toUtf8(drawn);
    EXPECT_EQ(drawn.find(u"本文"), std::u16string::npos) << toUtf8(drawn);
  }
}

}  // namespace
}  // namespace tova::test
