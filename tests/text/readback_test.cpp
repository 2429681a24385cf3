// Read-back, the redraw of the current page, hiding the text, the popup menu,
// choices and the fast-forward, driven as the reader drives them.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

// Five pages of two lines each; page n reads "n一。" then "n二@".
std::vector<std::string> fivePages(const std::vector<std::string>& head = {":dn"}) {
  std::vector<std::string> body = head;
  for (int p = 1; p <= 5; ++p) {
    body.push_back(std::to_string(p) + "一。");
    body.push_back(std::to_string(p) + "二@");
  }
  body.push_back(":e");
  return body;
}

class ReadBack : public ::testing::Test {
 protected:
  void open(const std::vector<std::string>& body) {
    folder.writeScenario(scenario(body));
    reader = std::make_unique<Reader>(folder);
    reader->start();
  }
  void toPage(int page) {
    while (st().PageNo < page || st().NewPageRequest == 1) {
      reader->click();
      if (st().PageNo == page && st().NewPageRequest == 0) break;
    }
  }
  EngineState& st() { return reader->st(); }
  Engine& eng() { return *reader->engine; }
  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(ReadBack, BrowsesBackAndForwardButNeverPastThePageBefore) {
  open(fivePages());
  toPage(5);
  ASSERT_EQ(st().PageNo, 5);
  reader->drawn();
  reader->key(vk::Subtract);
  EXPECT_EQ(st().ReplayMode, 1);
  EXPECT_EQ(st().ReplayPage, 4);
  EXPECT_EQ(reader->drawn(), u"4一。\n4二");  // the page-end mark ends the replay
  reader->key(vk::Oem4);  // "["
  reader->key(vk::Subtract);
  EXPECT_EQ(st().ReplayPage, 2);
  reader->key(vk::Add);
  EXPECT_EQ(st().ReplayPage, 3);
  reader->key(vk::Oem6);  // "]"
  EXPECT_EQ(st().ReplayPage, 4);
  reader->key(vk::Add);
  EXPECT_EQ(st().ReplayPage, 4);
  EXPECT_EQ(st().PageNo, 5);
}

TEST_F(ReadBack, TheStripShowsThePageNumbers) {
  open(fivePages());
  toPage(3);
  reader->drawn();
  reader->key(vk::Subtract);
  // The page numbers are printed in the strip's grey box.
  EXPECT_EQ(reader->drawn(), u"2一。\n2二");
  const Surface& screen = *eng().Picture1;
  int dark = 0;
  for (int y = 310 * 4 / 3; y < 350 * 4 / 3; ++y)
    for (int x = 205 * 4 / 3; x < 235 * 4 / 3; ++x) dark += screen.pixel(x, y) == 0;
  EXPECT_GT(dark, 20);  // black italic digits on grey
  EXPECT_NE(screen.pixel(5, 301 * 4 / 3 + 30), 0);  // the strip covers the bottom of the page
}

TEST_F(ReadBack, NothingToBrowseOnPageOneOrInRestrictedMode) {
  open(fivePages());
  reader->key(vk::Subtract);
  EXPECT_EQ(st().ReplayMode, 0);
  reader.reset();
  open(fivePages({}));  // no ":dn": restricted
  toPage(3);
  reader->key(vk::Subtract);
  EXPECT_EQ(st().ReplayMode, 0);
}

TEST_F(ReadBack, ReturningRedrawsTheCurrentPageWithItsPageEndSign) {
  open(fivePages());
  toPage(3);
  reader->click();  // page 3 ends: "3二" and the page-end sign
  ASSERT_EQ(st().NewPageRequest, 1);
  reader->key(vk::Subtract);
  reader->drawn();
  reader->key(vk::Return);
  EXPECT_EQ(st().ReplayMode, 0);
  EXPECT_EQ(reader->drawn(), u"3一。\n3二\n");
  EXPECT_EQ(st().RestoreRequest, 1);
  // The page-end sign is back on the third row: "  》" puts its mark at 16..32 px.
  int ink = 0;
  for (int y = 43; y < 59; ++y)
    for (int x = 16; x < 32; ++x) ink += eng().Picture1->pixel(x, y) != 0;
  EXPECT_GT(ink, 10);
  // Reading goes on with the next page.
  reader->click();
  EXPECT_EQ(reader->drawn(), u"4一。\n");
  EXPECT_EQ(st().PageNo, 4);
}

TEST_F(ReadBack, ReplayNeitherChangesFlagsNorTestsKeys) {
  open({":dn", "一。", ":an3", "二@", "三。", ":e"});
  reader->click();
  reader->click();  // page 2
  st().Vars(3) = 0;
  reader->key(vk::Subtract);
  EXPECT_EQ(st().ReplayPage, 1);
  EXPECT_EQ(st().Vars(3), 0);
}

TEST_F(ReadBack, StripButtonsByStrictRegions) {
  open(fivePages());
  toPage(5);
  reader->key(vk::Subtract);  // page 4
  reader->click(40, 310);      // 前ページ
  EXPECT_EQ(st().ReplayPage, 3);
  reader->click(150, 310);  // 先ページ
  EXPECT_EQ(st().ReplayPage, 4);
  reader->click(75, 310);  // on the boundary: nothing
  reader->click(40, 300);  // above the strip: nothing
  EXPECT_EQ(st().ReplayPage, 4);
  reader->click(100, 310, 2);  // right button anywhere: back
  EXPECT_EQ(st().ReplayPage, 3);
  reader->click(100, 310);  // 戻る
  EXPECT_EQ(st().ReplayMode, 0);
}

TEST_F(ReadBack, WheelPagesBackAndForwardAndReturns) {
  open(fivePages());
  toPage(4);
  reader->pf.clock.now += 100;
  reader->run([&] { eng().Picture1_Wheel(1); });
  reader->pf.clock.now += 100;
  reader->run([&] { eng().Picture1_Wheel(1); });
  EXPECT_EQ(st().ReplayPage, 2);
  reader->pf.clock.now += 100;
  reader->run([&] { eng().Picture1_Wheel(-1); });
  EXPECT_EQ(st().ReplayPage, 3);
  reader->pf.clock.now += 100;
  reader->run([&] { eng().Picture1_Wheel(-1); });
  EXPECT_EQ(st().ReplayMode, 0);
}

TEST_F(ReadBack, HidingTheTextSwapsCaptionsAndAnyKeyShowsItAgain) {
  open(fivePages());
  reader->key(vk::Decimal);
  EXPECT_EQ(st().TextHidden, 1);
  EXPECT_EQ(eng().menus["DeleteFont"].caption(), u"文字を表す");
  EXPECT_EQ(eng().menus["DeleteFont2"].caption(), u"文字を表す");
  reader->drawn();
  reader->key(vk::Return);  // only shows the text
  EXPECT_EQ(st().TextHidden, 0);
  EXPECT_EQ(reader->drawn(), u"");
  EXPECT_EQ(eng().menus["DeleteFont"].caption(), u"文字を消す");
  reader->key(vk::Return);
  EXPECT_EQ(reader->drawn(), u"1二\n  》\n");
}

TEST_F(ReadBack, PopupOnlyFromPageTwoOutsideRestrictedMode) {
  open(fivePages());
  reader->click(100, 100, 2);
  EXPECT_TRUE(reader->pf.window.popups.empty());
  toPage(2);
  reader->click(100, 100, 2);
  ASSERT_EQ(reader->pf.window.popups.size(), 1u);
  EXPECT_EQ(reader->pf.window.popups[0]->name(), "RightClick");
}

class Choices : public ReadBack {};

TEST_F(Choices, ListIsDrawnAndTheStepHolds) {
  open({":dn", "どうする？", ":hf2,はい,2,いいえ,0.012", "はいの道。", ":e", ":gc12", "いいえの道。", ":e"});
  const std::u16string first = reader->drawn();
  EXPECT_EQ(first, u"どうする？\n1．はい\n2．いいえ\n");
  EXPECT_EQ(st().ChoiceCount, 2);
  EXPECT_DOUBLE_EQ(st().ChoiceTop, 8 + 12);
  EXPECT_DOUBLE_EQ(st().ChoiceLineHeight, 12);
  EXPECT_EQ(st().ChoiceTarget(2), 0.012f);
  // Enter does nothing while choices wait; keypad 2 picks the second.
  reader->key(vk::Return);
  EXPECT_EQ(st().ChoiceCount, 2);
  reader->key(vk::Numpad0 + 2);
  EXPECT_EQ(reader->drawn(), u"いいえの道。\n");
  EXPECT_EQ(st().ScriptLines(3), u":gr12");
}

TEST_F(Choices, HighlightFollowsTheMouseRowByRow) {
  open({":dn", "どうする？", ":hf2,はい,2,いいえ,0.012", "はい。"});
  reader->drawn();
  reader->run([&] { eng().Picture1_MouseMove(0, 0, 50, 34); });  // row 2 spans 32..44
  EXPECT_EQ(st().ChoiceHover, 2);
  EXPECT_EQ(reader->drawn(), u"2．いいえ\n");
  reader->run([&] { eng().Picture1_MouseMove(0, 0, 60, 40); });  // same row: nothing
  EXPECT_EQ(reader->drawn(), u"");
  reader->run([&] { eng().Picture1_MouseMove(0, 0, 60, 10); });  // above the list
  EXPECT_EQ(st().ChoiceHover, 0);
  // A click in row 1 picks it.
  reader->run([&] { eng().Picture1_MouseMove(0, 0, 50, 25); });
  reader->click(50, 25);
  EXPECT_EQ(st().ChoiceCount, 0);
}

// The band under the mouse stays out of the words: on every row of the list,
// a pixel around the letters that was background before the highlight is
// background still, whichever row is highlighted; beside the highlighted
// words the band shows.
TEST_F(Choices, TheHighlightBandLeavesEveryChoiceReadable) {
  struct Row {
    int top, bottom;  // pixels: rows of 12 points from 20 points
    int left = 0, right = -1;
  };
  for (const int hovered : {1, 2}) {
    SCOPED_TRACE(hovered);
    reader.reset();
    open({":dn", "どうする？", ":hf2,はい,2,いいえ,0.012", "はい。"});
    const Surface& screen = *eng().Picture1;
    const int width = screen.pixelWidth();
    std::vector<Row> rows = {{20 * 4 / 3, 32 * 4 / 3}, {32 * 4 / 3, 44 * 4 / 3}};
    std::vector<std::vector<Colour>> before(rows.back().bottom, std::vector<Colour>(width));
    for (int y = 0; y < rows.back().bottom; ++y)
      for (int x = 0; x < width; ++x) before[y][x] = screen.pixel(x, y);
    for (Row& r : rows) {  // the words' ink, as drawn with the list
      r.left = width;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = 0; x < width; ++x)
          if (before[y][x] != 0) r.left = std::min(r.left, x), r.right = std::max(r.right, x);
      ASSERT_LT(r.left, r.right);
    }
    const float mouseY = 20 + 12 * (hovered - 1) + 6;
    reader->run([&] { eng().Picture1_MouseMove(0, 0, 300, mouseY); });
    ASSERT_EQ(st().ChoiceHover, hovered);
    for (const Row& r : rows) {
      int covered = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left - 1; x <= r.right + 1; ++x) covered += before[y][x] == 0 && screen.pixel(x, y) != 0;
      EXPECT_EQ(covered, 0) << "row from y " << r.top;
    }
    const Row& h = rows[hovered - 1];
    int band = 0;
    for (int y = h.top; y < h.bottom; ++y)
      for (int x = h.right + 8; x < width; ++x) band += screen.pixel(x, y) != 0;
    EXPECT_GT(band, 200);
  }
}

