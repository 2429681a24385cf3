// The step on small scenarios: where the reader stops, page changes, pacing,
// speeds, the end of a scenario, and the commands that steer the story.
#include <gtest/gtest.h>

#include <fstream>

#include "core/Engine.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

class Step : public ::testing::Test {
 protected:
  void open(const std::vector<std::string>& body, bool restricted = true) {
    folder.writeScenario(scenario(body));
    reader = std::make_unique<Reader>(folder);
    reader->start();
    if (!restricted) st().RestrictedMode = 0;
  }
  EngineState& st() { return reader->st(); }
  Engine& eng() { return *reader->engine; }
  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(Step, StopsAtSentencesAndHoldsAtAPageEnd) {
  open({"一行目。", "二行目", "三行目。", "四行目@", "五行目。", ":e"});
  EXPECT_EQ(reader->drawn(), u"一行目。\n");
  reader->click();
  EXPECT_EQ(reader->drawn(), u"二行目\n三行目。\n");
  const auto before = reader->pf.clock.now;
  reader->click();
  EXPECT_EQ(reader->drawn(), u"四行目\n  》\n");
  // The click's 100 ms, two letters of delay (the letter before "@" comes at
  // once), then the 400 ms hold after the page end.
  EXPECT_EQ(reader->pf.clock.now - before, 100u + 2u * 25u + 400u);
  EXPECT_EQ(st().NewPageRequest, 1);
  reader->click();
  EXPECT_EQ(reader->drawn(), u"五行目。\n");
  EXPECT_EQ(st().PageNo, 2);
  EXPECT_EQ(st().Pages(2).startLine, 4);
  EXPECT_DOUBLE_EQ(eng().Picture_pool2->currentY(), 8 + 12);
}

TEST_F(Step, GateIgnoresCallsWithin32Ms) {
  open({"一。", "二。", "三。", "四。"});
  reader->drawn();
  auto tap = [&](std::uint32_t after) {
    reader->pf.clock.now += after;
    reader->run([&] { eng().Picture1_MouseDown(1, 0, 10, 10); });
  };
  tap(100);
  EXPECT_EQ(reader->drawn(), u"二。\n");
  tap(20);
  tap(20);  // each call pushes the gate on
  EXPECT_EQ(reader->drawn(), u"");
  tap(40);
  EXPECT_EQ(reader->drawn(), u"三。\n");
}

TEST_F(Step, HighSpeedRunsToThePageEndUnlessRestricted) {
  const std::vector<std::string> body{"一。", "二。", "三@", "四。", ":e"};
  open(body, /*restricted=*/false);
  reader->drawn();
  reader->run([&] { eng().HighSpeed_Click(); });
  EXPECT_TRUE(eng().menus["HighSpeed"].checked());
  EXPECT_FALSE(eng().menus["NomalSpeed"].checked());
  reader->click();
  EXPECT_EQ(reader->drawn(), u"二。\n三\n  》\n");

  // In restricted mode high speed is normal speed.
  reader.reset();
  open(body);
  reader->drawn();
  reader->run([&] { eng().HighSpeed_Click(); });
  reader->click();
  EXPECT_EQ(reader->drawn(), u"二。\n");
}

TEST_F(Step, NoWaitSkipsTheHoldOnly) {
  open({"一@", "二。"});
  reader->run([&] { eng().NoWait_Click(); });
  EXPECT_EQ(st().FastText, 1);
  EXPECT_EQ(st().NoWait, 1);
  reader.reset();
  open({"一。", "二三@", "四。"});
  reader->run([&] { eng().NoWait_Click(); });
  const auto before = reader->pf.clock.now;
  reader->click();
  // Restricted: letters keep their delay, but no 400 ms hold.
  EXPECT_EQ(reader->pf.clock.now - before, 100u + 25u);
}

TEST_F(Step, EmptyLineIsAnEmptyRowThatFlowsOn) {
  open({"一。", "", "二。"});
  reader->drawn();
  reader->click();
  EXPECT_EQ(reader->drawn(), u"\n二。\n");
}

TEST_F(Step, EndCommandsStopTheStory) {
  open({"一", ":e", "読まれない。"}, false);
  EXPECT_EQ(reader->drawn(), u"一\n");
  EXPECT_EQ(st().Running, 0);
  EXPECT_EQ(st().ScenarioLoaded, 0);
  reader->click();
  EXPECT_EQ(reader->drawn(), u"");

  // At high speed too nothing after the end is read.
  reader.reset();
  open({"一。", ":el", "読まれない。"}, false);
  reader->run([&] { eng().HighSpeed_Click(); });
  reader->drawn();
  reader->click();
  EXPECT_EQ(reader->drawn(), u"");
  EXPECT_FALSE(reader->engine->ended());

  reader.reset();
  open({"一。", ":ee"});
  reader->click();
  EXPECT_TRUE(reader->engine->ended());
  EXPECT_TRUE(reader->pf.dialogs.shown.empty());
}

TEST_F(Step, JumpsAndLabels) {
  open({"一。", ":g3", "飛ばす。", "飛ばす。", ":gr7", "飛ばす。", ":gc7", "七の後。", ":g-2", ":e"});
  reader->drawn();
  reader->click();
  EXPECT_EQ(reader->drawn(), u"七の後。\n");
  reader->click();
  // ":g-2" goes back to the line two above: the label line, then on again.
  EXPECT_EQ(reader->drawn(), u"七の後。\n");
}

TEST_F(Step, ZeroJumpIsReportedInsteadOfLoopingForEver) {
  open({"一。", ":g0", "二。"});
  reader->click();
  ASSERT_EQ(reader->pf.dialogs.shown.size(), 1u);
  EXPECT_NE(reader->pf.dialogs.shown[0].text.find(u"'5'"), std::u16string::npos);
  EXPECT_TRUE(reader->engine->ended());
}

TEST_F(Step, FlagsAndFrozenBranches) {
  open({"一。", ":an3", ":at4", ":at4", ":ag3,4", "飛ばす。", "飛ばす。", "飛ばす。", "四つ下。", ":af3", ":ag3,2",
        "残る。", ":e"});
  reader->drawn();
  reader->click();
  EXPECT_EQ(reader->drawn(), u"四つ下。\n");
  EXPECT_EQ(st().Vars(3), 1);
  EXPECT_EQ(st().Vars(4), 0);
  EXPECT_EQ(st().ScriptLines(5), u":g4");
  ASSERT_EQ(st().BranchLogCount, 1);
  EXPECT_EQ(st().BranchLogText(1), u":g4");
  EXPECT_EQ(st().BranchLogLine(1), 5);
  reader->click();
  EXPECT_EQ(reader->drawn(), u"残る。\n");
  EXPECT_EQ(st().ScriptLines(11), u":ag3,2");  // not taken: unchanged
  EXPECT_EQ(st().BranchLogCount, 1);
}

TEST_F(Step, FlagTwoIsNotOnAndToggleOfTwoClears) {
  open({"一。", ":at5", ":ag5,2", "旗二。", "次。"});
  st().Vars(5) = 2;
  reader->drawn();
  reader->click();
  EXPECT_EQ(st().Vars(5), 0);
  EXPECT_EQ(reader->drawn(), u"旗二。\n");
}

TEST_F(Step, HeldDigitKeyJumps) {
  open({"一。", ":h1,3", "押さない。", "飛ばす。", "押した。", ":e"});
  reader->pf.keyboard.down.insert(vk::Numpad0 + 1);
  reader->drawn();
  reader->click();
  EXPECT_EQ(reader->drawn(), u"押した。\n");
  EXPECT_EQ(st().ScriptLines(2), u":g3");

  reader.reset();
  open({"一。", ":h1,3", "押さない。", "飛ばす。", "押した。", ":e"});
  reader->drawn();
  reader->click();
  EXPECT_EQ(reader->drawn(), u"押さない。\n");
  EXPECT_EQ(st().ScriptLines(2), u":h1,3");
}

TEST_F(Step, LabelJumpByKeyAndFlagIsFrozen) {
  open({"一。", ":hr2,15", "押さない。", ":gc15", "ラベルの後。", ":ar6,15", "次。", ":e"});
  reader->pf.keyboard.down.insert(vk::Digit0 + 2);
  reader->drawn();
  reader->click();
  EXPECT_EQ(reader->drawn(), u"ラベルの後。\n");
  EXPECT_EQ(st().ScriptLines(2), u":gr15");
  EXPECT_EQ(st().LineNo, 5);
}

TEST_F(Step, StylesAndColoursOnBothSurfaces) {
  open({"一。", ":st3", ":sk2", ":sc12ab", ":c255", ":st12", ":st5", "二。", ":sf3", ":scxyz", "三。"});
  reader->click();
  for (Surface* s : {eng().Picture1.get(), eng().Picture_pool2.get()}) {
    EXPECT_TRUE(s->fontStyle().bold);
    EXPECT_TRUE(s->fontStyle().strikethru);
    EXPECT_EQ(s->foreColor(), 255);
  }
  EXPECT_EQ(st().TextEffect, 2);
  EXPECT_EQ(st().ShadowColor, 12);
  reader->click();
  for (Surface* s : {eng().Picture1.get(), eng().Picture_pool2.get()}) EXPECT_FALSE(s->fontStyle().bold);
  EXPECT_EQ(st().ShadowColor, 0);
}

TEST_F(Step, ColourThatIsNotANumberIsAnError) {
  open({"一。", ":cabc", "二。"});
  reader->click();
  ASSERT_EQ(reader->pf.dialogs.shown.size(), 1u);
  EXPECT_NE(reader->pf.dialogs.shown[0].text.find(u"'13'"), std::u16string::npos);
}

TEST_F(Step, PenCommandsAndCentring) {
  open({"一。", ":y100", ":x30", "二>", ":xc", "abcd。", ":xC", "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸ"});
  reader->click();
  EXPECT_DOUBLE_EQ(eng().Picture_pool2->currentY(), 112);
  // The screen is 10450 twips = 522.5 points wide; "abcd。" measures 36 points.
  st().LineNo = 5;
  int16 tuzu = 0, goch = 0;
  std::u16string line = u":xc";
  reader->run([&] { eng().WriteMain(line, 3, tuzu, 1, goch); });
  EXPECT_DOUBLE_EQ(eng().Picture1->currentX(), 243);
  EXPECT_DOUBLE_EQ(eng().Picture_pool2->currentX(), 243);
  EXPECT_EQ(tuzu, 1);
  // A line wider than the screen starts left of its edge.
  st().LineNo = 7;
  line = u":xC";
  reader->run([&] { eng().WriteMain(line, 3, tuzu, 1, goch); });
  EXPECT_DOUBLE_EQ(eng().Picture1->currentX(), -39);  // (⌊522.5 − 600⌋) / 2
}

TEST_F(Step, PageBreakCommandTurnsThePageWithoutAStop) {
  open({"一。", "二", ":@", "新しい頁。", ":e"});
  reader->drawn();
  reader->click();
  // The line right after the page break is drawn at the page origin.
  EXPECT_EQ(reader->drawn(), u"二\n新しい頁。\n");
  EXPECT_EQ(st().PageNo, 2);
  EXPECT_EQ(st().Pages(2).startLine, 3);
  EXPECT_DOUBLE_EQ(eng().Picture_pool2->currentY(), 8 + 12);
}

TEST_F(Step, ChoicePickedByMouseRewritesTheLine) {
  open({"一。", "選択。", "a。", "b。", "c。", ":gc12", "ラベル。"}, false);
  reader->click();
  // Choices as the choice list leaves them: two rows of 12 points from y = 50.
  st().ChoiceCount = 2;
  st().ChoiceTop = 50;
  st().ChoiceLineHeight = 12;
  st().ChoiceTarget(1) = 3;
  st().ChoiceTarget(2) = 0.012f;
  st().MouseY = 62;  // exactly on the boundary: nothing
  reader->drawn();
  reader->click();
  EXPECT_EQ(st().ChoiceCount, 2);
  st().MouseY = 66;
  reader->click();
  EXPECT_EQ(st().ScriptLines(2), u":gr12");
  EXPECT_EQ(st().BranchLogCount, 1);
  EXPECT_EQ(reader->drawn(), u"ラベル。\n");
}

TEST_F(Step, ChoiceInRestrictedModeIsLoggedButNotRewritten) {
  open({"一。", "選択。", "a。", "b。", "c。"});
  reader->click();
  st().ChoiceCount = 1;
  st().ChoiceKey = 1;
  st().ChoiceTarget(1) = 3;
  reader->drawn();
  reader->click();
  EXPECT_EQ(st().ScriptLines(2), u"選択。");
  EXPECT_EQ(st().BranchLogCount, 1);
  EXPECT_EQ(reader->drawn(), u"c。\n");
}

TEST_F(Step, ReadMarksAreSavedAndLoaded) {
  open({"一。", "二。", "三。"});
  reader->click();
  EXPECT_EQ(st().ReadMarks(1), 1);
  EXPECT_EQ(st().ReadMarks(2), 1);
  EXPECT_EQ(st().ReadMarks(3), 0);
  reader->run([&] { eng().BackTitle_Click(); });
  std::ifstream in(folder.data() / "Rech.dat", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 25001u);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[3], 0);

