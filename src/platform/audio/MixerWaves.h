#pragma once
// Wave sounds on the mixer: one sound at a time, as the reader's sound
// service plays them, once or looping, with the no-stop option.
#include <string>

#include "seam/Services.h"
#include "platform/audio/AudioOutput.h"

struct Mix_Chunk;

namespace tova::audio {

class MixerWaves : public WavePlayer {
 public:
  explicit MixerWaves(AudioOutput& output);
  ~MixerWaves() override;
  MixerWaves(const MixerWaves&) = delete;
  MixerWaves& operator=(const MixerWaves&) = delete;

  // An empty path stops the sound. A file that is missing or cannot be read
  // plays nothing (no alert sound) and is no error. Without snd::Async the
  // call returns when the sound has ended; snd::Loop repeats it until the
  // next call, and only together with snd::Async.
  bool play(const std::string& path, unsigned flags) override;
  bool playing() const;
  // The sounds' volume in percent of full; 0 is silent.
  void setVolume(int percent) override;
  // The device was opened again: its channel gets the volume set last.
  void reopened();
  // Stops the sound and lets go of it (before the device rests).
  void stop();

 private:
  AudioOutput& output_;
  Mix_Chunk* chunk_ = nullptr;
  int volume_ = -1;  // the last volume set, -1 before any
};

}  // namespace tova::audio
