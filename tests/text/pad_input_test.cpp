// The gamepad on the engine's screens: each button does what its key, click
// or menu item does in every state (title, reading, choices, read-back,
// hidden text, fast-forward, the bookmark screen, full screen); the arrow
// keys and the pad move one highlight over the choices and the slot rows;
// the handheld's offer of full screen.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Engine.h"
#include "platform/qt/ImageSurface.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

// Three pages, then three choices jumping 1, 2 or 3 lines on.
const std::vector<std::string> kChoices = {":dn", "1一@", "2一@", "3一。", ":hf3,ア,1,イ,2,ウ,3", "一つ目。", "二つ目。",
                                           "三つ目。", ":e"};

class Pad : public ::testing::Test {
 public:
  Reader& open(const std::vector<std::string>& body, std::function<void(Reader&)> before = {}) {
    reader.reset();
    folder.writeScenario(scenario(body));
    reader = std::make_unique<Reader>(folder);
    reader->pf.pads.pads = 1;
    // A large screen: the handheld's offer of full screen stays out of the way.
    reader->pf.window.desktopW = 1920;
    reader->pf.window.desktopH = 1080;
    if (before) before(*reader);
    reader->start();
    return *reader;
  }
  EngineState& st() { return reader->st(); }
  Engine& eng() { return *reader->engine; }
  void press(PadButton b) {
    reader->pf.clock.now += 100;
    reader->run([this, b] { eng().Pad_ButtonDown(b); });
  }
  void clicks(int n) {
    for (int i = 0; i < n; ++i) reader->click();
  }
  void tick() {
    reader->pf.clock.now += 100;
    eng().dispatch(EventKind::Timer, [this] { eng().Timer1_Timer(); });
  }
  std::u16string lastBox() {
    auto& shown = reader->pf.dialogs.shown;
    return shown.empty() ? u"" : shown.back().text;
  }
  DataFolder folder;
  std::unique_ptr<Reader> reader;
  int32 mark = 0;  // a line to compare with
};

// What a button did, as the test sees it afterwards.
struct Case {
  const char* state;
  std::function<void(Pad&)> into;  // brings the reader into the state
  PadButton button;
  const char* what;
  std::function<bool(Pad&)> done;
};

