// Gamepads through SDL's game-controller layer, with SDL's virtual game
// controller as the pad: every input becomes its pad button, two pads count
// as one, a pad unplugged lets go of what it held; in the real window a pad
// plugged in and pulled out in the middle of a choice, menus and message
// boxes answering the pad as their own keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "platform/pad/SdlGamepads.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/PadRouter.h"
#include "support/Harness.h"

namespace tova {
namespace {

using pad::PadEvent;
using pad::SdlGamepads;

std::string describe(const std::vector<PadEvent>& events) {
  std::string s;
  for (const PadEvent& e : events) {
    static const char* kinds[] = {"down", "up", "connected", "disconnected"};
    s += std::string(kinds[e.kind]);
    if (e.kind == PadEvent::Down || e.kind == PadEvent::Up) s += " " + std::to_string(static_cast<int>(e.button));
    s += "; ";
  }
  return s;
}

class VirtualPads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pads.ready()) GTEST_SKIP() << "SDL's game controllers: " << pads.error();
  }
  std::vector<PadEvent> pumped() {
    pads.pump();
    return pads.takeEvents();
  }
  SdlGamepads pads;
};

TEST_F(VirtualPads, EveryButtonStickAndTriggerBecomesItsPadButton) {
  const int p = pads.attachVirtual("test pad");
  ASSERT_GE(p, 0) << pads.error();
  const auto connected = pumped();
  ASSERT_EQ(describe(connected), "connected; ");
  EXPECT_EQ(pads.connected(), 1);

  struct Input {
    const char* name;
    bool axis;
    int index, pressed;  // pressed: the axis value that presses it
    PadButton expected;
  };
  const std::vector<Input> inputs = {
      {"A", false, SDL_CONTROLLER_BUTTON_A, 1, PadButton::A},
      {"B", false, SDL_CONTROLLER_BUTTON_B, 1, PadButton::B},
      {"X", false, SDL_CONTROLLER_BUTTON_X, 1, PadButton::X},
      {"Y", false, SDL_CONTROLLER_BUTTON_Y, 1, PadButton::Y},
      {"Back", false, SDL_CONTROLLER_BUTTON_BACK, 1, PadButton::Back},
      {"Start", false, SDL_CONTROLLER_BUTTON_START, 1, PadButton::Start},
      {"left shoulder", false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1, PadButton::LeftShoulder},
      {"right shoulder", false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1, PadButton::RightShoulder},
      {"D-pad up", false, SDL_CONTROLLER_BUTTON_DPAD_UP, 1, PadButton::Up},
      {"D-pad down", false, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1, PadButton::Down},
      {"D-pad left", false, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1, PadButton::Left},
      {"D-pad right", false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1, PadButton::Right},
      {"left stick up", true, SDL_CONTROLLER_AXIS_LEFTY, -30000, PadButton::Up},
      {"left stick down", true, SDL_CONTROLLER_AXIS_LEFTY, 30000, PadButton::Down},
      {"right stick left", true, SDL_CONTROLLER_AXIS_RIGHTX, -30000, PadButton::Left},
      {"right stick right", true, SDL_CONTROLLER_AXIS_RIGHTX, 30000, PadButton::Right},
      {"left trigger", true, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, PadButton::LeftTrigger},
      {"right trigger", true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, PadButton::RightTrigger},
  };
  const std::string none;
  for (const Input& in : inputs) {
    auto set = [&](bool down) {
      if (in.axis) pads.setVirtualAxis(p, in.index, down ? in.pressed : 0);
      else pads.setVirtualButton(p, in.index, down);
    };
    set(true);
    const auto down = pumped();
    ASSERT_EQ(down.size(), 1u) << in.name << ": " << describe(down);
    EXPECT_EQ(down[0].kind, PadEvent::Down) << in.name;
    EXPECT_EQ(down[0].button, in.expected) << in.name;
    EXPECT_TRUE(pads.isHeld(in.expected)) << in.name;
    set(false);
    const auto up = pumped();
    ASSERT_EQ(up.size(), 1u) << in.name << ": " << describe(up);
    EXPECT_EQ(up[0].kind, PadEvent::Up) << in.name;
    EXPECT_FALSE(pads.isHeld(in.expected)) << in.name;
  }
}

