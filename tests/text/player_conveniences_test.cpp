// The player's conveniences beyond the original keys: the reading keys, the
// fast skip while Ctrl is held, the auto mode, the text hook, and the return
// from read-back to a line the reader stood in the middle of.
#include <gtest/gtest.h>

#include <QImage>

#include "core/Engine.h"
#include "core/TextCodec.h"
#include "platform/qt/ImageSurface.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

class Player : public ::testing::Test {
 protected:
  Reader& open(const std::vector<std::string>& body) {
    reader.reset();  // a reader at a time: each one comes back to the folder it was started from
    folder.writeScenario(scenario(body));
    reader = std::make_unique<Reader>(folder);
    reader->start();
    return *reader;
  }
  EngineState& st() { return reader->st(); }
  Engine& eng() { return *reader->engine; }
  QImage screen() { return dynamic_cast<qtp::ImageSurface&>(*eng().Picture1).shown().copy(); }
  // The body line holding `text`.
  int32 lineOf(const std::u16string& text) {
    for (int32 i = 1; i < 25000; ++i)
      if (st().ScriptLines(i) == text) return i;
    ADD_FAILURE() << "no such line";
    return 0;
  }
  void markReadBefore(int32 line) {
    for (int32 i = 1; i < line; ++i) st().ReadMarks(i) = 1;
  }
  void tick(int times = 1) {
    for (int i = 0; i < times; ++i) {
      reader->pf.clock.now += 100;
      eng().dispatch(EventKind::Timer, [this] { eng().Timer1_Timer(); });
    }
  }
  void holdCtrl() {
    reader->pf.clock.now += 200;
    reader->pf.keyboard.down.insert(vk::Control);
    reader->run([this] { eng().Picture1_KeyDown(vk::Control, 2); });
  }
  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

// --- the 100 ms tick at rest ----------------------------------------------------------

TEST_F(Player, TheTickRestsOnlyWhileItHasNothingToLookAtAndEveryHandlerStirsIt) {
  open(pages(30));
  markReadBefore(lineOf(u"20二@"));
  int stirs = 0;
  eng().Timer1.onStir = [&] { ++stirs; };
  EXPECT_TRUE(eng().Timer1Quiet());  // a click wait: nothing to look at
  struct Case {
    const char* what;
    std::function<void()> on, off;
  };
  const Case cases[] = {
      {"Escape held, for Shift+Esc", [&] { reader->pf.keyboard.down.insert(vk::Escape); },
       [&] { reader->pf.keyboard.down.erase(vk::Escape); }},
      {"the auto mode", [&] { reader->run([&] { eng().SetAutoRead(true); }); },
       [&] { reader->run([&] { eng().SetAutoRead(false); }); }},
      {"a notice, until its time is up", [&] { reader->run([&] { eng().Notice(u"しおり"); }); },
       [&] {
         reader->pf.clock.now += Engine::kNoticeMs;
         tick();
       }},
      {"a music loop", [&] { st().LoopEndPos = 1000; }, [&] { st().LoopEndPos = 0; }},
      {"the fast-forward", [&] { reader->run([&] { eng().SkipRead_Main(); }); },
       [&] {
         for (int i = 0; i < 100 && st().SkipMode == 1; ++i) tick();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.on();
    EXPECT_FALSE(eng().Timer1Quiet());
    c.off();
    EXPECT_TRUE(eng().Timer1Quiet());
  }
  // Every handler, input or tick, stirred the tick on its way out.
  const int before = stirs;
  reader->click();
  EXPECT_EQ(stirs, before + 1);
  // The author's watch of the scenario file never rests.
  eng().EnterAuthorMode();
  EXPECT_FALSE(eng().Timer1Quiet());
}

// --- reading keys ---------------------------------------------------------------

TEST_F(Player, SpacePageDownAndDownReadOnAsEnterDoes) {
  for (int key : {vk::Return, vk::Space, vk::Next, vk::Down}) {
    open(pages(3));
    const int32 at = st().LineNo;
    reader->key(key);
    EXPECT_EQ(st().LineNo, at + 1) << key;
  }
}

TEST_F(Player, PageUpAndUpPageBackAsKeypadMinusDoes) {
  for (int key : {vk::Subtract, vk::Prior, vk::Up}) {
    open(pages(3));
    for (int i = 0; i < 3; ++i) reader->click();
    ASSERT_EQ(st().PageNo, 2);
    reader->key(key);
    EXPECT_EQ(st().ReplayMode, 1) << key;
    EXPECT_EQ(st().ReplayPage, 1) << key;
  }
}

TEST_F(Player, ReadingKeysDoNothingWhileChoicesWaitAndAnyKeyShowsHiddenText) {
  open({"一。", ":hf2,a,1,b,2", "二。", "三。"});
  reader->click();
  ASSERT_GT(st().ChoiceCount, 0);
  const int32 at = st().LineNo;
  reader->key(vk::Space);
  reader->key(vk::Next);
  EXPECT_EQ(st().LineNo, at);
  EXPECT_GT(st().ChoiceCount, 0);

  open(pages(2));
  reader->key(vk::Decimal);
  ASSERT_EQ(st().TextHidden, 1);
  const int32 line = st().LineNo;
  reader->key('X');
  EXPECT_EQ(st().TextHidden, 0);
  EXPECT_EQ(st().LineNo, line);  // the key only showed the text
}

// --- the Ctrl skip -----------------------------------------------------------------

TEST_F(Player, CtrlSkipStopsExactlyWhereTheFastForwardStops) {
  // The same story, the same read marks: once through the menu's fast-forward
  // on its 100 ms timer, once with Ctrl held. Both end on the same line of the
  // same page with the same screen.
  struct End {
    int32 line, page;
    int32 resume;
    QImage screen;
  };
  auto run = [&](bool ctrl) {
    open(pages(30));
    markReadBefore(lineOf(u"20二@"));
    if (ctrl) {
      holdCtrl();
    } else {
      reader->run([&] { eng().SkipRead_Main(); });
      for (int i = 0; i < 100 && st().SkipMode == 1; ++i) tick();
    }
    EXPECT_EQ(st().SkipMode, 0);
    return End{st().LineNo, st().PageNo, st().ResumeColumn, screen()};
  };
  const End timer = run(false);
  const End ctrl = run(true);
  EXPECT_EQ(ctrl.line, lineOf(u"20二@"));  // the first unread line ran, and the step stopped there
  EXPECT_EQ(ctrl.line, timer.line);
  EXPECT_EQ(ctrl.page, timer.page);
  EXPECT_EQ(ctrl.resume, timer.resume);
  EXPECT_TRUE(ctrl.screen == timer.screen);
  EXPECT_TRUE(eng().menus["Siorin"].enabled());
  EXPECT_EQ(st().FastText, 0);  // normal speed again
}

TEST_F(Player, CtrlSkipShowsAWholePageAtMostOncePerFrameAndNothingBetween) {
  // Drawing a letter takes a millisecond here, so a frame of 16 ms falls due
  // every few pages. Every frame shows a page as the text layer holds it;
  // the window is held between frames, and let go when the skip ends.
  open(pages(60));
  markReadBefore(lineOf(u"50二@"));
  auto& window = reader->pf.window;
  auto& clock = reader->pf.clock;
  std::uint32_t started = 0, lastFrame = 0;
  int frames = 0, letters = 0, lettersUnheld = 0, frameTooSoon = 0, framesNotWhole = 0;
  eng().onLetter = [&](const Text&, int) {
    clock.now += 1;
    ++letters;
    if (!window.framesHeld) ++lettersUnheld;
  };
  window.onFrame = [&] {
    ++frames;
    if (clock.now - lastFrame < 16) ++frameTooSoon;
    lastFrame = clock.now;
    const QImage shown = screen();
    const QImage layer = dynamic_cast<qtp::ImageSurface&>(*eng().Picture_pool2).shown();
    if (!(shown == layer.copy(0, 0, shown.width(), shown.height()))) ++framesNotWhole;
  };
  started = lastFrame = clock.now + 200;  // holding Ctrl comes 200 ms on
  const int shownBefore = window.framesShown;
  holdCtrl();
  eng().onLetter = nullptr;
  window.onFrame = nullptr;
  EXPECT_EQ(st().LineNo, lineOf(u"50二@"));
  EXPECT_GT(letters, 200);
  EXPECT_EQ(lettersUnheld, 0);
  EXPECT_EQ(frameTooSoon, 0);
  EXPECT_EQ(framesNotWhole, 0);
  EXPECT_GE(frames, 2);
  EXPECT_LE(frames, static_cast<int>((clock.now - started) / 16));
  EXPECT_FALSE(window.framesHeld);
  // The frames, and the release that shows the page where the skip ended,
  // no sooner than a frame after the last.
  EXPECT_EQ(window.framesShown - shownBefore, frames + 1);
  EXPECT_GE(clock.now - lastFrame, 16u);
}

TEST_F(Player, CtrlSkipEndsWhenCtrlIsReleasedAndAtAChoice) {
  open(pages(30));
  markReadBefore(25000);
  // Ctrl comes up while page 7 is drawn.
  eng().onLetter = [this](const Text& letter, int) {
    if (letter == u"7") reader->pf.keyboard.down.erase(vk::Control);
  };
  holdCtrl();
  EXPECT_EQ(st().SkipMode, 0);
  EXPECT_EQ(st().PageNo, 7);
  eng().onLetter = nullptr;

  open({":dn", "一。", "二。", ":hf2,a,1,b,2", "三。"});
  markReadBefore(25000);
  holdCtrl();
  EXPECT_EQ(st().SkipMode, 0);
  EXPECT_EQ(st().ChoiceCount, 2);
}

TEST_F(Player, CtrlSkipIsRefusedInReadBackAndWhereNothingIsRead) {
  open(pages(5));
  for (int i = 0; i < 3; ++i) reader->click();
  const int32 line = st().LineNo;
  holdCtrl();  // the next line is unread
  EXPECT_EQ(st().LineNo, line);
  EXPECT_EQ(st().SkipMode, 0);
  EXPECT_TRUE(eng().menus["Siorin"].enabled());

  markReadBefore(25000);
  reader->key(vk::Subtract);
  ASSERT_EQ(st().ReplayMode, 1);
  const int32 browsing = st().LineNo;
  holdCtrl();
  EXPECT_EQ(st().ReplayMode, 1);
  EXPECT_EQ(st().LineNo, browsing);
  EXPECT_EQ(st().SkipMode, 0);
}

// --- the auto mode ------------------------------------------------------------------

TEST_F(Player, AutoModeReadsOnAfterAPauseThatGrowsWithTheLetters) {
  open({":dn", "一二三四五六七八九十。", "次。", ":hf1,a,1", "後。"});
  reader->key(vk::A);
  ASSERT_TRUE(eng().autoRead());
  EXPECT_TRUE(eng().menus["AutoRead"].checked());
  // The first line showed 11 letters: 1000 + 11 x 50 ms from the last step,
  // or from turning the mode on when that came later.
  const std::uint32_t on = reader->pf.clock.now;
  ASSERT_GE(on, static_cast<std::uint32_t>(st().LastTick));
  EXPECT_EQ(eng().AutoReadPause(), 1550u);
  const int32 line = st().LineNo;
  reader->pf.clock.now = on + 1549;
  eng().dispatch(EventKind::Timer, [this] { eng().Timer1_Timer(); });
  EXPECT_EQ(st().LineNo, line);
  reader->pf.clock.now = on + 1550;
  eng().dispatch(EventKind::Timer, [this] { eng().Timer1_Timer(); });
  EXPECT_EQ(st().LineNo, line + 1);
  // Never past a choice: it waits there with the mode still on.
  tick(50);
  EXPECT_GT(st().ChoiceCount, 0);
  EXPECT_EQ(st().LineNo, lineOf(u":hf1,a,1"));
  EXPECT_TRUE(eng().autoRead());
  // The settings file learns the pause.
  EXPECT_EQ(eng().settings.getInt("auto_read_letter_ms", 0, 0, 1000), 50);
}

TEST_F(Player, AutoModeIsHeldByMenusAndReadBackAndEndedByAnyInput) {
  open(pages(5));
  reader->click();
  reader->click();
  reader->key(vk::A);
  const int32 line = st().LineNo;
  reader->pf.window.menuShown = true;
  tick(40);
  EXPECT_EQ(st().LineNo, line);
  reader->pf.window.menuShown = false;
  tick(5);  // the pause starts again when the menu closes
  EXPECT_EQ(st().LineNo, line);
  tick(20);
  EXPECT_GT(st().LineNo, line);

  reader->key(vk::Subtract);  // read-back: a key ends the mode
  EXPECT_FALSE(eng().autoRead());
  reader->run([&] { eng().menus["AutoRead"].onClick(); });
  ASSERT_TRUE(eng().autoRead());
  const int32 browsing = st().LineNo;
  tick(40);
  EXPECT_EQ(st().LineNo, browsing);  // never under read-back
  EXPECT_EQ(st().ReplayMode, 1);

  reader->click(100, 100, 2);
  EXPECT_FALSE(eng().autoRead());
  reader->run([&] { eng().menus["AutoRead"].onClick(); });
  reader->run([&] { eng().menus["HighSpeed"].onClick(); });
  EXPECT_FALSE(eng().autoRead());
  EXPECT_FALSE(eng().menus["AutoRead"].checked());
}

// --- the text hook --------------------------------------------------------------------

class RecordedText : public TextOut {
 public:
  void line(const std::u16string& t) override { lines.push_back(t); }
  void sentence(const std::u16string& t) override { sentences.push_back(t); }
  std::vector<std::u16string> lines, sentences;
};

TEST_F(Player, TheTextHookGetsEachRowAsShownAndEachStepAsASentence) {
  RecordedText out;
  folder.writeScenario(scenario({":dn", "あい>うえ。", "かき<く", "「けこ。」さし。すせ@", ":hf2,左へ,1,右へ,2", "た。",
                                 "ち。"}));
  reader = std::make_unique<Reader>(folder);
  eng().textOut = &out;
  reader->start();
  for (int i = 0; i < 3; ++i) reader->click();
  // A row that a click stops in the middle is one line all the same.
  const std::vector<std::u16string> rows = {u"あいうえ。", u"かきく", u"「けこ。」さし。すせ"};
  EXPECT_EQ(out.lines, rows);
  const std::vector<std::u16string> steps = {u"あい", u"うえ。", u"かきく「けこ。」さし。", u"すせ"};
  EXPECT_EQ(out.sentences, steps);
  reader->click();  // the next page: the choices
  EXPECT_EQ(out.lines.back(), u"2．右へ");
  EXPECT_EQ(out.sentences.back(), u"1．左へ2．右へ");
  // Read-back shows old text: nothing new is told.
  const std::size_t told = out.lines.size();
  reader->key(vk::Subtract);
  EXPECT_EQ(out.lines.size(), told);
}

TEST_F(Player, TheTextHookWritesTheSameRowsByClickByCtrlSkipAndByFastForward) {
  // Pages of rows a click stops in the middle of ("一。二"), read by clicks,
  // passed over by the Ctrl skip and by the menu's fast-forward: every way
  // writes one line per row shown.
  std::vector<std::string> body = {":dn"};
  for (int p = 1; p <= 4; ++p) {
    body.push_back(std::to_string(p) + "一。" + std::to_string(p) + "二");
    body.push_back(std::to_string(p) + "三。@");
  }
  body.push_back(":e");
  std::vector<std::u16string> expected;
  for (int p = 1; p <= 3; ++p) {
    const std::u16string n = fromUtf8(std::to_string(p));
    expected.push_back(n + u"一。" + n + u"二");
    expected.push_back(n + u"三。");
  }
  for (const char* way : {"clicks", "Ctrl skip", "fast-forward"}) {
    SCOPED_TRACE(way);
    RecordedText out;
    folder.writeScenario(scenario(body));
    reader.reset();
    reader = std::make_unique<Reader>(folder);
    eng().textOut = &out;
    reader->start();
    if (std::string(way) == "clicks") {
      while (st().PageNo < 4) reader->click();
    } else {
      markReadBefore(lineOf(u"4一。4二"));
      if (std::string(way) == "Ctrl skip") {
        holdCtrl();
      } else {
        reader->run([&] { eng().SkipRead_Main(); });
        for (int i = 0; i < 100 && st().SkipMode == 1; ++i) tick();
      }
    }
    // Wherever a skip stopped, clicks read on to page 4.
    for (int i = 0; i < 20 && st().PageNo < 4; ++i) reader->click();
    ASSERT_EQ(st().PageNo, 4);
    std::vector<std::u16string> rows(out.lines.begin(), out.lines.begin() + std::min<std::size_t>(6, out.lines.size()));
    EXPECT_EQ(rows, expected);
  }
}

// --- read-back and a stop inside a line ------------------------------------------------

TEST_F(Player, ReturningFromReadBackShowsALineStoppedInTheMiddleOnce) {
  // The reader stands after "二。" of "一二。三四"; read-back and back again
  // must show the page as it stood, and the next step goes on on the same row.
  const std::vector<std::string> body = {":dn", "前の頁@", "一二。三四", "五。", ":e"};
  open(body);
  reader->click();
  ASSERT_GT(st().ResumeColumn, 0);
  const QImage before = screen();
  reader->key(vk::Subtract);
  ASSERT_EQ(st().ReplayMode, 1);
  reader->key(vk::Return);
  ASSERT_EQ(st().ReplayMode, 0);
  EXPECT_TRUE(screen() == before);
  reader->drawn();
  reader->click();
  EXPECT_EQ(reader->drawn(), u"三四\n五。\n");
  const QImage browsed = screen();

  open(body);  // the same story read straight through
  for (int i = 0; i < 2; ++i) reader->click();
  EXPECT_TRUE(screen() == browsed);
}

}  // namespace
}  // namespace tova::test
