#pragma once
// The scripted services of the seam, free of any toolkit: a virtual clock (a
// wait costs no real time), held keys set by the caller, message boxes
// answered from a script and recorded, a window that records what is done to
// it, MIDI and wave calls recorded. The engine tests and the story explorer
// run the engine on them; surfaces and fonts come from whoever puts the
// platform together (the tests and the explorer take the real ones).
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "seam/Services.h"

namespace tova::fake {

class FakeClock : public Clock {
 public:
  std::uint32_t tick() override { return now; }
  void waitUntil(std::uint32_t deadline) override {
    ++waits;
    if (onWait) onWait(deadline);
    // Something for the engine to look at comes back at once, before any
    // time passes.
    if (interrupted && interrupted()) return;
    if (static_cast<std::int32_t>(deadline - now) > 0) now = deadline;
  }
  std::tm localTime() override { return date ? *date : Clock::localTime(); }
  std::uint32_t now = 1000000;
  int waits = 0;
  // The system date and time the engine sees; the real one when unset.
  std::optional<std::tm> date;
  // Called at the start of every wait with its deadline: a test can look at
  // the screen as it stands at that moment, or move `now` on to stand for
  // time spent drawing.
  std::function<void(std::uint32_t deadline)> onWait;
};

class FakeKeyboard : public Keyboard {
 public:
  bool isDown(int virtualKey) override { return down.count(virtualKey) > 0; }
  std::set<int> down;
};

// Pads connected and buttons held, as the test sets them.
class FakeGamepads : public Gamepads {
 public:
  int connected() const override { return pads; }
  bool isHeld(PadButton b) const override { return held.count(b) > 0; }
  int pads = 0;
  std::set<PadButton> held;
};

struct ShownBox {
  std::u16string text;
  std::u16string title;
  MsgIcon icon;
  MsgButtons buttons;
};

class FakeDialogs : public Dialogs {
 public:
  MsgResult messageBox(const std::u16string& text, const std::u16string& title, MsgIcon icon,
                       MsgButtons buttons) override;
  std::optional<std::string> openFile(const std::u16string& title, const std::string& startDir,
                                      const std::u16string& filter) override;
  // Answers for the next boxes, in order; without one a box gets its first
  // button (OK or Yes).
  std::deque<MsgResult> answers;
  std::vector<ShownBox> shown;
  // Called while a box is up, before it is answered: what the player sees
  // behind it.
  std::function<void(const ShownBox&)> onShow;
  std::deque<std::optional<std::string>> fileAnswers;
  // The histories shown, each as the lines it held.
  void showHistory(const std::vector<std::u16string>& lines) override { histories.push_back(lines); }
  std::vector<std::vector<std::u16string>> histories;
};

class FakeWindow : public WindowHost {
 public:
  void setCaption(const std::u16string& c) override { caption = c; }
  void setSize(double w, double h) override {
    widthTw = w;
    heightTw = h;
  }
  double widthTwips() const override { return widthTw; }
  double heightTwips() const override { return heightTw; }
  void centre() override { ++centred; }
  void setWindowState(WindowState s) override {
    state = s;
    log.push_back(s == WindowState::Maximized ? "full screen" : "normal");
  }
  WindowState windowState() const override { return state; }
  void setTitleBar(bool shown) override {
    titleBarShown = shown;
    log.push_back(shown ? "title bar on" : "title bar off");
  }
  bool titleBar() const override { return titleBarShown; }
  void setBackColor(Colour c) override { backColor = c; }
  void setCheckButtonVisible(bool v) override { checkVisible = v; }
  bool checkButtonVisible() const override { return checkVisible; }
  int desktopWidth() const override { return desktopW; }
  int desktopHeight() const override { return desktopH; }
  int setDisplayMode(int w, int h) override {
    log.push_back("display " + std::to_string(w) + "x" + std::to_string(h));
    modeW = w == desktopW && h == desktopH ? 0 : w;
    modeH = modeW ? h : 0;
    return 0;
  }
  int displayWidth() const override { return modeW ? modeW : desktopW; }
  int displayHeight() const override { return modeW ? modeH : desktopH; }
  int displayColorDepth() const override { return 24; }
  int zoom() const override { return zoomNow; }
  int largestZoom() const override { return zoomLargest; }
  void setZoom(int z) override { zoomNow = z; }
  void setOverlay(const Overlay& o) override { overlay = o; }
  void processEvents() override {
    ++eventsProcessed;
    if (onProcessEvents) onProcessEvents();
  }
  void holdFrames(bool held) override {
    framesHeld = held;
    if (!held) ++framesShown;
  }
  void showFrame() override {
    ++framesShown;
    if (onFrame) onFrame();
  }
  void showPopupMenu(MenuItem& menu) override { popups.push_back(&menu); }
  void closeWindow() override { closed = true; }
  bool menuOpen() const override { return menuShown; }
  void showStatus(const std::u16string& text) override { statuses.push_back(text); }
  void openMenuBar() override { log.push_back("menu bar opened"); }

  std::u16string caption;
  double widthTw = 0, heightTw = 0;
  int centred = 0;
  WindowState state = WindowState::Normal;
  bool titleBarShown = true;
  Colour backColor = 0;
  bool checkVisible = false;  // designed hidden, like the window's
  int desktopW = 1024, desktopH = 768;
  int modeW = 0, modeH = 0;  // the virtual screen in force; 0: none
  int zoomNow = 1, zoomLargest = 1;
  Overlay overlay;  // as last set
  // What was asked of the window, in order ("full screen", "display 800x600" ...).
  std::vector<std::string> log;
  int eventsProcessed = 0;
  // Stands for window events that arrive while the engine lets them in.
  std::function<void()> onProcessEvents;
  std::vector<MenuItem*> popups;
  std::vector<std::u16string> statuses;  // the status line's words, in order
  // The frame hold: on now or not, and the frames shown (the release of a
  // hold counts as one); `onFrame` is called at each frame shown.
  bool framesHeld = false;
  int framesShown = 0;
  std::function<void()> onFrame;
  bool closed = false;
  bool menuShown = false;
};

// Records every command string; answers status queries from `replies`
// (keyed by the command) or with an empty text.
class FakeMidi : public MidiDevice {
 public:
  int sendString(const std::string& command, std::string& reply, int replyLimit) override {
    sent.push_back(command);
    auto it = replies.find(command);
    reply = it != replies.end() ? it->second.substr(0, static_cast<std::size_t>(replyLimit)) : std::string();
    return 0;
  }
  void setVolume(int percent) override { volume = percent; }
  void expectMusic() override { musicExpected = true; }
  std::vector<std::string> sent;
  bool musicExpected = false;
  std::map<std::string, std::string> replies;
  int volume = -1;  // the last volume set, -1 before any
};

struct WaveCall {
  std::string path;
  unsigned flags;
};
class FakeWaves : public WavePlayer {
 public:
  bool play(const std::string& path, unsigned flags) override {
    calls.push_back({path, flags});
    return !path.empty();
  }
  void setVolume(int percent) override { volume = percent; }
  void expectSounds() override { soundsExpected = true; }
  std::vector<WaveCall> calls;
  int volume = -1;  // the last volume set, -1 before any
  bool soundsExpected = false;
};

}  // namespace tova::fake