TEST_F(Pad, EachButtonDoesWhatItsKeyDoesInEachState) {
  auto page2 = [](Pad& t) {
    t.open(pages(5));
    t.clicks(2);
  };
  auto readBack = [](Pad& t) {  // page 4, showing page 2
    t.open(pages(6));
    t.clicks(6);
    t.reader->key(vk::Subtract);
    t.reader->key(vk::Subtract);
  };
  auto hidden = [=](Pad& t) {
    page2(t);
    t.reader->key(vk::Decimal);
  };
  auto choices = [](Pad& t) {
    t.open(kChoices);
    t.clicks(3);
  };
  auto saveScreen = [=](Pad& t) {
    page2(t);
    t.reader->run([&t] { t.eng().save_Click(); });
  };
  auto fullScreen = [=](Pad& t) {
    page2(t);
    t.reader->run([&t] { t.eng().Zengamen800600_Click(); });
    t.reader->key(vk::Return);  // the page drawn again in the new layout
    t.mark = t.st().LineNo;
  };
  const int32 page2Line = 4;  // ":dn", then page 1's two lines, then "2一。"
  const std::vector<Case> cases = {
      {"title", [](Pad& t) { t.open(pages(5)); }, PadButton::B, "no popup on the first page",
       [](Pad& t) { return t.reader->pf.window.popups.empty(); }},
      {"reading", page2, PadButton::A, "reads on as Enter",
       [=](Pad& t) { return t.st().LineNo == page2Line + 1; }},
      {"reading", page2, PadButton::Down, "reads on as the down arrow",
       [=](Pad& t) { return t.st().LineNo == page2Line + 1; }},
      {"reading", page2, PadButton::B, "the popup, as the right button",
       [](Pad& t) { return t.reader->pf.window.popups.size() == 1; }},
      {"reading", page2, PadButton::X, "hides the text",
       [](Pad& t) { return t.st().TextHidden == 1; }},
      {"reading", page2, PadButton::Y, "auto mode on", [](Pad& t) { return t.eng().autoRead(); }},
      {"reading", page2, PadButton::Up, "one page back, as the up arrow",
       [](Pad& t) { return t.st().ReplayMode == 1 && t.st().ReplayPage == 1; }},
      {"reading", page2, PadButton::LeftShoulder, "one page back, as [",
       [](Pad& t) { return t.st().ReplayMode == 1 && t.st().ReplayPage == 1; }},
      {"reading", page2, PadButton::Start, "the menu bar opens",
       [](Pad& t) { return !t.reader->pf.window.log.empty() && t.reader->pf.window.log.back() == "menu bar opened"; }},
      {"reading", page2, PadButton::Back, "the bookmark screen to load",
       [](Pad& t) { return t.eng().Picture5->visible() && t.st().BookmarkScreenMode == 2; }},
      {"reading", page2, PadButton::Left, "nothing",
       [=](Pad& t) { return t.st().LineNo == page2Line && t.st().ReplayMode == 0; }},
      {"read-back", readBack, PadButton::RightShoulder, "one page forward",
       [](Pad& t) { return t.st().ReplayMode == 1 && t.st().ReplayPage == 3; }},
      {"read-back", readBack, PadButton::B, "back to the current page, as Enter",
       [](Pad& t) { return t.st().ReplayMode == 0 && t.st().PageNo == 4 && t.reader->pf.window.popups.empty(); }},
      {"hidden text", hidden, PadButton::A, "shows the text and reads no further",
       [=](Pad& t) { return t.st().TextHidden == 0 && t.st().LineNo == page2Line; }},
      {"hidden text", hidden, PadButton::B, "shows the text, no popup",
       [](Pad& t) { return t.st().TextHidden == 0 && t.reader->pf.window.popups.empty(); }},
      {"choices", choices, PadButton::A, "nothing before the highlight moves",
       [](Pad& t) { return t.st().ChoiceCount == 3; }},
      {"choices", choices, PadButton::B, "no popup while choices wait",
       [](Pad& t) { return t.reader->pf.window.popups.empty() && t.st().ChoiceCount == 3; }},
      {"choices", choices, PadButton::Down, "the highlight on the first choice",
       [](Pad& t) { return t.st().ChoiceHover == 1 && t.st().ChoiceCount == 3; }},
      {"choices", choices, PadButton::Up, "the highlight on the first choice",
       [](Pad& t) { return t.st().ChoiceHover == 1; }},
      {"bookmark screen", saveScreen, PadButton::B, "closes it",
       [](Pad& t) { return !t.eng().Picture5->visible(); }},
      {"bookmark screen", saveScreen, PadButton::RightShoulder, "slots 6-10",
       [](Pad& t) { return t.eng().Picture5->visible() && t.st().SlotBase == 5; }},
      {"bookmark screen", saveScreen, PadButton::A, "nothing before a row is chosen",
       [](Pad& t) { return t.eng().Picture5->visible() && t.reader->pf.dialogs.shown.empty(); }},
      {"bookmark screen", saveScreen, PadButton::X, "nothing",
       [](Pad& t) { return t.eng().Picture5->visible() && t.st().TextHidden == 0; }},
      {"full screen", fullScreen, PadButton::Start, "the menus show and the bar opens",
       [](Pad& t) {
         return t.eng().menus["Siorin"].visible() && t.reader->pf.window.log.back() == "menu bar opened";
       }},
      {"full screen", fullScreen, PadButton::A, "reads on",
       [](Pad& t) { return t.st().LineNo == t.mark + 1; }},
  };
  for (const Case& c : cases) {
    c.into(*this);
    reader->pf.dialogs.shown.clear();
    press(c.button);
    EXPECT_TRUE(c.done(*this)) << c.state << ", button " << static_cast<int>(c.button) << ": " << c.what;
  }
}

