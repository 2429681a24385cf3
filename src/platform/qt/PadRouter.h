#pragma once
// The gamepads in the window: SDL is asked for pad events only when a pad's
// device file has input or the devices change (inotify on /dev/input), so a
// reader waiting for a click sleeps with a pad connected as without one.
// Each press goes where a key would: to an open menu or message box as the
// toolkit's own keys (arrows, Return, Escape, Tab), otherwise to the engine.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/pad/SdlGamepads.h"

class QWidget;

namespace tova::qtp {

class MainWindow;

class PadRouter : public QObject {
 public:
  PadRouter(pad::SdlGamepads& pads, MainWindow& window);
  ~PadRouter() override;
  // Asks SDL for what happened and delivers it from the event loop; the
  // device watches follow the pads connected.
  void pumpNow();
  // Start and Back held together this long ask to quit.
  static constexpr int kQuitHoldMs = 1000;

 private:
  void deliverQueued();
  void deliver(pad::PadEvent event);
  void press(PadButton b);
  void toWidget(QWidget* to, int qtKey);
  void followDevices();
  void devicesChanged();
  void startPads();

  pad::SdlGamepads& pads_;
  MainWindow& window_;
  struct Watch {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
  };
  std::map<std::string, Watch> watches_;
  int inotify_ = -1;
  std::unique_ptr<QSocketNotifier> inotifyNotifier_;
  // A new device node's permissions are set a moment after it appears: SDL
  // is asked again then.
  QTimer settle_;
  int settleRounds_ = 0;
  std::deque<pad::PadEvent> queue_;
  bool scheduled_ = false;
  // Start and Back act when let go, unless they were held together.
  bool startHeld_ = false, backHeld_ = false, pairUsed_ = false;
  QTimer quitHold_;
};

}  // namespace tova::qtp
