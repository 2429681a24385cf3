#pragma once
// The scripted pad: with TOVALUNE_PAD_SCRIPT naming a file (or a FIFO that a
// test writes into as it goes), the reader plays SDL virtual pads from its
// lines, through SDL's own virtual-joystick path, so the events take the way
// a real pad's take. One command a line:
//   attach [NAME]           a new pad, numbered 0, 1, ... in order
//   detach N                unplug pad N
//   press BUTTON [N]        hold a button of pad N (0 when left out)
//   release BUTTON [N]
//   tap BUTTON [N]          press and let go
//   axis AXIS VALUE [N]     leftx lefty rightx righty (-32768..32767), lt rt (0..32767)
//   wait MS                 the next line after that long
// BUTTON: a b x y back start lb rb up down left right, lt rt (triggers).
// A line it cannot read is named on standard error and skipped.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>

namespace tova::pad {
class SdlGamepads;
}

namespace tova::qtp {

class PadRouter;

class PadScript : public QObject {
 public:
  // Nothing happens when the variable is unset.
  PadScript(pad::SdlGamepads& pads, PadRouter& router);
  ~PadScript() override;

 private:
  void readMore();
  void runLines();
  bool runLine(const std::string& line);  // false: wait before the next

  pad::SdlGamepads& pads_;
  PadRouter& router_;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::string partial_;
  std::deque<std::string> lines_;
  QTimer wait_;
};

}  // namespace tova::qtp
