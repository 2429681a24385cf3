#include "platform/audio/BackgroundAudio.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/late/SoundLibraries.h"

namespace tova::audio {


BackgroundAudio::BackgroundAudio() {
  // Music wanted (the story names it, or a piece opens) starts the sound
  // stack soon; a piece that plays, at once.
  sequencer_.setOnWanted([this] { startSoon(); });
  // A piece that starts playing ends the warm-up, and wakes a resting
  // device (the sequencer's lock is held: only a request is queued here).
  sequencer_.setOnPlay([this] { post({std::string(), 0, -1, true}); });
}

BackgroundAudio::~BackgroundAudio() { stop(-1); }

bool BackgroundAudio::stop(int timeoutMs) {
  if (stopped_) return true;
  {
    std::unique_lock<std::mutex> lock(mu_);
    stopping_ = true;
    cv_.notify_all();
    if (thread_.joinable() && timeoutMs >= 0 &&
        !cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return finished_; })) {
      thread_.detach();
      return false;
    }
  }
  if (thread_.joinable()) thread_.join();
  stopped_ = true;
  mixer_.reset();
  if (output_) output_->setMusic(nullptr);
  output_.reset();
  return true;
}

void BackgroundAudio::start() { startThread(false); }

void BackgroundAudio::startSoon() { startThread(true); }

void BackgroundAudio::startThread(bool soon) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!soon) now_ = true;
    if (stopping_) return;
    if (!thread_.joinable()) {
      thread_ = std::thread([this, soon] { run(soon); });
      return;
    }
  }
  if (!soon) cv_.notify_all();  // a thread still warming up begins now
}

void BackgroundAudio::run(bool soon) {
  try {
    serve(soon);
  } catch (const std::exception& e) {
    // Without a sound stack the reader goes on silently.
    std::fprintf(stderr, "tovalune: the sound stack could not start: %s\n", e.what());
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    busy_ = false;
    requests_.clear();
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    finished_ = true;
  }
  cv_.notify_all();
}

void BackgroundAudio::serve(bool soon) {
  if (soon) {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(warmUpMs_),
                 [this] { return stopping_ || now_; });
    if (stopping_) return;
  }
  if (beforeOpen_) beforeOpen_();
  std::string why;
  if (!late::loadSoundLibraries(&why)) throw std::runtime_error(why);
  auto output = std::make_unique<AudioOutput>();
  // Where nobody can hear the music it still keeps its time, but the
  // SoundFont is not worth loading nor the voices worth computing.
  sequencer_.loadWhenWanted(output->sampleRate(), output->audible() ? findSoundFont() : std::string());
  if (output->isOpen()) {
    output->setMusic(&sequencer_);
    sequencer_.followRender();
  }
  auto mixer = std::make_unique<MixerWaves>(*output);
  {
    std::lock_guard<std::mutex> lock(mu_);
    output_ = std::move(output);
    mixer_ = std::move(mixer);
    open_ = true;
  }
  cv_.notify_all();
  int quietLooks = 0;
  for (;;) {
    Request r;
    {
      std::unique_lock<std::mutex> lock(mu_);
      busy_ = false;
      cv_.notify_all();
      while (!stopping_ && requests_.empty()) {
        if (output_->resting() || !output_->isOpen()) {
          cv_.wait(lock);
          continue;
        }
        // While the device is open, a look now and then: when nothing has
        // been heard for a while, it rests.
        if (cv_.wait_for(lock, std::chrono::milliseconds(restLookMs_)) == std::cv_status::no_timeout) continue;
        lock.unlock();
        const bool quiet = !mixer_->playing() && sequencer_.silent();
        quietLooks = quiet ? quietLooks + 1 : 0;
        if (quietLooks >= restLooks_) {
          quietLooks = 0;
          sequencer_.followSteady();
          // Not under mu_: a piece started meanwhile posts its request
          // holding the sequencer's lock, which the audio thread wants
          // before it lets go of the device.
          std::lock_guard<std::mutex> device(deviceMu_);
          mixer_->stop();
          output_->rest();
        }
        lock.lock();
      }
      if (stopping_) return;
      r = std::move(requests_.front());
      requests_.pop_front();
      busy_ = true;
    }
    quietLooks = 0;
    // A sound or a piece to play wakes a resting device; a volume waits for
    // the device's next opening, and a resting device has no sound to stop.
    if (output_->resting() && (r.wake || (r.volume < 0 && !r.path.empty()))) {
      {
        std::lock_guard<std::mutex> device(deviceMu_);
        output_->wake();
      }
      if (output_->isOpen()) {
        mixer_->reopened();
        sequencer_.followRender();
      }
    }
    if (r.wake) continue;
    // A sound that fails (memory, the device) is skipped: an exception must
    // never end the reader from this thread.
    try {
      if (r.volume >= 0)
        mixer_->setVolume(r.volume);
      else
        mixer_->play(r.path, r.flags);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tovalune: sound failed: %s\n", e.what());
    }
  }
}

void BackgroundAudio::post(Request r) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (r.wake) now_ = true;  // a piece plays (a volume alone waits)
    requests_.push_back(std::move(r));
  }
  cv_.notify_all();
}

bool BackgroundAudio::waitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [this] { return open_ && !busy_ && requests_.empty(); });
}

bool BackgroundAudio::resting() {
  std::lock_guard<std::mutex> lock(mu_);
  std::lock_guard<std::mutex> device(deviceMu_);
  return output_ && output_->resting();
}

bool BackgroundAudio::wavePlaying() {
  std::lock_guard<std::mutex> lock(mu_);
  std::lock_guard<std::mutex> device(deviceMu_);
  return mixer_ && mixer_->playing();
}

bool BackgroundAudio::Waves::play(const std::string& path, unsigned flags) {
  // Every sound the reader plays is asynchronous; the answer is only whether
  // there was anything to play. The first sound starts the sound stack.
  if (!path.empty()) audio_.start();
  audio_.post({path, flags});
  return !path.empty();
}

void BackgroundAudio::Waves::setVolume(int percent) { audio_.post({std::string(), 0, percent}); }

}  // namespace tova::audio
