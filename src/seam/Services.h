#pragma once
// The services the engine needs of the machine, each behind a small interface.
// platform/qt implements them for the real window; platform/fake for tests.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "seam/Gamepads.h"
#include "seam/Surface.h"

namespace tova {

class MenuModel;
class MenuItem;

// The millisecond tick counter and the waits. Every wait of the engine goes
// through waitUntil; differences of ticks are unsigned and wrap safely.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t tick() = 0;
  // Return once tick() has reached `deadline` (wrap-aware). The real clock
  // shows what was drawn, then sleeps until the deadline or the next window
  // event (paint, window-system events, held-key changes, close requests are
  // handled as they come) and never spins.
  //
  // It may return earlier, and must do so soon (within about 50 ms of real
  // time) once `interrupted` answers true: it asks after every round of
  // window events it handles and at least every 50 ms while it sleeps. The
  // engine then looks at what happened (Shift+Esc, a close, the quit item)
  // and waits again if nothing ends it. `interrupted` never throws and never
  // runs engine code, so it is safe inside any event loop.
  virtual void waitUntil(std::uint32_t deadline) = 0;
  void wait(std::uint32_t ms) { waitUntil(tick() + ms); }
  std::function<bool()> interrupted;
  // The system date and time of day, local time (bookmarks are stamped with it).
  virtual std::tm localTime() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
  }
};

// Held state of keys and mouse buttons at this moment, by Windows virtual key
// code (the numbers below): answers for the key, whatever has the focus.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool isDown(int virtualKey) = 0;
};
namespace vk {
inline constexpr int LButton = 1;
inline constexpr int RButton = 2;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Prior = 33;  // Page Up
inline constexpr int Next = 34;   // Page Down
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int A = 65;
inline constexpr int H = 72;
inline constexpr int F5 = 116;
inline constexpr int F9 = 120;
inline constexpr int Digit0 = 48;  // .. 57
inline constexpr int Numpad0 = 96;  // .. 105
inline constexpr int Multiply = 106;
inline constexpr int Add = 107;
inline constexpr int Separator = 108;
inline constexpr int Subtract = 109;
inline constexpr int Decimal = 110;
inline constexpr int Oem1 = 186;  // ":" (JP) / ";" (US)
inline constexpr int Oem3 = 192;  // "@" (JP) / "`" (US)
inline constexpr int Oem4 = 219;  // "["
inline constexpr int Oem6 = 221;  // "]"
}  // namespace vk

enum class MsgIcon { None, Stop, Question, Warning, Information };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok, Cancel, Yes, No };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MsgResult messageBox(const std::u16string& text, const std::u16string& title, MsgIcon icon,
                               MsgButtons buttons) = 0;
  // The open-file dialog; the chosen path, or nothing when cancelled.
  virtual std::optional<std::string> openFile(const std::u16string& title, const std::string& startDir,
                                              const std::u16string& filter) = 0;
  // The history of lines over the darkened screen, oldest first, scrolled to
  // the newest at the bottom; returns when the player closes it (Esc, the
  // right button, H). An empty line separates pages.
  virtual void showHistory(const std::vector<std::u16string>& lines) { (void)lines; }
};

enum class WindowState { Normal, Maximized };

// What the window draws over the story's screen and never into it: the
// surfaces, and so the page images, the bookmark images and the text hook,
// know nothing of it. The player's own signs of the reader's state.
struct Overlay {
  std::u16string mode;    // a label in a top corner while a mode runs; empty: none
  std::u16string notice;  // a short word to the player for a moment; empty: none
  bool waitMark = false;  // the blinking sign that the reader waits for a click
  // Where the sign goes: the pen on Picture1 after the last letter (points)
  // and the letters' size (points).
  float markX = 0, markY = 0, markSize = 12;
  // A bookmark's page image shown scaled down beside the bookmark screen's
  // list (none: empty), and its place on the screen in points.
  PicturePtr preview;
  float previewX = 0, previewY = 0, previewWidth = 0, previewHeight = 0;
  bool operator==(const Overlay&) const = default;
};

