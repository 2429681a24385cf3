#include "platform/qt/BeatTimer.h"

namespace tova::qtp {

qint64 nextBeat(qint64 originMs, qint64 intervalMs, qint64 nowMs) {
  if (intervalMs <= 0 || nowMs < originMs) return originMs;
  return originMs + ((nowMs - originMs) / intervalMs + 1) * intervalMs;
}

BeatTimer::BeatTimer() {
  clock_.start();
  resume_.setSingleShot(true);
  resume_.setTimerType(Qt::PreciseTimer);
  connect(&ticks_, &QTimer::timeout, this, [this] { fire(); });
  connect(&resume_, &QTimer::timeout, this, [this] {
    // Back on the beat: this tick, and the interval from here.
    if (!model_ || !model_->enabled()) return;
    originMs_ = resumeAt_;
    ticks_.start(model_->interval());
    fire();
  });
}

void BeatTimer::follow(TimerModel& model, std::function<void()> tick, std::function<bool()> mayRest) {
  release();
  model_ = &model;
  tick_ = std::move(tick);
  mayRest_ = std::move(mayRest);
  model.onChange = [this] { restart(); };
  model.onStir = [this] { stir(); };
  restart();
}

void BeatTimer::release() {
  if (model_) {
    model_->onChange = nullptr;
    model_->onStir = nullptr;
  }
  model_ = nullptr;
  ticks_.stop();
  resume_.stop();
  resting_ = false;
}

void BeatTimer::restart() {
  // Enabling a timer that is already on restarts its interval, as re-arming
  // a one-shot start timer expects.
  resume_.stop();
  resting_ = false;
  if (!model_ || !model_->enabled()) {
    ticks_.stop();
    return;
  }
  ticks_.start(model_->interval());
  originMs_ = clock_.elapsed();
}

void BeatTimer::fire() {
  if (!model_) return;
  tick_();
  // The tick may have stopped or restarted the timer itself.
  if (model_ && ticks_.isActive() && model_->quiet && mayRest_ && mayRest_() && model_->quiet()) {
    ticks_.stop();
    resting_ = true;
  }
}

void BeatTimer::stir() {
  if (!resting_ || !model_ || !model_->enabled()) return;
  resting_ = false;
  const qint64 now = clock_.elapsed();
  resumeAt_ = nextBeat(originMs_, model_->interval(), now);
  resume_.start(static_cast<int>(resumeAt_ - now));
}

}  // namespace tova::qtp
