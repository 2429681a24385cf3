#pragma once
// A window timer that follows one of the engine's timer models: it ticks
// while the model is enabled and hands each tick on. While the model says
// its ticks would change nothing (TimerModel::quiet), it stops waking the
// reader; the first thing that happens (TimerModel::stir) starts it again
// on the same beat, the next tick falling where it would have fallen had it
// never stopped. A reader waiting for a click then sleeps instead of waking
// ten times a second for nothing.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

#include "core/Timers.h"

namespace tova::qtp {

// The first beat after `nowMs` of ticks every `intervalMs` from `originMs`.
qint64 nextBeat(qint64 originMs, qint64 intervalMs, qint64 nowMs);

class BeatTimer : public QObject {
 public:
  BeatTimer();
  // Follows `model` from now on (its enabling, its stirs); `tick` runs one
  // tick, after which the timer rests if the model is quiet and `mayRest`
  // agrees.
  void follow(TimerModel& model, std::function<void()> tick, std::function<bool()> mayRest);
  // Follows nothing any more, and stops.
  void release();
  void stir();
  bool resting() const { return resting_; }

 private:
  void restart();  // enabled anew: a new beat from now
  void fire();

  TimerModel* model_ = nullptr;
  std::function<void()> tick_;
  std::function<bool()> mayRest_;
  QTimer ticks_, resume_;
  QElapsedTimer clock_;
  qint64 originMs_ = 0;  // a beat: ticks fall on originMs_ + k * interval
  qint64 resumeAt_ = 0;  // the beat a stir resumes on
  bool resting_ = false;
};

}  // namespace tova::qtp