// The main window itself: its frame, its size and what the window system does
// for it. The surfaces, menus and timers are models the window mirrors.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void setCaption(const std::u16string& caption) = 0;
  // Outer size in twips, as the window frame is measured.
  virtual void setSize(double widthTwips, double heightTwips) = 0;
  virtual double widthTwips() const = 0;
  virtual double heightTwips() const = 0;
  virtual void centre() = 0;
  virtual void setWindowState(WindowState state) = 0;
  virtual WindowState windowState() const = 0;
  // The caption bar as the engine wants it. The full-screen state never shows
  // one; the normal window shows it when this is on.
  virtual void setTitleBar(bool shown) = 0;
  virtual bool titleBar() const = 0;
  virtual void setBackColor(Colour c) = 0;
  virtual void setCheckButtonVisible(bool visible) = 0;
  virtual bool checkButtonVisible() const = 0;
  // Desktop size in device pixels (what the monitor really has).
  virtual int desktopWidth() const = 0;
  virtual int desktopHeight() const = 0;
  // Display modes. The desktop's own resolution is never changed: a mode
  // other than the desktop's is a virtual screen of that many pixels, which
  // the window in its full-screen state scales to the monitor. Asking for the
  // desktop's own size ends the virtual screen. Returns 0 when done.
  virtual int setDisplayMode(int width, int height) = 0;
  // The screen in force, in pixels: the virtual screen, or the desktop.
  virtual int displayWidth() const = 0;
  virtual int displayHeight() const = 0;
  virtual int displayColorDepth() const = 0;
  // The normal window's zoom (device pixels per story pixel), and the largest
  // the screen's available area holds.
  virtual int zoom() const { return 1; }
  virtual int largestZoom() const { return 1; }
  virtual void setZoom(int) {}
  // The overlay as it is to be drawn from now on.
  virtual void setOverlay(const Overlay&) {}
  // Let pending window events be handled (paint and window-system events; the
  // player's input stays queued until the engine is idle).
  virtual void processEvents() = 0;
  // Frames: while held, what is drawn stays in memory and the window shows
  // nothing new (no waits, no window events put it on screen) until
  // `showFrame` puts everything changed since the last frame on screen at
  // once. Releasing the hold shows what is left.
  virtual void holdFrames(bool held) {}
  virtual void showFrame() {}
  virtual void showPopupMenu(MenuItem& menu) = 0;
  // True while a menu of the window (the bar's or the popup) is open.
  virtual bool menuOpen() const { return false; }
  // A short word to the player in the window's status line (why a menu item
  // did nothing), shown for a few seconds over the screen, never in it: the
  // page images and read-back do not see it.
  virtual void showStatus(const std::u16string& text) { (void)text; }
  // Opens the first menu of the bar, for a player without a mouse: the
  // keys (or the pad) then move through the menus and their items.
  virtual void openMenuBar() {}
  // Take the window off the screen for good; the program ends afterwards.
  virtual void closeWindow() = 0;
};

// Faces: "is this face installed", with the Windows faces answered by their
// installed stand-ins.
class Fonts {
 public:
  virtual ~Fonts() = default;
  virtual bool isInstalled(const std::u16string& face) = 0;
};

// Makes surfaces and decodes picture files.
class Graphics {
 public:
  virtual ~Graphics() = default;
  virtual std::unique_ptr<Surface> createSurface(const std::string& name) = 0;
  // Decode a picture by its content (BMP of any depth, JPEG), whatever the
  // extension. Error 53 for a missing file, 481 for an undecodable one.
  virtual PicturePtr loadPicture(const std::string& path) = 0;
  // Save as a Windows bitmap.
  virtual void savePicture(const PicturePtr& picture, const std::string& path) = 0;
  // The bytes of that bitmap, for a caller that writes them with other files.
  virtual std::string encodeBitmap(const PicturePtr& picture) = 0;
  // The stored pictures that come with the program.
  virtual PicturePtr storedPicture(const std::string& name) = 0;
};

// The MIDI sequencer, driven by the media-control command language
// ("open … type sequencer alias midifile", "status midifile mode", ...).
class MidiDevice {
 public:
  virtual ~MidiDevice() = default;
  // Sends one command; `reply` receives the answer of a status query (at most
  // `replyLimit` characters). Returns 0 or an error code.
  virtual int sendString(const std::string& command, std::string& reply, int replyLimit) = 0;
  // The player's music volume in percent of full (0 is silent), for every
  // piece from now on.
  virtual void setVolume(int percent) = 0;
  // The story names music it may play: whatever playing it needs (the
  // synthesizer, its instruments) may start loading now, in the background.
  virtual void expectMusic() {}
};

// Wave sounds, played by file name with option flags.
namespace snd {
inline constexpr unsigned Async = 0x1;      // return at once
inline constexpr unsigned NoDefault = 0x2;  // no alert sound for a missing file
inline constexpr unsigned Loop = 0x8;       // repeat until the next call
inline constexpr unsigned NoStop = 0x10;    // leave a sound that is playing alone
}  // namespace snd
class WavePlayer {
 public:
  virtual ~WavePlayer() = default;
  // An empty path stops the sound that is playing. Returns false when nothing
  // was played.
  virtual bool play(const std::string& path, unsigned flags) = 0;
  // The player's sound volume in percent of full (0 is silent).
  virtual void setVolume(int percent) = 0;
  // The story plays sounds: the player may get its device ready ahead, so
  // that the first one does not wait for it.
  virtual void expectSounds() {}
};

// Everything the engine is given.
struct Platform {
  Clock& clock;
  Keyboard& keyboard;
  Dialogs& dialogs;
  WindowHost& window;
  Fonts& fonts;
  Graphics& graphics;
  MidiDevice& midi;
  WavePlayer& waves;
  Gamepads& pads;
};

}  // namespace tova
