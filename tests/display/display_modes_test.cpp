// The screen modes on the fake platform: the full-screen sizes and the normal
// window from the menu, the layout of each, the order of what is asked of the
// window, the page redraw, the start on a 640-pixel desktop, the menus at the
// top edge and the desktop restore at closing.
#include <gtest/gtest.h>

#include "support/Harness.h"

namespace tova::test {
namespace {

class DisplayModes : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeScenario(scenario({":gc1", "一行目の文。", "二行目の文。"}));
    reader = std::make_unique<Reader>(folder);
  }
  void start() {
    reader->start();
    reader->drawn();
  }
  void choose(const char* item) {
    reader->pf.clock.now += 100;
    reader->run([this, item] { menus()[item].onClick(); });
  }
  std::vector<std::string> checked() {
    std::vector<std::string> out;
    for (const char* i : {"NomalGamen", "Zengamen640480", "Zengamen800600", "Zengamen1024768"})
      if (menus()[i].checked()) out.push_back(i);
    return out;
  }
  bool topMenusVisible() {
    int n = 0;
    for (const char* item : kTopMenuItems) n += menus()[item].visible() ? 1 : 0;
    EXPECT_TRUE(n == 0 || n == 6) << "the six top menus come and go together";
    return n == 6;
  }
  MenuModel& menus() { return reader->engine->menus; }
  fake::FakeWindow& window() { return reader->pf.window; }
  Engine& engine() { return *reader->engine; }
  EngineState& st() { return reader->st(); }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(DisplayModes, EachFullScreenSizeLaysOutItsVirtualScreen) {
  struct Case {
    const char* item;
    int w, h;
    double left, top;
    float narrowing, textLeft;
  };
  const Case cases[] = {
      {"Zengamen800600", 800, 600, (12000 - 10450) / 2.0, (9000 - 7002) / 3.0, 0, 0},
      {"Zengamen640480", 640, 480, (9600 - 10450) / 2.0, 50, 2, 25},  // cut at both sides, top stays
      {"Zengamen1024768", 1024, 768, (15360 - 10450) / 2.0, (11520 - 7002) / 3.0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    DataFolder f;
    f.writeScenario(scenario({":gc1", "一行目の文。"}));
    Reader r(f);
    r.start();
    r.drawn();
    r.pf.clock.now += 100;
    r.run([&] { r.engine->menus[c.item].onClick(); });
    EXPECT_EQ(r.pf.window.log, (std::vector<std::string>{"display " + std::to_string(c.w) + "x" + std::to_string(c.h),
                                                          "title bar off", "full screen"}));
    EXPECT_EQ(r.pf.window.displayWidth(), c.w);
    for (Surface* s : {r.engine->Picture1.get(), r.engine->Picture5.get()}) {
      EXPECT_FALSE(s->border());
      EXPECT_DOUBLE_EQ(s->left(), c.left) << s->name();
      EXPECT_DOUBLE_EQ(s->top(), c.top) << s->name();
    }
    EXPECT_EQ(r.st().LetterNarrowing, c.narrowing);
    EXPECT_EQ(r.st().TextLeft, c.textLeft);
    EXPECT_EQ(r.pf.window.backColor, kWindowText);
    EXPECT_TRUE(r.engine->menus[c.item].checked());
    EXPECT_FALSE(r.engine->menus["NomalGamen"].checked());
    for (const char* item : kTopMenuItems) EXPECT_FALSE(r.engine->menus[item].visible()) << item;
    // The page is drawn again up to where the reader stands.
    EXPECT_EQ(r.drawn(), u"一行目の文。\n");
    EXPECT_EQ(r.st().ReplayMode, 0);
  }
}

// A story whose first line is text: the reader stands on line 1, where page
// 1's replay does not reach. The redraw of a mode switch used to run on
// through the whole scenario into run-time error 9.
TEST_F(DisplayModes, ASwitchOnATextFirstLineRedrawsAndReadsOn) {
  for (const char* item : {"Zengamen800600", "NomalGamen"}) {
    SCOPED_TRACE(item);
    DataFolder f;
    f.writeScenario(scenario({"一行目の文。", "二行目の文。", ":ee"}));
    Reader r(f);
    r.start();
    r.drawn();
    ASSERT_EQ(r.st().LineNo, 1);
    r.pf.clock.now += 100;
    if (std::string_view(item) == "NomalGamen") r.run([&] { r.engine->menus["Zengamen640480"].onClick(); });
    r.pf.clock.now += 100;
    r.run([&] { r.engine->menus[item].onClick(); });
    EXPECT_TRUE(r.pf.dialogs.shown.empty()) << "no error box";
    EXPECT_FALSE(r.engine->ended());
    EXPECT_EQ(r.st().LineNo, 1);
    EXPECT_EQ(r.st().ReplayMode, 0);
    r.pf.clock.now += 1000;
    r.click();
    EXPECT_EQ(r.st().LineNo, 2) << "the next click reads the second line";
  }
}

TEST_F(DisplayModes, BetweenFullScreenSizesAndBackToTheWindow) {
  start();
  choose("Zengamen800600");
  choose("Zengamen640480");
  EXPECT_EQ(checked(), std::vector<std::string>{"Zengamen640480"});
  EXPECT_FALSE(window().titleBar()) << "the title bar stays off between full-screen sizes";
  EXPECT_EQ(st().TextLeft, 25);
  EXPECT_EQ(reader->drawn(), u"一行目の文。\n一行目の文。\n");

  window().log.clear();
  // The player brings the menus back to choose the window.
  reader->run([this] { engine().Form_MouseMove(0, 0, 3000, 0); });
  choose("NomalGamen");
  EXPECT_EQ(window().log, (std::vector<std::string>{"title bar on", "normal", "display 1024x768"}));
  EXPECT_EQ(checked(), std::vector<std::string>{"NomalGamen"});
  EXPECT_EQ(window().displayWidth(), 1024) << "the virtual screen has ended";
  EXPECT_EQ(window().widthTw, 10520);
  EXPECT_EQ(window().heightTw, 7700);
  EXPECT_EQ(window().backColor, kActiveBorder);
  for (Surface* s : {engine().Picture1.get(), engine().Picture5.get()}) {
    EXPECT_TRUE(s->border());
    EXPECT_EQ(s->left(), 0);
    EXPECT_EQ(s->top(), 0);
  }
  EXPECT_EQ(st().LetterNarrowing, 0);
  EXPECT_EQ(st().TextLeft, 0);
  EXPECT_TRUE(topMenusVisible());
  EXPECT_EQ(reader->drawn(), u"一行目の文。\n");
}

TEST_F(DisplayModes, TheCheckedModeAndAReplayChangeNothing) {
  start();
  choose("NomalGamen");
  EXPECT_TRUE(window().log.empty());
  EXPECT_TRUE(reader->drawn().empty());
  choose("Zengamen800600");
  window().log.clear();
  reader->drawn();
  choose("Zengamen800600");
  EXPECT_TRUE(window().log.empty());
  EXPECT_TRUE(reader->drawn().empty()) << "no redraw";

  st().ReplayMode = 1;  // read-back
  choose("Zengamen1024768");
  choose("NomalGamen");
  EXPECT_TRUE(window().log.empty());
  EXPECT_EQ(checked(), std::vector<std::string>{"Zengamen800600"});
}

TEST_F(DisplayModes, MenusComeAtTheTopEdgeInFullScreenOnly) {
  start();
  reader->run([this] { engine().Form_MouseMove(0, 0, 3000, 0); });
  EXPECT_TRUE(topMenusVisible());
  choose("Zengamen800600");
  EXPECT_FALSE(topMenusVisible());
  struct Move {
    float y;
    bool shown;
  };
  // Twips of the virtual screen; negative: the bar above it on the monitor.
  // The whole black band above the picture counts as the top edge.
  const float top = static_cast<float>(engine().Picture1->top());
  ASSERT_GT(top, 300);
  const Move moves[] = {{0, true},         {top + 1, false}, {200, true},  {top + 1, false},
                        {top - 1, true},   {-90, true},      {3000, false}};
  for (const auto& m : moves) {
    reader->run([&] { engine().Form_MouseMove(0, 0, 1000, m.y); });
    EXPECT_EQ(topMenusVisible(), m.shown) << m.y;
    EXPECT_EQ(st().MouseY, m.y);
  }
  // Over the picture they go too.
  reader->run([&] { engine().Form_MouseMove(0, 0, 1000, 0); });
  reader->run([&] { engine().Picture1_MouseMove(0, 0, 100, 100); });
  EXPECT_FALSE(topMenusVisible());
}

TEST_F(DisplayModes, ADesktop640PixelsWideStartsInFullScreen) {
  window().desktopW = 640;
  window().desktopH = 480;
  reader->start();
  EXPECT_EQ(window().state, WindowState::Maximized);
  EXPECT_FALSE(window().titleBar());
  EXPECT_EQ(checked(), std::vector<std::string>{"Zengamen640480"});
  EXPECT_FALSE(menus()["NomalGamen"].enabled());
  EXPECT_EQ(st().LetterNarrowing, 2);
  EXPECT_EQ(st().TextLeft, 25);
  EXPECT_EQ(engine().Picture1->top(), 0);
  EXPECT_EQ(engine().Picture1->left(), (9600 - 10450) / 2.0);
  EXPECT_TRUE(std::find(window().log.begin(), window().log.end(), "display 640x480") == window().log.end())
      << "no display change";
  // The story starts at once, in the margin of this mode.
  EXPECT_EQ(reader->drawn(), u"一行目の文。\n");
  // The other sizes are still there.
  choose("Zengamen800600");
  EXPECT_EQ(checked(), std::vector<std::string>{"Zengamen800600"});
  EXPECT_EQ(window().displayWidth(), 800);
  EXPECT_EQ(st().TextLeft, 0);
}

TEST_F(DisplayModes, ClosingInFullScreenEndsTheVirtualScreen) {
  start();
  choose("Zengamen640480");
  window().log.clear();
  reader->run([this] { engine().EndProgram(); });
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(window().displayWidth(), 1024);
  EXPECT_EQ(window().log, std::vector<std::string>{"display 1024x768"});
  EXPECT_TRUE(window().closed);
}

}  // namespace
}  // namespace tova::test