  // A fresh program loads them; a shorter file leaves the rest unread.
  reader.reset();
  folder.writeBytes("Rech.dat", std::string("\0\1\1\1", 4));
  reader = std::make_unique<Reader>(folder);
  reader->start();
  EXPECT_EQ(st().ReadMarks(3), 1);
  EXPECT_EQ(st().ReadMarks(4), 0);
}

TEST_F(Step, LongerReadMarkFileKeepsItsTailAndNoTempFileRemains) {
  folder.writeBytes("Rech.dat", std::string(25010, '\7'));
  open({"一。", "二。"});
  reader->run([&] { eng().Form_Close(); });
  EXPECT_TRUE(reader->engine->ended());
  std::ifstream in(folder.data() / "Rech.dat", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 25010u);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[25005], '\7');
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(folder.data())) files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // the scenario and the marks
}

TEST_F(Step, ReturnToTitlePatchesLineTen) {
  std::vector<std::string> body;
  for (int i = 1; i <= 12; ++i) body.push_back("行" + std::to_string(i) + "。");
  body.push_back(":gc492");
  body.push_back("題名。");
  open(body);
  reader->pf.dialogs.answers.push_back(MsgResult::No);
  reader->run([&] { eng().BackTitle_Click(); });
  EXPECT_EQ(st().Running, 1);
  EXPECT_EQ(reader->pf.dialogs.shown.back().title, u"タイトルに戻る");
  EXPECT_EQ(reader->pf.dialogs.shown.back().icon, MsgIcon::Warning);

  reader->run([&] { eng().BackTitle_Click(); });
  EXPECT_TRUE(eng().Timer2.enabled());
  EXPECT_EQ(st().Vars(492), 1);
  reader->drawn();
  reader->run([&] { eng().Timer2_Timer(); });
  EXPECT_EQ(st().ScriptLines(10), u":gr492");
  EXPECT_EQ(st().Vars(492), 0);
  EXPECT_EQ(reader->drawn(), u"行1。\n");
  for (int i = 0; i < 8; ++i) reader->click();
  reader->drawn();
  reader->click();
  EXPECT_EQ(reader->drawn(), u"題名。\n");
}

