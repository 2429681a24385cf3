// The window stays alive whatever the scenario does: a step that runs in a
// circle is reported at its line; Shift+Esc, the close box and the quit item
// work in every wait and between the lines of a long step; whatever a
// service throws ends in a report, never in std::terminate.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/DataFiles.h"
#include "core/Errors.h"
#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova {
namespace {

using test::DataFolder;
using test::Reader;
namespace fs = std::filesystem;

class StayingAlive : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& body) {
    folder.writeScenario(test::scenario(body));
    reader = std::make_unique<Reader>(folder);
    // A smaller bound keeps the circles quick; the rule is the same.
    reader->engine->loopLineLimit = 100000;
    reader->start();
  }
  Engine& engine() { return *reader->engine; }
  fake::FakePlatform& pf() { return reader->pf; }
  std::string marks() { return test::readRaw(folder.data() / "Rech.dat"); }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(StayingAlive, AStepThatRunsInACircleIsReportedAtItsLine) {
  struct Case {
    const char* name;
    std::vector<std::string> body;
  };
  const Case cases[] = {
      {"a label jumped back to", {"始め。", ":gc5", ":a n1", ":gr5"}},
      {"a jump to a missing label starts again at line 1", {":a n1", ":gr77"}},
      {"a jump back over the start", {":g-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.body);
    reader->click();
    ASSERT_TRUE(engine().ended());
    ASSERT_EQ(pf().dialogs.shown.size(), 1u) << toUtf8(pf().dialogs.shown[1].text);
    const std::u16string& text = pf().dialogs.shown[0].text;
    EXPECT_EQ(text.rfind(u"実行時エラー '18'\r\n", 0), 0u) << toUtf8(text);
    // Named by its place in the scenario file (a line of the circle).
    EXPECT_NE(text.find(u"tova_data/tovalune.dat:"), std::u16string::npos) << toUtf8(text);
    EXPECT_EQ(pf().dialogs.shown[0].title, u"エラー発生！");
    EXPECT_NE(engine().exitCode(), 0);
    // The report ends the program as its report does: the read marks kept.
    EXPECT_EQ(marks().size(), static_cast<std::size_t>(kMaxLines + 1));
    reader.reset();
    fs::remove(folder.data() / "Rech.dat");
  }
}

TEST_F(StayingAlive, ALongStepLetsTheWindowInAndHeedsShiftEscAndTheCloseBox) {
  // Shift+Esc held while the circle runs: the program ends at once, without
  // a report, and the marks are saved.
  start({"始め。", ":gc5", ":gr5"});
  engine().loopLineLimit = 100'000'000;
  pf().keyboard.down = {vk::Shift, vk::Escape};
  reader->click();
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(engine().exitCode(), 0);
  EXPECT_TRUE(pf().dialogs.shown.empty());
  EXPECT_GE(pf().window.eventsProcessed, 2);
  EXPECT_EQ(marks().size(), static_cast<std::size_t>(kMaxLines + 1));

  // The close box clicked while the circle runs.
  reader.reset();
  start({"始め。", ":gc5", ":gr5"});
  engine().loopLineLimit = 100'000'000;
  pf().window.onProcessEvents = [this] { engine().dispatch(EventKind::Close, [this] { engine().Form_Close(); }); };
  reader->click();
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(engine().exitCode(), 0);
  EXPECT_TRUE(pf().dialogs.shown.empty());
}

TEST_F(StayingAlive, EveryWaitCanBeLeft) {
  // The stopwatch wait of about 2^31 ms, the plain wait, a letter delay.
  const std::vector<std::string> waits[] = {
      {"始め。", ":wc1", ":wt1,2147483647", "次。"},
      {"始め。", ":w30000", "次。"},
      {"始め。", ":t30000", "次の文。"},
  };
  enum How { ShiftEsc, CloseBox, QuitItem };
  for (const auto& body : waits) {
    for (How how : {ShiftEsc, CloseBox, QuitItem}) {
      SCOPED_TRACE(body[2] + " left by " + std::to_string(how));
      start(body);
      const std::uint32_t t0 = pf().clock.now;
      bool done = false;
      pf().clock.onWait = [&, this](std::uint32_t) {
        if (done) return;  // the first wait after the click
        done = true;
        if (how == ShiftEsc) pf().keyboard.down = {vk::Shift, vk::Escape};
        if (how == CloseBox) engine().dispatch(EventKind::Close, [this] { engine().Form_Close(); });
        if (how == QuitItem) engine().MenuClick(engine().menus["Exit1"]);
      };
      reader->click();
      EXPECT_TRUE(engine().ended());
      EXPECT_EQ(engine().exitCode(), 0);
      EXPECT_LT(pf().clock.now - t0, 5000u) << "the wait ran on";
      EXPECT_EQ(pf().dialogs.shown.size(), how == QuitItem ? 1u : 0u);
      EXPECT_EQ(marks().size(), static_cast<std::size_t>(kMaxLines + 1));
      reader.reset();
      fs::remove(folder.data() / "Rech.dat");
    }
  }
}

TEST_F(StayingAlive, AQuitItemAnsweredCancelLetsTheWaitRunOnAndIsNotAskedAgain) {
  start({"始め。", ":w3000", "次。"});
  bool clicked = false;
  pf().clock.onWait = [&, this](std::uint32_t) {
    if (clicked) return;
    clicked = true;
    engine().MenuClick(engine().menus["Exit1"]);
  };
  pf().dialogs.answers = {MsgResult::Cancel};
  const std::uint32_t t0 = pf().clock.now;
  reader->click();
  EXPECT_FALSE(engine().ended());
  ASSERT_EQ(pf().dialogs.shown.size(), 1u) << toUtf8(pf().dialogs.shown[1].text);
  EXPECT_EQ(pf().dialogs.shown[0].title, u"終了確認");
  EXPECT_GE(pf().clock.now - t0, 3000u);
  EXPECT_NE(reader->drawn().find(u"次。"), std::u16string::npos);
}

TEST_F(StayingAlive, WhateverAServiceThrowsEndsInAReport) {
  struct Case {
    const char* name;
    std::function<void()> failure;
    int number;
  };
  const Case cases[] = {
      {"a library's exception", [] { throw std::runtime_error("read error"); }, err::Internal},
      {"memory", [] { throw std::bad_alloc(); }, err::OutOfMemory},
      {"anything else", [] { throw 42; }, err::Internal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Inside a step (the clock fails in a letter delay): the step's report,
    // which ends the program with the marks saved.
    start({"始め。", "次。"});
    pf().clock.onWait = [&](std::uint32_t) { c.failure(); };
    reader->click();
    ASSERT_TRUE(engine().ended());
    ASSERT_EQ(pf().dialogs.shown.size(), 1u);
    EXPECT_EQ(pf().dialogs.shown[0].text.rfind(u"実行時エラー '" + fromUtf8(std::to_string(c.number)) + u"'", 0), 0u)
        << toUtf8(pf().dialogs.shown[0].text);
    EXPECT_NE(engine().exitCode(), 0);
    reader.reset();
    // Outside a step: the plain report.
    start({"始め。"});
    reader->run(c.failure);
    ASSERT_TRUE(engine().ended());
    ASSERT_EQ(pf().dialogs.shown.size(), 1u);
    EXPECT_EQ(pf().dialogs.shown[0].text.rfind(u"実行時エラー '" + fromUtf8(std::to_string(c.number)) + u"'", 0), 0u);
    reader.reset();
  }
}

TEST_F(StayingAlive, EveryErrorNumberHasItsMeaningAndDetailsAreShortened) {
  for (int number : err::kAll) {
    SCOPED_TRACE(number);
    start({"始め。"});
    reader->run([number] { throw RuntimeError(number); });
    ASSERT_EQ(pf().dialogs.shown.size(), 1u);
    const std::u16string& text = pf().dialogs.shown[0].text;
    const std::u16string head = u"実行時エラー '" + fromUtf8(std::to_string(number)) + u"'\r\n";
    ASSERT_EQ(text.rfind(head, 0), 0u);
    const std::u16string meaning = text.substr(head.size(), text.find(u"\r\n", head.size()) - head.size());
    EXPECT_GE(meaning.size(), 4u) << "no meaning for " << number;
    reader.reset();
  }
  // A bad line of 10 MB goes into the box as its first few hundred letters.
  start({"始め。"});
  reader->run([] { throw RuntimeError(err::TypeMismatch, "line 5: " + std::string(10'000'000, 'x')); });
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  EXPECT_LT(pf().dialogs.shown[0].text.size(), 1000u);
  EXPECT_NE(pf().dialogs.shown[0].text.find(u"line 5: xxx"), std::u16string::npos);
}

}  // namespace
}  // namespace tova
