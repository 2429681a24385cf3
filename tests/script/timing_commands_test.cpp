// Waits, stopwatches, the letter delay and the font commands as scenario
// lines, on the virtual clock: a one-second wait costs no real time.
#include <gtest/gtest.h>

#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

class TimingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeScenario(scenario({"テスト。"}));
    reader = std::make_unique<Reader>(folder);
    reader->start();
  }
  int16 line(std::u16string text) {
    int16 tuzu = 0, goch = 0;
    reader->run([&] { reader->engine->WriteMain(text, static_cast<int32>(text.size()), tuzu, 1, goch); });
    return tuzu;
  }
  // Virtual milliseconds a line holds the step.
  std::uint32_t held(const std::u16string& text) {
    const std::uint32_t t0 = clock().now;
    line(text);
    return clock().now - t0;
  }
  fake::FakeClock& clock() { return reader->pf.clock; }
  EngineState& st() { return reader->st(); }
  Engine& engine() { return *reader->engine; }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(TimingCommands, WaitHoldsTheStepExceptInNoWaitReading) {
  struct Case {
    int16 fast, noWait, restricted;
    std::uint32_t held;
  };
  const Case cases[] = {
      {0, 0, 1, 1000}, {0, 0, 0, 1000}, {1, 0, 0, 1000},  // normal and high speed
      {1, 1, 0, 0},                                       // no-wait reading and the fast-forward
      {1, 1, 1, 1000},                                    // restricted mode reads everything
  };
  for (const auto& c : cases) {
    st().FastText = c.fast;
    st().NoWait = c.noWait;
    st().RestrictedMode = c.restricted;
    EXPECT_EQ(held(u":w1000"), c.held) << c.fast << c.noWait << c.restricted;
  }
  st().NoWait = 0;
  EXPECT_EQ(held(u":w0"), 0u);
  EXPECT_EQ(held(u":w-5"), 0u);
}

TEST_F(TimingCommands, ShiftEscDuringAWaitEndsTheProgram) {
  reader->pf.keyboard.down = {vk::Shift, vk::Escape};
  const std::uint32_t t = held(u":w5000");
  EXPECT_LT(t, 5000u);
  EXPECT_TRUE(engine().ended());
  EXPECT_TRUE(reader->pf.window.closed);
  EXPECT_TRUE(reader->pf.dialogs.shown.empty());  // no question asked
}

TEST_F(TimingCommands, ShiftEscPressedWhileAWaitRunsEndsItThen) {
  // The keys go down 1.2 s into a 5 s wait: the reader ends then, not at
  // the end of the wait.
  clock().onWait = [this](std::uint32_t) {
    if (!reader->pf.keyboard.down.empty()) return;
    clock().now += 1200;
    reader->pf.keyboard.down = {vk::Shift, vk::Escape};
  };
  const std::uint32_t t = held(u":w5000");
  EXPECT_EQ(t, 1200u);
  EXPECT_TRUE(engine().ended());
  EXPECT_TRUE(reader->pf.dialogs.shown.empty());
}

TEST_F(TimingCommands, StopwatchWaitCountsFromItsStart) {
  line(u":wc1");
  const std::uint32_t started = clock().now;
  clock().now += 1200;  // the reader spends a while on the page
  line(u":wd1");
  EXPECT_EQ(engine().Text1, numberText(st().LineNo) + u"  1200");
  EXPECT_EQ(held(u":WT1,3000"), 1800u);
  EXPECT_EQ(clock().now, started + 3000);
  EXPECT_EQ(held(u":wt1,500"), 0u);  // already passed
  EXPECT_EQ(held(u":wt7,100"), 0u);  // a slot never started
  // Never skipped, not even by no-wait reading.
  line(u":wC2");
  st().FastText = st().NoWait = 1;
  st().RestrictedMode = 0;
  EXPECT_EQ(held(u":wt2,400"), 400u);
}

TEST_F(TimingCommands, LetterDelayAndItsBookmarkCopy) {
  EXPECT_EQ(line(u":t40"), 1);
  EXPECT_EQ(st().LetterDelay, 40);
  EXPECT_EQ(st().SavedLetterDelay, 40);
}

TEST_F(TimingCommands, FontSizeAndFaceOnBothTextSurfaces) {
  EXPECT_EQ(line(u":f15"), 1);
  EXPECT_DOUBLE_EQ(engine().Picture1->fontSize(), 15);
  EXPECT_DOUBLE_EQ(engine().Picture_pool2->fontSize(), 15);

  st().FontTable(1, 1) = u"ＤＦ行書体";
  st().FontTable(2, 1) = u"ＭＳ ゴシック";
  EXPECT_EQ(line(u":jＤＦ行書体"), 1);  // the brush face's stand-in on this machine
  EXPECT_EQ(engine().Picture1->fontName(), u"ＭＳ ゴシック");
  EXPECT_EQ(engine().Picture_pool2->fontName(), u"ＭＳ ゴシック");
  line(u":jdefault");
  EXPECT_EQ(engine().Picture1->fontName(), st().DefaultFontName);
  EXPECT_EQ(engine().Picture_pool2->fontName(), st().DefaultFontName);
  line(u":jＭＳ Ｐゴシック");
  EXPECT_EQ(engine().Picture_pool2->fontName(), u"ＭＳ Ｐゴシック");

  // "default" only in lower case; a face nobody has leaves the face as it was.
  line(u":jDefault");
  EXPECT_EQ(engine().Picture1->fontName(), u"ＭＳ Ｐゴシック");
  EXPECT_FALSE(engine().ended());
}

TEST_F(TimingCommands, AReplayKeepsFontsButNeitherWaitsNorChangesTheDelay) {
  line(u":t25");
  st().ReplayMode = 1;
  EXPECT_EQ(held(u":w1000"), 0u);
  line(u":wc3");
  EXPECT_EQ(st().TimerSlots(3), 0);
  EXPECT_EQ(line(u":t90"), 1);
  EXPECT_EQ(st().LetterDelay, 25);
  line(u":f9");
  line(u":jＭＳ ゴシック");
  EXPECT_DOUBLE_EQ(engine().Picture_pool2->fontSize(), 9);
  EXPECT_EQ(engine().Picture_pool2->fontName(), u"ＭＳ ゴシック");
}

TEST_F(TimingCommands, RemarkDoesNothingAndGoesOn) {
  reader->drawn();
  EXPECT_EQ(line(u":r ここは注釈です。"), 1);
  EXPECT_EQ(reader->drawn(), u"");
}

TEST_F(TimingCommands, BadArgumentsEndInTheErrorReport) {
  struct Case {
    std::u16string line;
    int error;
  };
  const Case cases[] = {{u":wc11", 9}, {u":wx", 13},   {u":w40000", 6}, {u":wt11,5", 9},
                        {u":wd-1", 9}, {u":tabc", 13}, {u":f", 380}};
  for (const auto& c : cases) {
    const std::string shown = toUtf8(errorBoxFor(c.line, scenario({"テスト。"})));
    EXPECT_NE(shown.find("'" + std::to_string(c.error) + "'"), std::string::npos) << toUtf8(c.line) << shown;
  }
}

}  // namespace
}  // namespace tova::test
