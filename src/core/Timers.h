#pragma once
// The two timers of the main window as a model; the window runs real timers
// that follow it and call the handler through the engine's dispatch.
#include <functional>

namespace tova {

class TimerModel {
 public:
  explicit TimerModel(int intervalMs, bool enabled) : interval_(intervalMs), enabled_(enabled) {}
  int interval() const { return interval_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e) {
    // Enabling a timer that is already on restarts its interval, as re-arming
    // a one-shot start timer expects.
    enabled_ = e;
    if (onChange) onChange();
  }
  std::function<void()> onTick;
  std::function<void()> onChange;
  // True while a tick would change nothing: the window may then let the
  // ticks pass unseen (the reader sleeps) until something happens, and tick
  // again on the same beat, the next tick falling where it would have.
  std::function<bool()> quiet;
  // Something happened that may give the ticks work again.
  void stir() {
    if (onStir) onStir();
  }
  std::function<void()> onStir;

 private:
  int interval_;
  bool enabled_;
};

}  // namespace tova