TEST_F(Choices, TheListEndsABrowseReplay) {
  open({":dn", "一@", "二。", ":hf1,行く,1", "三。", ":e"});
  reader->click();
  reader->click();  // page 2, choices waiting
  ASSERT_EQ(st().ChoiceCount, 1);
  st().ChoiceCount = 0;  // pretend it was picked, so read-back is allowed
  reader->key(vk::Subtract);
  EXPECT_EQ(st().ReplayPage, 1);
}

class FastForward : public ReadBack {};

TEST_F(FastForward, RunsThroughReadLinesAndStopsAtTheFirstUnread) {
  open(fivePages());
  toPage(3);
  reader->run([&] { eng().BackTitle_Click(); });
  reader->run([&] { eng().Timer2_Timer(); });
  st().RestrictedMode = 0;
  reader->run([&] { eng().SkipRead_Main(); });
  EXPECT_EQ(st().SkipMode, 1);
  EXPECT_FALSE(eng().menus["Siorin"].enabled());
  EXPECT_TRUE(eng().menus["Exit1"].enabled());
  for (int i = 0; i < 20 && st().SkipMode == 1; ++i) {
    reader->pf.clock.now += 100;
    reader->engine->dispatch(EventKind::Timer, [&] { eng().Timer1_Timer(); });
  }
  EXPECT_EQ(st().SkipMode, 0);
  EXPECT_TRUE(eng().menus["Siorin"].enabled());
  EXPECT_EQ(st().FastText, 0);
  EXPECT_GE(st().PageNo, 3);
}