TEST_F(VirtualPads, AStickNearTheMiddleOrATriggerTouchedPressesNothing) {
  const int p = pads.attachVirtual("test pad");
  pumped();
  // A quarter of the way: nothing; past half: pressed; back to a third: still
  // held (no flicker); in the middle: let go.
  pads.setVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTX, 8000);
  pads.setVirtualAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000);
  EXPECT_EQ(describe(pumped()), "");
  pads.setVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTX, 20000);
  EXPECT_EQ(describe(pumped()), "down " + std::to_string(static_cast<int>(PadButton::Right)) + "; ");
  pads.setVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTX, 11000);
  EXPECT_EQ(describe(pumped()), "");
  pads.setVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(describe(pumped()), "up " + std::to_string(static_cast<int>(PadButton::Right)) + "; ");
}

TEST_F(VirtualPads, TwoPadsAtOnceHoldAButtonUntilTheLastLetsGo) {
  const int p1 = pads.attachVirtual("first pad");
  const int p2 = pads.attachVirtual("second pad");
  EXPECT_EQ(describe(pumped()), "connected; connected; ");
  EXPECT_EQ(pads.connected(), 2);
  const std::string downA = "down " + std::to_string(static_cast<int>(PadButton::A)) + "; ";
  const std::string upA = "up " + std::to_string(static_cast<int>(PadButton::A)) + "; ";
  pads.setVirtualButton(p1, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(describe(pumped()), downA);
  pads.setVirtualButton(p2, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(describe(pumped()), "");  // already held
  pads.setVirtualButton(p1, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(describe(pumped()), "");
  EXPECT_TRUE(pads.isHeld(PadButton::A));
  pads.setVirtualButton(p2, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(describe(pumped()), upA);
  // Each pad's own buttons count for the reader.
  pads.setVirtualButton(p2, SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(describe(pumped()), "down " + std::to_string(static_cast<int>(PadButton::B)) + "; ");
}

TEST_F(VirtualPads, APadPulledOutLetsGoOfWhatItHeld) {
  const int p = pads.attachVirtual("test pad");
  pumped();
  pads.setVirtualAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  pumped();
  ASSERT_TRUE(pads.isHeld(PadButton::RightTrigger));
  pads.detachVirtual(p);
  EXPECT_EQ(describe(pumped()), "up " + std::to_string(static_cast<int>(PadButton::RightTrigger)) + "; disconnected; ");
  EXPECT_FALSE(pads.isHeld(PadButton::RightTrigger));
  EXPECT_EQ(pads.connected(), 0);
  // Plugged in again, it is a pad like any other.
  const int again = pads.attachVirtual("test pad");
  EXPECT_EQ(describe(pumped()), "connected; ");
  pads.setVirtualButton(again, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(describe(pumped()), "down " + std::to_string(static_cast<int>(PadButton::A)) + "; ");
}

// The real window over a reader at three choices, with the pad router.
struct AtChoices {
  AtChoices() {
    folder.writeScenario(test::scenario({":dn", "一。", ":hf3,ア,1,イ,2,ウ,3", "一つ目。", "二つ目。", "三つ目。", ":e"}));
    r.start();
    r.pf.clock.now += 100;
    r.run([this] { r.engine->Picture1_MouseDown(1, 0, 100, 100); });
  }
  // A press and its release; the router delivers from the event loop.
  void tap(int p, int button) {
    r.pf.clock.now += 100;  // past the step's pacing gate
    pads.setVirtualButton(p, button, true);
    router.pumpNow();
    pads.setVirtualButton(p, button, false);
    router.pumpNow();
    QCoreApplication::processEvents();
  }
  test::DataFolder folder;
  test::Reader r{folder};
  qtp::QtKeyboard keyboard;
  qtp::MainWindow window{keyboard};
  qtp::MainWindow::Attachment attached{window, *r.engine};
  SdlGamepads pads;
  qtp::PadRouter router{pads, window};
};

TEST(PadRouter, APadPluggedInAndPulledOutInTheMiddleOfAChoice) {
  AtChoices c;
  if (!c.pads.ready()) GTEST_SKIP() << c.pads.error();
  EngineState& st = c.r.st();
  ASSERT_EQ(st.ChoiceCount, 3);
  const int32 choiceLine = st.LineNo;
  const int first = c.pads.attachVirtual("first pad");
  c.router.pumpNow();
  c.tap(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(st.ChoiceHover, 1);
  // Pulled out with the D-pad held: nothing is picked, nothing stays held.
  c.pads.setVirtualButton(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  c.router.pumpNow();
  QCoreApplication::processEvents();
  EXPECT_EQ(st.ChoiceHover, 2);
  c.pads.detachVirtual(first);
  c.router.pumpNow();
  QCoreApplication::processEvents();
  EXPECT_EQ(st.ChoiceCount, 3);
  EXPECT_EQ(st.ChoiceHover, 2);
  EXPECT_FALSE(c.pads.isHeld(PadButton::Down));
  // Another pad goes on from the same highlight, and picks.
  const int second = c.pads.attachVirtual("second pad");
  c.router.pumpNow();
  c.tap(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  c.tap(second, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(st.ChoiceCount, 0);
  EXPECT_EQ(st.ScriptLines(choiceLine), u":g3");
}

// Runs `inside` once a popup menu or a modal dialog is open.
void whenOpen(const std::function<bool()>& open, const std::function<void()>& inside) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, open, inside] {
    if (!open()) return;
    poll->stop();
    poll->deleteLater();
    inside();
  });
  poll->start();
}

TEST(PadRouter, MenusAndMessageBoxesTakeThePadAsTheirKeys) {
  AtChoices c;
  if (!c.pads.ready()) GTEST_SKIP() << c.pads.error();
  const int p = c.pads.attachVirtual("pad");
  c.router.pumpNow();
  // A message box: A answers with the default button, B with いいえ, and the
  // D-pad moves to the other button first.
  struct Answer {
    std::vector<int> buttons;
    MsgResult result;
  };
  const std::vector<Answer> answers = {
      {{SDL_CONTROLLER_BUTTON_A}, MsgResult::Yes},
      {{SDL_CONTROLLER_BUTTON_B}, MsgResult::No},
      {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A}, MsgResult::No},
  };
  qtp::QtDialogs dialogs;
  dialogs.parent = &c.window;
  for (const Answer& a : answers) {
    whenOpen([] { return QApplication::activeModalWidget() != nullptr; }, [&] {
      for (int b : a.buttons) c.tap(p, b);
    });
    EXPECT_EQ(dialogs.messageBox(u"よろしいですか？", u"確認", MsgIcon::Question, MsgButtons::YesNo), a.result);
  }
  // The popup: down to the fourth item (文字を消す) and A.
  c.r.engine->st.ChoiceCount = 0;
  whenOpen([] { return QApplication::activePopupWidget() != nullptr; }, [&] {
    for (int i = 0; i < 4; ++i) c.tap(p, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    c.tap(p, SDL_CONTROLLER_BUTTON_A);
  });
  c.window.showPopupMenu(c.r.engine->menus.popup());
  EXPECT_EQ(c.r.engine->st.TextHidden, 1);
  // B closes a menu and does nothing else.
  whenOpen([] { return QApplication::activePopupWidget() != nullptr; }, [&] { c.tap(p, SDL_CONTROLLER_BUTTON_B); });
  c.window.showPopupMenu(c.r.engine->menus.popup());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(c.r.engine->st.TextHidden, 1);
}

TEST(PadRouter, StartAndBackActAloneWhenLetGoAndTogetherAskToQuit) {
  AtChoices c;
  if (!c.pads.ready()) GTEST_SKIP() << c.pads.error();
  const int p = c.pads.attachVirtual("pad");
  c.router.pumpNow();
  auto hold = [&](int button, bool down) {
    c.pads.setVirtualButton(p, button, down);
    c.router.pumpNow();
    QCoreApplication::processEvents();
  };
  // Start alone opens the menu bar when it is let go (the engine's window
  // here is the recording one).
  auto opened = [&] { return std::count(c.r.pf.window.log.begin(), c.r.pf.window.log.end(), "menu bar opened"); };
  hold(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(opened(), 0);
  hold(SDL_CONTROLLER_BUTTON_START, false);
  EXPECT_EQ(opened(), 1);
  // Held together a second: the quit item's question (answered no here); when
  // let go, neither acts alone.
  c.r.pf.dialogs.answers.push_back(MsgResult::Cancel);
  hold(SDL_CONTROLLER_BUTTON_START, true);
  hold(SDL_CONTROLLER_BUTTON_BACK, true);
  QElapsedTimer held;
  held.start();
  while (held.elapsed() < qtp::PadRouter::kQuitHoldMs + 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(c.r.pf.dialogs.shown.size(), 1u);
  EXPECT_EQ(c.r.pf.dialogs.shown[0].title, u"終了確認");
  hold(SDL_CONTROLLER_BUTTON_BACK, false);
  hold(SDL_CONTROLLER_BUTTON_START, false);
  EXPECT_EQ(opened(), 1);
  EXPECT_FALSE(c.r.engine->Picture5->visible());
  EXPECT_FALSE(c.r.engine->ended());
}

}  // namespace
}  // namespace tova