TEST_F(Pad, TheFastForwardAndTheCtrlSkipFollowTheHeldButtons) {
  // The left trigger starts the fast-forward; A held stops it as Enter held does.
  open(pages(20));
  clicks(2);
  for (int32 i = 1; i < 30; ++i) st().ReadMarks(i) = 1;
  press(PadButton::LeftTrigger);
  ASSERT_EQ(st().SkipMode, 1);
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_GT(st().PageNo, 3);
  reader->pf.pads.held.insert(PadButton::A);
  tick();
  EXPECT_EQ(st().SkipMode, 0);
  reader->pf.pads.held.clear();

  // The right trigger held skips as Ctrl does, and its release stops it.
  open(pages(20));
  clicks(2);
  for (int32 i = 1; i < 25000; ++i) st().ReadMarks(i) = 1;
  eng().onLetter = [this](const Text& letter, int) {
    if (letter == u"7") reader->pf.pads.held.erase(PadButton::RightTrigger);
  };
  reader->pf.pads.held.insert(PadButton::RightTrigger);
  press(PadButton::RightTrigger);
  eng().onLetter = nullptr;
  EXPECT_EQ(st().SkipMode, 0);
  EXPECT_EQ(st().PageNo, 7);
}

TEST_F(Pad, TheArrowKeysAndThePadMoveOneHighlightThatEnterPicks) {
  struct Pick {
    std::vector<int> moves;  // +1 down, -1 up
    int16 highlighted;
    const char16_t* taken;
  };
  const std::vector<Pick> picks = {
      {{1}, 1, u":g1"},           // the first move lands on the first choice
      {{1, 1}, 2, u":g2"},
      {{1, 1, 1, 1}, 1, u":g1"},  // round from the last to the first
      {{1, -1}, 3, u":g3"},       // and from the first to the last
  };
  for (bool byPad : {false, true}) {
    for (const Pick& p : picks) {
      open(kChoices);
      clicks(3);
      ASSERT_EQ(st().ChoiceCount, 3);
      const int32 choiceLine = st().LineNo;
      for (int m : p.moves) {
        if (byPad) press(m > 0 ? PadButton::Down : PadButton::Up);
        else reader->key(m > 0 ? vk::Down : vk::Up);
      }
      EXPECT_EQ(st().ChoiceHover, p.highlighted);
      if (byPad) press(PadButton::A);
      else reader->key(vk::Return);
      EXPECT_EQ(st().ChoiceCount, 0);
      EXPECT_EQ(st().ScriptLines(choiceLine), p.taken) << (byPad ? "pad" : "keys");
    }
  }
}

TEST_F(Pad, TheMouseHoverAndThePadHighlightAreOneHighlight) {
  open(kChoices);
  clicks(3);
  const int32 choiceLine = st().LineNo;
  // The mouse rests on the second row; the pad moves on from there.
  const float row2 = st().ChoiceTop + 1.5f * st().ChoiceLineHeight;
  reader->run([&] { eng().Picture1_MouseMove(0, 0, 100, row2); });
  ASSERT_EQ(st().ChoiceHover, 2);
  press(PadButton::Down);
  EXPECT_EQ(st().ChoiceHover, 3);
  // Digits still pick whatever is highlighted.
  reader->pf.keyboard.down.insert(vk::Digit0 + 1);
  reader->key(vk::Digit0 + 1);
  EXPECT_EQ(st().ScriptLines(choiceLine), u":g1");
}

TEST_F(Pad, TheHighlightShowsAsTheMouseHoverDoes) {
  // The pad's band on row 2 leaves the same pixels as the mouse over row 2.
  auto screenWith = [&](bool byPad) {
    open(kChoices);
    clicks(3);
    if (byPad) {
      press(PadButton::Down);
      press(PadButton::Down);
    } else {
      reader->run([&] { eng().Picture1_MouseMove(0, 0, 100, st().ChoiceTop + 1.5f * st().ChoiceLineHeight); });
    }
    return dynamic_cast<qtp::ImageSurface&>(*eng().Picture1).shown().copy();
  };
  const QImage mouse = screenWith(false);
  const QImage pad = screenWith(true);
  EXPECT_TRUE(mouse == pad);
}

