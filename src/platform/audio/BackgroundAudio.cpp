#include "platform/audio/BackgroundAudio.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace tova::audio {

BackgroundAudio::BackgroundAudio() = default;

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

void BackgroundAudio::start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { run(); });
}

void BackgroundAudio::run() {
  try {
    serve();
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

void BackgroundAudio::serve() {
  if (beforeOpen_) beforeOpen_();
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
  for (;;) {
    Request r;
    {
      std::unique_lock<std::mutex> lock(mu_);
      busy_ = false;
      cv_.notify_all();
      cv_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
      if (stopping_) return;
      r = std::move(requests_.front());
      requests_.pop_front();
      busy_ = true;
    }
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
    requests_.push_back(std::move(r));
  }
  cv_.notify_all();
}

bool BackgroundAudio::waitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [this] { return open_ && !busy_ && requests_.empty(); });
}

bool BackgroundAudio::wavePlaying() {
  std::lock_guard<std::mutex> lock(mu_);
  return mixer_ && mixer_->playing();
}

bool BackgroundAudio::Waves::play(const std::string& path, unsigned flags) {
  // Every sound the reader plays is asynchronous; the answer is only whether
  // there was anything to play.
  audio_.post({path, flags});
  return !path.empty();
}

void BackgroundAudio::Waves::setVolume(int percent) { audio_.post({std::string(), 0, percent}); }

}  // namespace tova::audio
