#pragma once
// Clock, held keys and message boxes of the real desktop.
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <functional>

#include "seam/Services.h"

class QWidget;

namespace tova::qtp {

class QtClock : public Clock {
 public:
  QtClock();
  std::uint32_t tick() override;
  // Shows what was drawn, then sleeps until the deadline or the next window
  // event, whichever comes first; events are handled as they come.
  void waitUntil(std::uint32_t deadline) override;
  std::function<void()> flush;

 private:
  QElapsedTimer timer_;
  QTimer waker_;
  std::uint32_t base_;
};

class QtKeyboard : public Keyboard {
 public:
  bool isDown(int virtualKey) override;
  void set(int virtualKey, bool down);
  // Forgets every key: the program no longer has the keyboard, so a key
  // let go meanwhile reaches another window and would stay down here.
  void releaseAll() { down_.fill(false); }

 private:
  // Shift and Ctrl as the window system last told them, and when (ms of the
  // monotonic clock): asking costs a round trip to the X server, and a skip
  // asks at every line.
  Qt::KeyboardModifiers modifiers();
  std::array<bool, 256> down_{};
  Qt::KeyboardModifiers modifiers_;
  qint64 modifiersAt_ = -1;
};

// Loads the toolkit's own Japanese translation (from the installed
// translations package), whatever the user's language, so that the buttons of
// message boxes read as they did on the original platform. False when the
// translation is not installed: the buttons then stay in English.
bool useJapaneseToolkitTexts();

class QtDialogs : public Dialogs {
 public:
  MsgResult messageBox(const std::u16string& text, const std::u16string& title, MsgIcon icon,
                       MsgButtons buttons) override;
  std::optional<std::string> openFile(const std::u16string& title, const std::string& startDir,
                                      const std::u16string& filter) override;
  void showHistory(const std::vector<std::u16string>& lines) override;
  QWidget* parent = nullptr;
};

}  // namespace tova::qtp