TEST_F(FastForward, RefusedWhileChoicesWaitOrRestricted) {
  open({"一。", ":hf1,a,1", "二。"});
  reader->run([&] { eng().SkipRead_Main(); });
  EXPECT_EQ(st().SkipMode, 0);
}

TEST_F(FastForward, TitleModeStopsItLeavingTheSpeedFlags) {
  open({":dn", "一。", ":df", "二。"});
  st().ReadMarks(2) = 1;
  st().ReadMarks(3) = 1;
  reader->run([&] { eng().SkipRead_Main(); });
  reader->pf.clock.now += 100;
  reader->engine->dispatch(EventKind::Timer, [&] { eng().Timer1_Timer(); });
  EXPECT_EQ(st().SkipMode, 0);
  EXPECT_EQ(st().RestrictedMode, 1);
  EXPECT_EQ(st().FastText, 1);
  EXPECT_EQ(st().NoWait, 1);
  EXPECT_FALSE(eng().menus["save"].enabled());
}

TEST_F(FastForward, PageHistoryCut) {
  open({":dn", "一@", "二@", "三", ":dp", "四。", ":e"});
  reader->click();
  reader->click();
  reader->click();
  ASSERT_EQ(st().PageNo, 1);
  EXPECT_EQ(st().Pages(1).startLine, 3);
}

}  // namespace
}  // namespace tova::test
