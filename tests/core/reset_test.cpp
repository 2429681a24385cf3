// The reset before a return to the title or a bookmark load: what it clears,
// what it must leave alone, and the fixed bounds of the state record.
#include <gtest/gtest.h>

#include "support/Harness.h"

namespace tova {
namespace {

using test::DataFolder;
using test::Reader;

// A started reader whose state is then dirtied everywhere the reset reaches
// and everywhere it must not.
class Reset : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeScenario(test::scenario({"一行目。", ":gc3", "三行目。"}));
    reader = std::make_unique<Reader>(folder);
    reader->start();
    ASSERT_FALSE(reader->engine->ended());
    ASSERT_EQ(reader->st().ScriptLines(1), u"一行目。");
  }
  EngineState& st() { return reader->st(); }
  Engine& engine() { return *reader->engine; }
  void reset() {
    reader->run([this] { engine().Syokika(); });
    ASSERT_FALSE(engine().ended());
  }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(Reset, ClearsTheTablesForEveryIndexAndKeepsTheScenarioAndReadMarks) {
  for (long i = 1; i <= 800; ++i) {
    st().Vars(i) = static_cast<int32>(i);
    st().PageVars(i) = 7;
    st().LabelLine(i) = 9;
    st().Pages(i).startLine = 11;
    st().Pages(i).foreColor = 0x123456;
    st().Pages(i).fontSize = 14;
    st().Pages(i).fontName = u"ＭＳ ゴシック";
    st().Pages(i).strikethru = st().Pages(i).italic = st().Pages(i).bold = st().Pages(i).underline = true;
    st().Pages(i).textEffect = 2;
    st().Pages(i).shadowColor = 0x404040;
    st().Pages(i).note = u"note";
  }
  for (long i = 1; i <= 25000; i += 997) {
    st().ScriptLines(i) = u"line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    st().ReadMarks(i) = 1;
  }
  for (long i = 1; i <= 100; ++i) {
    st().BranchLogText(i) = u":g3";
    st().BranchLogLine(i) = 5;
  }
  for (long i = 1; i <= 10; ++i) {
    st().ChoiceText(i) = u"はい";
    st().ChoiceTarget(i) = 3;
    st().TimerSlots(i) = 1234;
    st().PictureNames(i) = u"bg.bmp";
  }
  for (long i = 1; i <= 50; ++i) st().MidiFiles(i) = st().WaveFiles(i) = u"x";
  for (long i = 1; i <= 30; ++i) st().PictureFiles(i) = u"x";
  for (long i = 1; i <= 5; ++i) st().SlotDateText(i) = st().SlotNameText(i) = st().SlotPageText(i) = u"s";

  reset();

  for (long i = 1; i <= 800; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(st().Vars(i), 0);
    ASSERT_EQ(st().PageVars(i), 0);
    ASSERT_EQ(st().LabelLine(i), 0);
    ASSERT_EQ(st().Pages(i).startLine, 0);
    ASSERT_EQ(st().Pages(i).foreColor, 0);
    ASSERT_EQ(st().Pages(i).fontSize, 0);
    ASSERT_EQ(st().Pages(i).fontName, u"0");
    ASSERT_FALSE(st().Pages(i).strikethru || st().Pages(i).italic || st().Pages(i).bold || st().Pages(i).underline);
    ASSERT_EQ(st().Pages(i).textEffect, 0);
    ASSERT_EQ(st().Pages(i).shadowColor, 0);
    ASSERT_EQ(st().Pages(i).note, u"0");
  }
  for (long i = 1; i <= 25000; i += 997) {
    SCOPED_TRACE(i);
    ASSERT_EQ(st().ScriptLines(i), u"line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
    ASSERT_EQ(st().ReadMarks(i), 1);
  }
  for (long i = 1; i <= 100; ++i) {
    ASSERT_EQ(st().BranchLogText(i), u"");
    ASSERT_EQ(st().BranchLogLine(i), 0);
  }
  for (long i = 1; i <= 10; ++i) {
    EXPECT_EQ(st().ChoiceText(i), u"0");
    EXPECT_EQ(st().ChoiceTarget(i), 0);
    EXPECT_EQ(st().TimerSlots(i), 0);
    EXPECT_EQ(st().PictureNames(i), u"0");
  }
  for (long i = 1; i <= 50; ++i) ASSERT_TRUE(st().MidiFiles(i).empty() && st().WaveFiles(i).empty());
  for (long i = 1; i <= 30; ++i) ASSERT_TRUE(st().PictureFiles(i).empty());
  for (long i = 1; i <= 5; ++i)
    EXPECT_TRUE(st().SlotDateText(i) == u"0" && st().SlotNameText(i) == u"0" && st().SlotPageText(i) == u"0");
}

TEST_F(Reset, SetsTheScalarsToTheirResetValues) {
  st().PageNo = 37;
  st().LineNo = 120;
  st().LineBuffer = u"何か";
  st().LetterDelay = 40;
  st().RestrictedMode = 0;
  st().NoWait = st().FastText = st().SkipMode = st().TextHidden = 1;
  st().ReplayMode = st().ReplayToCurrent = 1;
  st().ReplayPage = 4;
  st().ChoiceCount = 3;
  st().ChoiceKey = 2;
  st().ChoiceTop = 50;
  st().ChoiceLineHeight = 12;
  st().MouseY = 99;
  st().BranchLogCount = st().PageBranchLogCount = 4;
  st().WaveNo = st().PageWaveNo = 2;
  st().TextEffect = 2;
  st().ShadowColor = 0x808080;
  st().BackColor = 0x102030;
  st().BackPictureNo = 3;
  st().BookmarkScreenMode = 2;
  st().ResumeColumn = 5;
  st().ResumeLimit = 9;
  st().LoopMidiNo = 2;
  st().LoopStartPos = 100;
  st().LoopEndPos = 99900;

  reset();

  EXPECT_EQ(st().PageNo, 1);
  EXPECT_EQ(st().LineNo, 0);
  EXPECT_EQ(st().LineBuffer, u"0");
  EXPECT_EQ(st().LetterDelay, 0);
  EXPECT_EQ(st().RestrictedMode, 1);
  EXPECT_EQ(st().NoWait + st().FastText + st().SkipMode + st().TextHidden, 0);
  EXPECT_EQ(st().ReplayMode + st().ReplayToCurrent + st().ReplayPage, 0);
  EXPECT_EQ(st().ChoiceCount + st().ChoiceKey, 0);
  EXPECT_EQ(st().ChoiceTop, 0);
  EXPECT_EQ(st().ChoiceLineHeight, 0);
  EXPECT_EQ(st().MouseY, 0);
  EXPECT_EQ(st().BranchLogCount + st().PageBranchLogCount, 0);
  EXPECT_EQ(st().WaveNo + st().PageWaveNo + st().TextEffect, 0);
  EXPECT_EQ(st().ShadowColor, 0);
  EXPECT_EQ(st().BackColor, 0);
  EXPECT_EQ(st().BackPictureNo + st().BookmarkScreenMode, 0);
  EXPECT_EQ(st().ResumeColumn + st().ResumeLimit, 0);
  EXPECT_EQ(st().LoopMidiNo + st().LoopStartPos + st().LoopEndPos, 0);
}

TEST_F(Reset, LeavesAloneWhatItDoesNotOwn) {
  const EngineState before = [&] {
    st().FontTable(1, 1) = u"ＤＦ行書体";
    st().MouseX = 321;
    st().ChoiceHover = 2;
    st().SlotBase = 5;
    st().TextLeft = 25;
    st().LetterNarrowing = 2;
    st().StepPace = 4;
    return st();
  }();
  reset();
  EXPECT_EQ(st().ScenarioDir, before.ScenarioDir);
  EXPECT_FALSE(st().ScenarioDir.empty());
  EXPECT_EQ(st().ScenarioPath, before.ScenarioPath);
  EXPECT_EQ(st().ScenarioLoaded, 1);
  EXPECT_EQ(st().Running, 1);
  EXPECT_EQ(st().FontTable(1, 1), u"ＤＦ行書体");
  EXPECT_EQ(st().MouseX, 321);
  EXPECT_EQ(st().ChoiceHover, 2);
  EXPECT_EQ(st().SlotBase, 5);
  EXPECT_EQ(st().TextLeft, 25);
  EXPECT_EQ(st().LetterNarrowing, 2);
  EXPECT_EQ(st().StepPace, 4);
  EXPECT_EQ(st().DesktopWidth, before.DesktopWidth);
  EXPECT_EQ(st().DefaultFontName, u"ＭＳ 明朝");
}

TEST_F(Reset, MarksNormalSpeedAndRestoresTheHideTextCaptions) {
  engine().menus["NomalSpeed"].setChecked(false);
  engine().menus["HighSpeed"].setChecked(true);
  engine().menus["NoWait"].setChecked(true);
  engine().menus["DeleteFont"].setCaption(u"文字を表す");
  engine().menus["DeleteFont2"].setCaption(u"文字を表す");
  reset();
  EXPECT_TRUE(engine().menus["NomalSpeed"].checked());
  EXPECT_FALSE(engine().menus["HighSpeed"].checked());
  EXPECT_FALSE(engine().menus["NoWait"].checked());
  EXPECT_EQ(engine().menus["DeleteFont"].caption(), u"文字を消す");
  EXPECT_EQ(engine().menus["DeleteFont2"].caption(), u"文字を消す");
}

TEST_F(Reset, DropsTheScreensPicturesAndStylesButKeepsThePictureSlots) {
  PicturePtr pic = engine().Picture_pool->currentImage();
  for (Surface* s : {engine().Picture1.get(), engine().Picture_pool.get(), engine().Picture_pool2.get(),
                     &engine().imag(1), &engine().imag(11)})
    s->setPicture(pic);
  for (Surface* s : {engine().Picture1.get(), engine().Picture_pool2.get()})
    s->setFontStyle(FontStyle{true, true, true, true});
  reset();
  EXPECT_FALSE(engine().Picture1->picture());
  EXPECT_FALSE(engine().Picture_pool->picture());
  EXPECT_FALSE(engine().Picture_pool2->picture());
  EXPECT_EQ(engine().imag(1).picture(), pic);
  EXPECT_EQ(engine().imag(11).picture(), pic);
  for (Surface* s : {engine().Picture1.get(), engine().Picture_pool2.get()}) {
    const FontStyle f = s->fontStyle();
    EXPECT_FALSE(f.bold || f.italic || f.underline || f.strikethru) << s->name();
  }
}

TEST(StateBounds, AnIndexBeyondABoundIsError9) {
  EngineState st;
  auto number = [](auto&& access) {
    try {
      access();
    } catch (const RuntimeError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(number([&] { st.Vars(800) = 1; }), 0);
  EXPECT_EQ(number([&] { st.Vars(801) = 1; }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.LabelLine(-1); }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.ScriptLines(25000); }), 0);
  EXPECT_EQ(number([&] { (void)st.ScriptLines(25001); }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.Pages(801).startLine; }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.ChoiceText(11); }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.MidiFiles(51); }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.PictureNames(11); }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.BranchLogLine(101); }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.TimerSlots(11); }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.FontTable(10, 2); }), 0);
  EXPECT_EQ(number([&] { (void)st.FontTable(10, 3); }), err::Subscript);
  EXPECT_EQ(number([&] { (void)st.FontTable(11, 0); }), err::Subscript);
  // A copy is a deep copy: changing it leaves the original alone.
  st.Vars(5) = 1;
  EngineState copy = st;
  copy.Vars(5) = 2;
  EXPECT_EQ(st.Vars(5), 1);
}

