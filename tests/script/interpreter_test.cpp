// The line interpreter on single lines: what is drawn, where the reader
// stops, and how a stopped line goes on.
#include <gtest/gtest.h>

#include "script/ReadDate.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

TEST(ReadDate, CutsAtCommasAndNeverLoops) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> fields;
  };
  const Case cases[] = {
      {u"3", {u"3"}},
      {u"3,0", {u"3", u"0"}},
      {u"1,,2", {u"1", u",2"}},
      {u"2,はい,1,いいえ,3", {u"2", u"はい", u"1", u"いいえ", u"3"}},
      {u" 2 , x", {u" 2 ", u" x"}},
      {u"", {}},
      {u"7,", {u"7"}},
  };
  for (const auto& c : cases) {
    Args a;
    ReadDate(c.text, a);
    for (std::size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(a(static_cast<long>(i + 1)), c.fields[i]);
    EXPECT_TRUE(a(static_cast<long>(c.fields.size() + 1)).empty());
  }
}

TEST(ReadDate, ThirtyOneFieldsIsSubscriptError) {
  std::u16string text = u"1";
  for (int i = 0; i < 30; ++i) text += u",1";
  Args a;
  try {
    ReadDate(text, a);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 9);
  }
}

class Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeScenario(scenario({"x"}));
    reader = std::make_unique<Reader>(folder);
    reader->run([this] { reader->engine->Form_Load(); });
  }
  struct Outcome {
    std::u16string drawn;
    int tuzu, goch;
  };
  Outcome write(std::u16string line, int ii = 1, int lm = -1) {
    int16 tuzu = 0, goch = 0;
    if (lm < 0) lm = static_cast<int>(line.size());
    reader->drawn();
    reader->run([&] { reader->engine->WriteMain(line, lm, tuzu, ii, goch); });
    return {reader->drawn(), tuzu, goch};
  }
  EngineState& st() { return reader->st(); }
  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(Interpreter, TextLinesAndTheirMarks) {
  struct Case {
    std::u16string line;
    std::u16string drawn;
    int tuzu, goch;
    int resumeColumn;
    int newPage;
  };
  const Case cases[] = {
      {u"abc", u"abc\n", 0, 1, 0, 0},
      {u"abc。", u"abc。\n", 0, 0, 0, 0},
      {u"abc」", u"abc」\n", 0, 0, 0, 0},
      {u"abc』", u"abc』\n", 0, 0, 0, 0},
      {u"abc>", u"abc\n", 0, 0, 0, 0},
      {u"abc。<", u"abc。\n", 0, 1, 0, 0},
      {u"abc。def", u"abc。", 0, 0, 4, 0},
      {u"「はい。」と", u"「はい。」と\n", 0, 1, 0, 0},
      {u"ab>cd", u"ab", 0, 0, 3, 0},
      {u"ab>>cd", u"ab", 0, 0, 0, 0},
      {u"ab<<", u"ab", 1, 0, 0, 0},
      {u"ab<cd", u"abcd\n", 0, 1, 0, 0},
      {u"abc@", u"abc\n  》\n", 0, 0, 0, 1},
      {u"@abc", u"@abc\n", 0, 1, 0, 0},
      {u">", u"\n", 0, 0, 0, 0},
      {u"<", u"\n", 0, 1, 0, 0},
      {u":z1", u":z1\n", 0, 1, 0, 0},
      {u":", u":\n", 0, 1, 0, 0},
      {u": a remark", u"", 1, 0, 0, 0},
      {u":　全角の注釈", u"", 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    st().ResumeColumn = 0;
    st().NewPageRequest = 0;
    st().RestoreRequest = 0;
    Outcome o = write(c.line);
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    EXPECT_EQ(o.drawn, c.drawn);
    EXPECT_EQ(o.tuzu, c.tuzu);
    EXPECT_EQ(o.goch, c.goch);
    EXPECT_EQ(st().ResumeColumn, c.resumeColumn);
    EXPECT_EQ(st().NewPageRequest, c.newPage);
    EXPECT_EQ(st().RestoreRequest, c.newPage);
    EXPECT_EQ(st().CommandTaken, 0);
  }
}

TEST_F(Interpreter, StoppedLineGoesOnOnTheSameRow) {
  Outcome first = write(u"abc。def");
  EXPECT_EQ(first.drawn, u"abc。");
  ASSERT_EQ(st().ResumeColumn, 4);
  ASSERT_EQ(st().ResumeLimit, 7);
  const double penY = reader->engine->Picture_pool2->currentY();
  Outcome rest = write(u"abc。def", st().ResumeColumn + 1, st().ResumeLimit);
  EXPECT_EQ(rest.drawn, u"def\n");
  EXPECT_EQ(rest.goch, 1);
  EXPECT_DOUBLE_EQ(reader->engine->Picture_pool2->currentY(), penY + 12);

  // "abc。>" stops twice: after the "。" and again after the row.
  st().ResumeColumn = 0;
  Outcome a = write(u"abc。>");
  EXPECT_EQ(a.drawn, u"abc。");
  EXPECT_EQ(st().ResumeColumn, 4);
  Outcome b = write(u"abc。>", 5, 5);
  EXPECT_EQ(b.drawn, u"\n");
  EXPECT_EQ(b.goch, 0);
}

TEST_F(Interpreter, LetterDelayFollowsSpeedAndRestrictedMode) {
  struct Case {
    int16 fast, restricted;
    std::uint32_t expectedMs;
  };
  const Case cases[] = {{0, 0, 75}, {1, 0, 0}, {1, 1, 75}, {0, 1, 75}};
  for (const auto& c : cases) {
    st().LetterDelay = 25;
    st().FastText = c.fast;
    st().RestrictedMode = c.restricted;
    const std::uint32_t before = reader->pf.clock.now;
    write(u"abc");
    EXPECT_EQ(reader->pf.clock.now - before, c.expectedMs) << c.fast << c.restricted;
  }
}

TEST_F(Interpreter, HighSpeedDrawsOnlyTheTextLayer) {
  st().FastText = 1;
  st().RestrictedMode = 0;
  Surface& screen = *reader->engine->Picture1;
  Surface& layer = *reader->engine->Picture_pool2;
  screen.setCurrentX(0);
  layer.setCurrentX(0);
  // "<<" keeps the row open, so the pens show how far the letters went.
  Outcome o = write(u"あいう<<");
  EXPECT_EQ(o.drawn, u"あいう");
  EXPECT_DOUBLE_EQ(layer.currentX(), 36);
  EXPECT_DOUBLE_EQ(screen.currentX(), 36);
  auto inked = [](const Surface& s) {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x)
        if (s.pixel(x, y) != 0) return true;
    return false;
  };
  EXPECT_FALSE(inked(screen));
  EXPECT_TRUE(inked(layer));
}

TEST_F(Interpreter, BadNumberEndsInTheErrorReport) {
  write(u":xabc");
  ASSERT_EQ(reader->pf.dialogs.shown.size(), 1u);
  const fake::ShownBox& box = reader->pf.dialogs.shown[0];
  EXPECT_EQ(box.title, u"エラー発生！");
  EXPECT_EQ(box.text,
            u"実行時エラー '13'\r\nエラー詳細と共にエラー番号を作者にお知らせ下さい\r\n"
            u"連絡先は「初めにお読み下さい.html」を参照して下さい");
  EXPECT_EQ(box.icon, MsgIcon::Stop);
  EXPECT_TRUE(reader->engine->ended());
  EXPECT_NE(reader->engine->exitCode(), 0);
}

TEST_F(Interpreter, OverflowIsReportedNotRetried) {
  write(u":y40000");
  ASSERT_EQ(reader->pf.dialogs.shown.size(), 1u);
  EXPECT_NE(reader->pf.dialogs.shown[0].text.find(u"'6'"), std::u16string::npos);
  EXPECT_TRUE(reader->engine->ended());
}

}  // namespace
}  // namespace tova::test