TEST_F(Step, ShiftEscEndsTheProgramFromTheTimerAndSavesMarks) {
  open({"一。", "二。"});
  reader->pf.keyboard.down = {vk::Shift, vk::Escape};
  reader->engine->dispatch(EventKind::Timer, [&] { eng().Timer1_Timer(); });
  EXPECT_TRUE(reader->engine->ended());
  EXPECT_TRUE(reader->pf.window.closed);
  EXPECT_TRUE(std::filesystem::exists(folder.data() / "Rech.dat"));
}

TEST_F(Step, QuitAsksFirst) {
  open({"一。"});
  reader->pf.dialogs.answers.push_back(MsgResult::Cancel);
  reader->run([&] { eng().Exit1_Click(); });
  EXPECT_FALSE(reader->engine->ended());
  const auto& box = reader->pf.dialogs.shown.back();
  EXPECT_EQ(box.text, u"「トヴァルネ」を終了しますか？");
  EXPECT_EQ(box.title, u"終了確認");
  EXPECT_EQ(box.icon, MsgIcon::Question);
  EXPECT_EQ(box.buttons, MsgButtons::OkCancel);
  reader->run([&] { eng().Exit1_Click(); });
  EXPECT_TRUE(reader->engine->ended());
  EXPECT_EQ(reader->engine->exitCode(), 0);
}

}  // namespace
}  // namespace tova::test

namespace tova::test {
namespace {

TEST_F(Step, UnwritableReadMarksStillLetTheWindowCloseCleanly) {
  // A folder where the marks file should be: the save fails on every machine.
  std::filesystem::create_directory(folder.data() / "Rech.dat");
  open({"一。", "二。"});
  reader->run([&] { eng().Form_Close(); });
  EXPECT_TRUE(reader->engine->ended());
  EXPECT_TRUE(reader->pf.window.closed);
  ASSERT_FALSE(reader->pf.waves.calls.empty());
  EXPECT_EQ(reader->pf.waves.calls.back().path, "");  // the sounds were still stopped
}

}  // namespace
}  // namespace tova::test
