#pragma once
// The sound stack is made at its first real use, not at start-up: opening a
// sound device can take a tenth of a second or more (more still on a machine
// without one, where every driver is tried), and the window must not wait for
// it. Until a piece is opened or a sound played there is nothing to stop,
// close or ask about, and the answers are those of a sequencer with nothing
// open.
#include <memory>
#include <string>

#include "platform/Services.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/FluidSequencer.h"
#include "platform/audio/MixerWaves.h"

namespace tova::audio {

class LazyAudio {
 public:
  ~LazyAudio();
  bool started() const { return output_ != nullptr; }
  FluidSequencer& sequencer();
  MixerWaves& waves();

 private:
  void start();
  // Made first and closed last: the sequencer and the wave player play into it.
  std::unique_ptr<AudioOutput> output_;
  std::unique_ptr<FluidSequencer> sequencer_;
  std::unique_ptr<MixerWaves> waves_;
};

class LazyMidi : public MidiDevice {
 public:
  explicit LazyMidi(LazyAudio& audio) : audio_(audio) {}
  int sendString(const std::string& command, std::string& reply, int replyLimit) override;

 private:
  LazyAudio& audio_;
};

class LazyWaves : public WavePlayer {
 public:
  explicit LazyWaves(LazyAudio& audio) : audio_(audio) {}
  bool play(const std::string& path, unsigned flags) override;

 private:
  LazyAudio& audio_;
};

}  // namespace tova::audio