TEST_F(Pad, TheBookmarkScreenIsReadByRowsAndPicksWithItsQuestion) {
  // Save: down twice is row 2; A asks as the mouse does, and saves slot 2.
  open(pages(5));
  clicks(2);
  reader->run([&] { eng().save_Click(); });
  press(PadButton::Down);
  press(PadButton::Down);
  press(PadButton::A);
  ASSERT_EQ(reader->pf.dialogs.shown.size(), 1u);
  EXPECT_EQ(lastBox(), u"しおりをはさんでもよろしいですか？");
  EXPECT_TRUE(std::filesystem::exists(folder.data() / "save2.dat"));
  EXPECT_FALSE(eng().Picture5->visible());

  // Load from the second five: up from nothing is row 1, the shoulder turns
  // to slots 6-10 and keeps the row; A asks, and B on a question-free
  // screen closes it.
  clicks(2);
  reader->run([&] { eng().save_Click(); });
  press(PadButton::RightShoulder);
  press(PadButton::Up);
  press(PadButton::Up);  // round to row 5: slot 10
  press(PadButton::A);
  EXPECT_TRUE(std::filesystem::exists(folder.data() / "save10.dat"));
  const int32 savedLine = st().LineNo;
  clicks(2);
  press(PadButton::Back);
  ASSERT_TRUE(eng().Picture5->visible());
  press(PadButton::Right);
  press(PadButton::Up);
  press(PadButton::Up);
  press(PadButton::A);
  EXPECT_EQ(lastBox(), u"ここから読んでもよろしいですか？");
  EXPECT_FALSE(eng().Picture5->visible());
  EXPECT_EQ(st().LineNo, savedLine);
}

TEST_F(Pad, BOnTheTitlesLoadScreenBringsBackTheTitlesChoices) {
  // As Esc does: the screen closes, nothing asked (the title's choices coming
  // back is checked with Esc's).
  open({":df", "タイトル。", ":dl", "一。"});
  clicks(1);
  ASSERT_TRUE(eng().Picture5->visible());
  ASSERT_EQ(st().RestrictedMode, 1);
  press(PadButton::B);
  EXPECT_FALSE(eng().Picture5->visible());
  EXPECT_TRUE(reader->pf.dialogs.shown.empty());
  EXPECT_TRUE(eng().Timer2.enabled());
}

TEST_F(Pad, AHandheldWithAPadIsOfferedFullScreenMedium) {
  struct Start {
    int width, height, pads;
    MsgResult answer;
    bool asked, full;
    const char* remembered = "";  // the settings file's screen_mode, "" none
  };
  const std::vector<Start> starts = {
      {1280, 800, 1, MsgResult::Yes, true, true},
      {1280, 800, 1, MsgResult::No, true, false},
      {1280, 800, 0, MsgResult::Yes, false, false},  // no pad: no offer
      {1920, 1080, 2, MsgResult::Yes, false, false},  // a large screen: no offer
      {1024, 768, 1, MsgResult::Yes, true, true},
      // A mode chosen in an earlier run wins over the offer; a value the
      // reader does not know remembers nothing.
      {1280, 800, 1, MsgResult::Yes, false, false, "window"},
      {1280, 800, 1, MsgResult::Yes, false, true, "800"},
      {1280, 800, 1, MsgResult::Yes, true, true, "999"},
  };
  for (const Start& s : starts) {
    open(pages(3), [&](Reader& r) {
      r.pf.window.desktopW = s.width;
      r.pf.window.desktopH = s.height;
      r.pf.pads.pads = s.pads;
      r.pf.dialogs.answers.push_back(s.answer);
      if (*s.remembered == 0) return;
      const std::filesystem::path file = folder.root() / "settings.conf";
      std::ofstream(file) << "screen_mode=" << s.remembered << "\n";
      r.engine->settings = Settings(file.string());
      r.engine->settings.load();
    });
    const std::string at = std::to_string(s.width) + "x" + std::to_string(s.height) + " " + s.remembered;
    EXPECT_EQ(!reader->pf.dialogs.shown.empty() && reader->pf.dialogs.shown.front().title == u"全画面化", s.asked) << at;
    EXPECT_EQ(eng().menus["Zengamen800600"].checked(), s.full) << at;
    EXPECT_EQ(reader->pf.window.state == WindowState::Maximized, s.full) << at;
    // The story starts as it would in the window: the first page shows.
    EXPECT_EQ(st().ReplayMode, 0) << at;
    EXPECT_EQ(st().ScriptLines(st().LineNo), u"1一。") << at;
    clicks(1);
    EXPECT_EQ(st().ScriptLines(st().LineNo), u"1二@") << at;
  }
}

}  // namespace
}  // namespace tova::test