TEST(StateBounds, AVariableBeyond800InTheScenarioEndsInTheErrorReport) {
  DataFolder folder;
  folder.writeScenario(test::scenario({":an801", "本文。"}));
  Reader r(folder);
  r.start();
  ASSERT_TRUE(r.engine->ended());
  ASSERT_EQ(r.pf.dialogs.shown.size(), 1u);
  EXPECT_EQ(r.pf.dialogs.shown[0].text.rfind(u"実行時エラー '9'\r\n", 0), 0u);
  EXPECT_EQ(r.pf.dialogs.shown[0].title, u"エラー発生！");
}

// One engine for story after story (the fuzz harness keeps one): renewed
// after a story that ended, it reads the next as a new engine does.
TEST(Renew, AnEndedEngineReadsTheNextStoryAsANewOneDoes) {
  const std::vector<std::string> first = {"一の一。", ":gc1", ":at5", ":f15", ":st3", "一の二。", ":gc2", "一の三。", "一の四。", "一の五。"};
  const std::vector<std::string> second = {"二の一。", ":gc1", ":ag5,2", "旗なし。", "二の二。", "二の三。", "二の四。"};
  auto read = [](Reader& r) {
    r.start();
    for (int i = 0; i < 3; ++i) r.click();
    return r.drawn();
  };

  DataFolder folder;
  folder.writeScenario(test::scenario(first));
  Reader used(folder);
  read(used);
  used.run([&used] { used.engine->menus["HighSpeed"].onClick(); });
  used.run([&used] { used.engine->Form_Close(); });
  ASSERT_TRUE(used.engine->ended());
  ASSERT_TRUE(used.engine->menus["HighSpeed"].checked());

  folder.writeScenario(test::scenario(second));
  std::filesystem::remove(folder.data() / "Rech.dat");
  used.engine->Renew();
  used.pf.dialogs.shown.clear();
  EXPECT_FALSE(used.engine->ended());
  EXPECT_TRUE(used.engine->Timer2.enabled());
  EXPECT_TRUE(used.engine->menus["NomalSpeed"].checked());
  EXPECT_FALSE(used.engine->menus["HighSpeed"].checked());
  const std::u16string renewed = read(used);

  Reader fresh(folder);
  const std::u16string expected = read(fresh);
  // The flag and the label of the first story are gone: no duplicate-label
  // box, and the flag branch is not taken.
  EXPECT_EQ(renewed, expected);
  EXPECT_NE(expected.find(u"旗なし"), std::u16string::npos);
  EXPECT_TRUE(used.pf.dialogs.shown.empty());
  EXPECT_FALSE(used.engine->ended());
  EXPECT_EQ(used.engine->Picture1->fontSize(), fresh.engine->Picture1->fontSize());
  EXPECT_EQ(used.engine->Picture1->fontStyle().bold, fresh.engine->Picture1->fontStyle().bold);
  for (int y = 0; y < 460; y += 23)
    for (int x = 0; x < 690; x += 23) ASSERT_EQ(used.engine->Picture1->pixel(x, y), fresh.engine->Picture1->pixel(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace tova
